#include "engine/RegexSyntax.h"

namespace engine {

RegexPlan PlanRegex(std::string_view /*pattern*/, bool /*caseless*/) {
    return {};
}

}  // namespace engine
