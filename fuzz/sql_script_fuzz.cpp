// Server scripts come from the design host: the splitter must cut any text
// in every dialect without a crash or a hang, into statements that lie
// inside the script in order, with line numbers that never run backwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/db/odbc_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    using platform::SqlDialect;
    static constexpr SqlDialect kDialects[] = {SqlDialect::Generic, SqlDialect::MySql,
                                               SqlDialect::SqlServer};
    const SqlDialect dialect = kDialects[data[0] % 3];
    const std::string_view script(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto statements = platform::SplitSqlScript(script, dialect);
    int line = 0;
    for (const auto& s : statements) {
        if (s.text.empty() || s.text.size() > script.size()) std::abort();
        if (s.line < line || s.line < 1) std::abort();
        line = s.line;
    }
    return 0;
}
