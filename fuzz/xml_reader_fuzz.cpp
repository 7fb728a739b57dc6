// XML from outside (polling exports, wall data) is read with
// platform::XmlDocument; any bytes must be refused or read without a crash,
// a hang or a leak, and whatever was read must write back as XML that reads
// again.  A document read for reading only must hold the same elements,
// attributes and texts, or be refused with the same error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/xml_document.h"
#include "platform/xml/xml_writer.h"

namespace {

void Walk(platform::XmlElement element, int depth) {
    (void)element.Name();
    (void)element.Text();
    for (const auto& [name, value] : element.Attributes()) {
        (void)element.Attribute(name);
        (void)platform::XmlEscape(value, true);
    }
    if (depth > 64) return;
    for (const platform::XmlElement& child : element.Children()) Walk(child, depth + 1);
}

// Everything the elements show, depth first.
void Describe(const platform::XmlElement& element, int depth, std::string& out) {
    out += element.Name();
    for (const auto& [name, value] : element.Attributes()) out += "\x01" + name + "=" + value;
    out += "\x02" + element.Text() + "\x03";
    if (depth > 64) return;
    for (const platform::XmlElement& child : element.Children()) Describe(child, depth + 1, out);
    out += "\x04";
}

std::string ReadOnlyView(std::string_view text, const platform::XmlLimits& limits) {
    try {
        std::string out;
        Describe(platform::XmlDocument::ParseForReading(text, "fuzz", limits).Root(), 0, out);
        return out;
    } catch (const platform::XmlError& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::XmlLimits limits;
    limits.maxBytes = 1 << 20;
    limits.maxDepth = 128;
    try {
        platform::XmlDocument doc = platform::XmlDocument::Parse(text, "fuzz", limits);
        platform::XmlElement root = doc.Root();
        Walk(root, 0);
        std::string view;
        Describe(root, 0, view);
        if (ReadOnlyView(text, limits) != view) std::abort();
        root.SetAttribute("fuzz", "a&b<c>\"d\"\t\n");
        // What the document writes must read again.
        const platform::XmlDocument again = platform::XmlDocument::Parse(doc.ToString(), "again");
        if (again.Root().Attribute("fuzz") != "a&b<c>\"d\"\t\n") std::abort();
    } catch (const platform::XmlError& e) {
        if (ReadOnlyView(text, limits) != std::string("error: ") + e.what()) std::abort();
    }
    return 0;
}
