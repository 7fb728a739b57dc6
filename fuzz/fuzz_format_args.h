// Argument lists for the format fuzz targets, drawn from the input: the
// first byte gives the count (0..7), then each argument takes a kind byte
// and eight value bytes; the rest of the input is the format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/numbers.h"

namespace fuzz_format {

struct Input {
    std::vector<platform::FormatArg> args;
    std::string_view format;
};

inline Input Split(const uint8_t* data, size_t size) {
    Input in;
    if (size == 0) return in;
    const size_t count = data[0] % 8;
    size_t pos = 1;
    static const std::string kTexts[] = {"", "x", "Gerüst \"Nord\"", "%s%d%n",
                                         std::string(300, 'w')};
    for (size_t i = 0; i < count && pos + 9 <= size; ++i, pos += 9) {
        const uint8_t kind = data[pos];
        std::uint64_t bits = 0;
        std::memcpy(&bits, data + pos + 1, sizeof bits);
        switch (kind % 7) {
            case 0:
                in.args.emplace_back(static_cast<std::int32_t>(bits));
                break;
            case 1:
                in.args.emplace_back(static_cast<std::int64_t>(bits));
                break;
            case 2:
                in.args.emplace_back(static_cast<std::uint32_t>(bits));
                break;
            case 3: {
                double d = 0;
                std::memcpy(&d, &bits, sizeof d);
                in.args.emplace_back(d);
                break;
            }
            case 4:
                in.args.emplace_back(platform::Currency::FromRaw(static_cast<std::int64_t>(bits)));
                break;
            case 5:
                in.args.emplace_back(std::string_view(kTexts[bits % 5]));
                break;
            default:
                in.args.emplace_back(reinterpret_cast<const void*>(static_cast<uintptr_t>(bits)));
                break;
        }
    }
    if (pos < size)
        in.format = std::string_view(reinterpret_cast<const char*>(data) + pos, size - pos);
    return in;
}

}  // namespace fuzz_format
