#include "ui/common/UnexpectedError.h"

#include <QtGlobal>

namespace {

std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void SetUnexpectedErrorHandler(std::function<void()> handler) {
    Handler() = std::move(handler);
}

void ReportUnexpectedError() noexcept {
    if (Handler()) {
        Handler()();
    } else {
        qCritical("unexpected error in an event handler");
    }
}
