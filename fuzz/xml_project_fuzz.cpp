// XML projects come from outside: any bytes must open as a project or fail
// cleanly, through the whole load the document runs (import, walls, stripes,
// relations, stripe ends), without crash, leak or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "app/doc/document/document.h"
#include "app/doc/document/document_services.h"
#include "app/exchange/xml_import.h"
#include "platform/ui/archive.h"
#include "platform/ui/message_box.h"

namespace {

std::string_view g_Bytes;

void Prepare() {
    // Boxes go nowhere; the importer's lines to standard output too.
    platform::MessageBoxService::SetUnattended(true);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return;
    // The document imports the bytes of this run, not a file.
    g_DocumentServices.importXml = [](CVELMDoc& doc, const std::string&) {
        exchange::CImportXML importer("fuzz.xml", g_Bytes);
        return importer.Import(doc);
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = (Prepare(), true);
    (void)prepared;
    g_Bytes = std::string_view(reinterpret_cast<const char*>(data), size);
    CVELMDoc doc;
    if (!doc.OnNewDocument()) return 0;
    try {
        auto archive = platform::Archive::ForLoading(std::string(g_Bytes), "fuzz.xml");
        doc.Serialize(archive);
    } catch (const std::exception&) {
        // A project that cannot be read fails the open: that is an answer.
    }
    return 0;
}
