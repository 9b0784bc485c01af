// Micro-benchmarks of the in-memory search the scanner skips with: a rare
// text, a dense one, inputs that defeat the rare-byte skip, and the rare and
// dense texts with case ignored and in every encoding (all forms at once).

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "engine/Engine.h"
#include "engine/Finder.h"
#include "engine/FormSearch.h"
#include "engine/Forms.h"

namespace {

// Pseudo-English: words of common letters separated by spaces.
std::string Prose(std::size_t size) {
    static const char* words[] = {"the ",    "of ",   "and ",    "to ",   "in ",
                                  "system ", "file ", "option ", "that ", "with ",
                                  "value ",  "is ",   "for ",    "this ", "manual\n"};
    std::mt19937 random(7);
    std::string text;
    while (text.size() < size) {
        text += words[random() % 15];
    }
    text.resize(size);
    return text;
}

void FindAll(benchmark::State& state, const std::string& haystack, const std::string& needle) {
    engine::Finder finder;
    const auto* data = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto size = static_cast<std::int64_t>(haystack.size());
    for (auto _ : state) {
        finder.Prepare(needle);
        std::int64_t found = 0;
        for (std::int64_t at = finder.Find(data, 0, size); at >= 0;
             at = finder.Find(data, at + static_cast<std::int64_t>(needle.size()), size)) {
            ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}

// Every form of `text` at once, as the scanner looks for them in one buffer.
void FindAllForms(benchmark::State& state, const std::string& haystack, const std::string& text,
                  engine::PatternOptions options) {
    engine::FormSearch forms;
    forms.Prepare(engine::BuildForms(text, options));
    const auto* data = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto size = static_cast<std::int64_t>(haystack.size());
    for (auto _ : state) {
        forms.Reset();
        std::int64_t found = 0;
        for (engine::FormHit hit = forms.Find(data, 0, size, 0, true); hit.at >= 0;
             hit = forms.Find(data, hit.at + forms.Length(hit.form), size, 0, true)) {
            ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}

const std::string& Text() {
    static const std::string text = Prose(std::size_t{1} << 20);
    return text;
}

void BM_RareNeedle(benchmark::State& state) {
    FindAll(state, Text(), "Zq#needle");
}
void BM_DenseNeedle(benchmark::State& state) {
    FindAll(state, Text(), "the ");
}
void BM_RunOfRareByte(benchmark::State& state) {
    static const std::string runs(std::size_t{1} << 20, 'q');
    FindAll(state, runs, std::string(200, 'q') + "a");
}
void BM_AlmostMatchEverywhere(benchmark::State& state) {
    static const std::string runs(std::size_t{1} << 20, 'a');
    FindAll(state, runs, std::string(200, 'a') + "b");
}

void BM_RareForms(benchmark::State& state) {
    FindAllForms(state, Text(), "zqxj", {state.range(0) != 0, state.range(1) != 0});
}
void BM_DenseForms(benchmark::State& state) {
    FindAllForms(state, Text(), "the ", {state.range(0) != 0, state.range(1) != 0});
}

}  // namespace

BENCHMARK(BM_RareNeedle);
BENCHMARK(BM_DenseNeedle);
BENCHMARK(BM_RunOfRareByte);
BENCHMARK(BM_AlmostMatchEverywhere);
// Arguments: ignore case, all encodings.
BENCHMARK(BM_RareForms)->ArgNames({"icase", "allenc"})->Args({0, 0})->Args({1, 0})->Args({1, 1});
BENCHMARK(BM_DenseForms)->ArgNames({"icase", "allenc"})->Args({0, 0})->Args({1, 0})->Args({1, 1});
BENCHMARK_MAIN();
