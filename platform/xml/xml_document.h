// The one reader of XML that comes from outside the process: libxml2 without
// network access, without loading or validating against a DTD, without
// substituting entities, with size and depth limits, and with every document
// type declaration refused outright (no file we exchange has one, and
// refusing it rules out entity tricks of any kind).
//
// A parsed document can be changed a little (attribute values) and written
// back as UTF-8; new documents are written with XmlWriter (xml_writer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace platform {

struct XmlReadTree;

// Text that is not well-formed XML, too large or too deep, holds a document
// type declaration, or cannot be written; what() names the source.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct XmlLimits {
    // The largest text accepted, in bytes.
    std::size_t maxBytes = std::size_t(256) << 20;
    // The deepest nesting of elements accepted (the root is depth 1).  The
    // parser itself stops at 256 levels whatever is asked here.
    int maxDepth = 256;
};

// A view of one element of a document; valid while its document lives.
class XmlElement {
public:
    explicit XmlElement(_xmlNode* node) : node_(node) {}
    // An element of a document read for reading only (see ParseForReading).
    XmlElement(const XmlReadTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

    std::string Name() const;

    // The attribute's value (references of the XML syntax such as &amp;
    // resolved), or nullopt when the element has no attribute of that name.
    std::optional<std::string> Attribute(std::string_view name) const;
    // All attributes, in document order.
    std::vector<std::pair<std::string, std::string>> Attributes() const;
    // Sets (or adds) the attribute; the value is plain text, escaped when
    // the document is written.  Throws XmlError for a value that is not
    // UTF-8 or a name that is not an XML name.
    void SetAttribute(std::string_view name, std::string_view value);

    // The element's text: every text and CDATA piece below it, in document
    // order, joined.
    std::string Text() const;

    // The child elements, in document order (text, comments and processing
    // instructions are skipped).
    std::vector<XmlElement> Children() const;
    // The child elements of that exact name, in document order.
    std::vector<XmlElement> Children(std::string_view name) const;
    // The first child element of that name, if any.
    std::optional<XmlElement> FirstChild(std::string_view name) const;

private:
    _xmlNode* node_ = nullptr;
    const XmlReadTree* tree_ = nullptr;
    std::uint32_t index_ = 0;
};

class XmlDocument {
public:
    // Parses UTF-8 text; `what` names the source in error messages.  Throws
    // XmlError for text that is not well-formed XML, that is larger or
    // deeper than the limits or that holds a document type declaration.
    static XmlDocument Parse(std::string_view utf8Text, std::string_view what,
                             const XmlLimits& limits = {});
    // The same for a document that is only read (a large import), with the
    // same checks and errors: its elements, attributes and text are held in
    // a few flat arrays instead of a node per element, attribute and piece
    // of text (about a seventh of the memory; comments and processing
    // instructions are not kept).  SetAttribute on its elements and ToString
    // throw XmlError.
    static XmlDocument ParseForReading(std::string_view utf8Text, std::string_view what,
                                       const XmlLimits& limits = {});

    // The root element; throws XmlError when the document has none.
    XmlElement Root() const;
    bool HasRoot() const;

    // The document as UTF-8 text with its XML declaration, the way it was
    // read apart from what was changed (white space between elements kept).
    std::string ToString() const;

private:
    struct Free {
        void operator()(_xmlDoc* doc) const;
        void operator()(XmlReadTree* tree) const;
    };
    explicit XmlDocument(_xmlDoc* doc) : doc_(doc) {}
    explicit XmlDocument(XmlReadTree* tree) : tree_(tree) {}
    std::unique_ptr<_xmlDoc, Free> doc_;
    std::unique_ptr<XmlReadTree, Free> tree_;
};

}  // namespace platform
