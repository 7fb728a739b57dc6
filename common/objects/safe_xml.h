// Reading XML that comes from outside the process, safely: libxml2 without
// network access, without loading or validating against a DTD, without
// substituting entities, with its default size limits, and with every
// document type declaration refused outright (the exchange files never have
// one, and refusing it rules out entity tricks of any kind).  Only what the
// business objects need: elements by name and their attributes.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace common {

class XmlElement {
public:
    explicit XmlElement(_xmlNode* node) : node_(node) {}

    std::string Name() const;
    // The attribute's value (entities of the XML syntax resolved), or
    // nullopt when the element has no attribute of that name.
    std::optional<std::string> Attribute(std::string_view name) const;
    // The child elements of that exact name, in document order.
    std::vector<XmlElement> Children(std::string_view name) const;

private:
    _xmlNode* node_;
};

class XmlDocument {
public:
    // The largest text accepted.
    static constexpr size_t kMaxBytes = size_t(256) << 20;

    // Parses UTF-8 text; what names the source in error messages.  Throws
    // common::Exception for text that is not well-formed XML, that is larger
    // than kMaxBytes or that holds a document type declaration.
    static XmlDocument Parse(std::string_view utf8Text, std::string_view what);

    XmlElement Root() const;

private:
    struct Free {
        void operator()(_xmlDoc* doc) const;
    };
    explicit XmlDocument(_xmlDoc* doc) : doc_(doc) {}
    std::unique_ptr<_xmlDoc, Free> doc_;
};

}  // namespace common
