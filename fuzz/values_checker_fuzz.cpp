// Types.ini ships with the libraries and is edited by installers: any file
// must load, every rule must parse, and lookups of the rules read must
// answer without a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/values_checker.h"
#include "platform/base/files.h"

namespace {

std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder() = std::filesystem::temp_directory_path() /
               ("fuzz_values_checker." + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder());
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (Folder().empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Each line on its own as "name=list".
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        (void)common::TValuesChecker::ParseRule(line.substr(0, eq), eq == std::string_view::npos
                                                                        ? std::string_view()
                                                                        : line.substr(eq + 1));
        start = end + 1;
    }
    // The whole input as the file.
    platform::WriteFileAtomic(Folder() / "Types.ini", text);
    common::TValuesChecker checker;
    if (!checker.SetResourcePath(Folder().string() + "/")) std::abort();
    for (const common::TValue& v : checker.Values()) {
        common::TValueArt art{};
        int32_t len = 0, digits = 0;
        std::string units;
        checker.GetText(v.Name, art, len, digits, units);
        const size_t dot = v.Name.find('.');
        if (dot != std::string::npos)
            checker.GetText(std::string_view(v.Name).substr(0, dot),
                            std::string_view(v.Name).substr(dot + 1), art, len, digits, units);
    }
    return 0;
}
