// Field files and article lists are read line by line with TCSVLine; a line
// of any bytes must be consumed field by field without a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/csv_line.h"
#include "platform/base/format_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char delimiter = static_cast<char>(data[0]);
    std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
    common::TCSVLine csv(line, platform::InvariantFormatSettings(), delimiter);
    for (size_t i = 0; i <= size && !csv.Value().empty(); ++i) {
        switch (i % 5) {
            case 0: (void)csv.GetString(); break;
            case 1: (void)csv.GetInt(); break;
            case 2: (void)csv.GetFloat(); break;
            case 3: (void)csv.GetChar(); break;
            default: (void)csv.GetBool(); break;
        }
    }
    return 0;
}
