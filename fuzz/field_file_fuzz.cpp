// The kernel reads files of the exchange folder: the field file (its own
// earlier output, also read by the material list) and the first line of
// Polling_export.txt, which names the project.  Any bytes, in any of the
// encodings the reader detects, must read without a crash; the records read
// must all come back from the text the store writes; a project name that is
// accepted must be a plain file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/files.h"
#include "rigging/storage/field_records.h"
#include "rigging/storage/field_store.h"
#include "rigging/storage/result_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        try {
            const std::string name = bravik::FieldFileNameFromPollingExport(bytes, "fuzz");
            if (name.empty() || name.find('/') != std::string::npos ||
                name.find('\\') != std::string::npos)
                std::abort();
        } catch (const bravik::StorageError&) {
        }
        return 0;
    }
    bravik::TFieldRecStorage store;
    store.LoadFromText(bravik::DecodeReadText(bytes));
    const std::string plain = store.FileText(false);
    (void)store.FileText(true);
    bravik::TFieldRecStorage again;
    again.LoadFromText(plain);
    if (again.Count() != store.Count()) std::abort();  // records lost on the way
    return 0;
}
