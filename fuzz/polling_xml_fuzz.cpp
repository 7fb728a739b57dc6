// The polling export XML arrives in the exchange folder from the program or
// the design host: any bytes must read into parts or fail with the reader's
// own error, and whatever was read must write out as CSV.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/exception.h"
#include "common/objects/scaffold.h"
#include "platform/db/database.h"
#include "platform/ui/message_box.h"

namespace {

std::filesystem::path& StaticDb() {
    static std::filesystem::path file;
    return file;
}

// The polling paths the System_ui attributes are looked up in.
void MakeStaticDb() {
    const auto folder =
        std::filesystem::temp_directory_path() / ("fuzz_polling_xml." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    StaticDb() = folder / "static.sqlite";
    auto db = platform::Database::Open(StaticDb(), platform::OpenMode::ReadWriteCreate);
    db.ExecScript(
        "create table PollingPath (System_ui text, Manufact_No integer, System_No integer);"
        "insert into PollingPath values ('SYS-A', 1, 2), ('SYS-B', 3, 4);");
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(StaticDb().parent_path(), ec);
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::MessageBoxService::SetUnattended(true);
    platform::MessageBoxService::SetLineSink([](std::string_view) {});
    MakeStaticDb();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (StaticDb().empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    common::TAAScaffoldList parts;
    try {
        parts.LoadFromText(StaticDb(), text, "project", "scaffold");
    } catch (const common::Exception&) {
        return 0;  // malformed XML, another root, a bad number: the reader's own error
    } catch (const platform::DbError&) {
        return 0;
    }
    (void)parts.GetAsCSV();
    return 0;
}
