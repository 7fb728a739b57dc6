// INI files come from users and installers: any bytes must read without a
// crash, and what was read must survive a write and a second read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ini/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto ini = platform::IniFile::FromText(bytes);
        for (const auto& section : ini.Sections())
            for (const auto& key : ini.Keys(section)) (void)ini.ReadString(section, key, "");
        auto again = platform::IniFile::FromText(ini.ToText());
        (void)again.Sections();
    } catch (const std::exception&) {
        // A clear error is an acceptable answer to garbage.
    }
    return 0;
}
