// Scanning speed of the project-file tokenizer over a generated project text
// of about 20 MB: wall blocks with numbers, reals, quoted names with escapes,
// comments and CR LF line ends.
#include <benchmark/benchmark.h>

#include <string>

#include "app/doc/tokenizer.h"
#include "platform/base/numbers.h"

namespace {

std::string MakeProjectText(std::size_t bytes) {
    // Whole wall blocks are added until the size is reached, so the last one may run past it; the
    // extra 1024 bytes leave room for that.
    std::string text;
    text.reserve(bytes + 1024);
    int wall = 0;
    while (text.size() < bytes) {
        ++wall;
        // The angle stays within one turn: wall 10 gives 370 % 360 + 0.25 = 10.25.
        text += platform::CFormat(
            "wall (%d) { // side rotate(%.3f, %.3f, %.3f), move(%.3f, %.3f, %.3f)\r\n", wall, 0.0,
            0.0, (wall * 37) % 360 + 0.25, wall * 1.5, wall * 0.75, 0.0);
        // The doubled backslashes put the escapes themselves into the text, so the tokenizer has
        // to resolve them.
        text += platform::CFormat("  Layer=%d;\r\n  Name=\"S. #%d \\\"Nord\\\"\\t%s\";\r\n",
                                  wall % 4, wall, "Giebel");
        text += "  Points[6] = {";
        for (int p = 0; p < 6; ++p) {
            // Starts one above the lowest 32-bit integer, giving long negative numbers.
            text += platform::CFormat(" (%.3f, %.3f, %.3f, %d),", p * 2.07, p * 0.73, 2.0 * p,
                                      -2147483647 + p);
        }
        text += " };\r\n  Data=16,";
        // The mask keeps two digits per byte: wall 40 starts at 280 & 0xff = 24, written 18.
        for (int b = 0; b < 16; ++b) text += platform::CFormat("%02x", (wall * 7 + b) & 0xff);
        text += platform::CFormat(";\r\n  Overstand=$%X; Kind='H';\r\n}; // wall (%d)\r\n",
                                  wall * 4099u, wall);
    }
    return text;
}

const std::string& ProjectText() {
    // Built once, on the first call, and shared by later runs of the benchmark.
    static const std::string text = MakeProjectText(20u << 20);
    return text;
}

void BM_TokenizeProject(benchmark::State& state) {
    const std::string& text = ProjectText();
    long tokens = 0;
    for (auto _ : state) {
        // A new lexer each iteration starts again at the beginning of the text.
        c_MemoryLexic lex(text);
        while (lex.NextToken() != c_Token::SY_EOF) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    // tokens adds up over all iterations, and kIsRate divides that total by the elapsed time.
    state.counters["tokens"] =
        benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokenizeProject)->Unit(benchmark::kMillisecond);

}  // namespace
