// Reading a large document start tag by start tag without building it: for
// files of many megabytes of which only a few attributes are wanted (the
// program's export for the design host runs to tens of thousands of
// elements).  The parser and its settings are those of XmlDocument::Parse:
// no network, no DTD, no entity substitution, a document type declaration
// refused, the same size and depth limits, and the same errors.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/xml_document.h"

namespace platform {

// One start tag as the scanner meets it; valid only during the call it is
// handed to.
class XmlStartTag {
public:
    // The element's name as XmlElement::Name gives it: without a namespace
    // prefix, unless no namespace was declared for the prefix.
    std::string_view Name() const { return name_; }
    // 1 for the root element, 2 for its children, ...
    int Depth() const { return depth_; }
    // The attribute's value with the references of the XML syntax resolved
    // (the value XmlElement::Attribute gives), or nullopt when the element
    // has no attribute of that name.
    std::optional<std::string> Attribute(std::string_view name) const;
    // Every attribute in document order: its name (as the element's) and
    // its value as Attribute gives it; i runs from 0 to AttributeCount() - 1.
    int AttributeCount() const { return attributeCount_; }
    std::string_view AttributeName(int i) const;
    std::string AttributeValue(int i) const;

private:
    friend struct XmlScanAccess;
    std::string_view name_;
    int depth_ = 0;
    int attributeCount_ = 0;
    const void* attributes_ = nullptr;
    // Per attribute, its name with a prefix no namespace was declared for
    // (empty for the others); null when no attribute has one.
    const std::string* prefixedNames_ = nullptr;
};

struct XmlScanHandlers {
    // Every start tag, in document order.
    std::function<void(const XmlStartTag&)> start;
    // Every end tag (also of an empty element) with the depth of its start.
    std::function<void(int depth)> end;
    // The character data inside the root (text, references resolved, and
    // CDATA sections), in document order and in pieces of any size; white
    // space between elements is text too.  Left empty, no text is handed on.
    std::function<void(std::string_view)> text;
};

// Reads the UTF-8 text and calls the handlers; `what` names the source in
// error messages.  The whole text is always read: a text that is not
// well-formed XML, too large or too deep, or that holds a document type
// declaration throws XmlError (with the text XmlDocument::Parse gives) even
// when a handler threw before.  Otherwise the first exception a handler threw
// is thrown again at the end; the handlers are not called after it.
void ScanXml(std::string_view utf8Text, std::string_view what, const XmlScanHandlers& handlers,
             const XmlLimits& limits = {});

// Fills buffer with up to size further bytes of a text and gives their
// number, 0 at its end.  May throw; ScanXml then stops reading and throws
// that exception again, before any error of the text read so far.
using XmlTextReader = std::function<std::size_t(char* buffer, std::size_t size)>;

// The same for a text read a piece at a time (a file of a hundred megabytes
// needs no copy of it in memory).  A text longer than limits.maxBytes
// throws XmlError as above once that many bytes are read.
void ScanXml(const XmlTextReader& read, std::string_view what, const XmlScanHandlers& handlers,
             const XmlLimits& limits = {});

}  // namespace platform
