// Project files are outside input: the scanner must tokenise any bytes,
// whatever the read size, and always reach the end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/doc/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int chunk = 1 + data[0] % 7;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    c_MemoryLexic lexic(bytes, chunk);
    // Every token consumes at least one byte, so size + 2 steps reach the end.
    for (size_t steps = 0; steps < size + 2; ++steps) {
        const int token = lexic.NextToken();
        if (token == c_Token::SY_EOF) return 0;
        if (token == c_Token::SY_INTEGER && (steps & 1)) (void)lexic.ReadInteger();
    }
    __builtin_trap();  // the scanner did not reach the end of its input
}
