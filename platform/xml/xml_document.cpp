#include "platform/xml/xml_document.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <mutex>

#include "platform/xml/xml_writer.h"

namespace platform {

namespace {

const xmlChar* XmlChars(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

std::string FromXmlChars(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// What the parse of one document met, reached through the parser context.
// Marks a document parsed for reading only (in the document's _private).
constexpr const char* kReadOnlyMark = "read only";

struct ParseState {
    bool doctypeSeen = false;
};

// Called by the parser at "<!DOCTYPE", before any declaration inside it is
// read: the parse stops there.
void RefuseDocumentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    static_cast<ParseState*>(ctxt->_private)->doctypeSeen = true;
    xmlStopParser(ctxt);
}

struct FreeParserContext {
    void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};

std::string TrimmedXmlMessage(const char* message) {
    std::string text = message ? message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The deepest nesting of elements below node (node itself counts 1), walked
// without recursion.
int ElementDepth(xmlNodePtr root) {
    int deepest = 0;
    int depth = 1;
    xmlNodePtr node = root;
    while (node) {
        if (node->type == XML_ELEMENT_NODE && depth > deepest) deepest = depth;
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            ++depth;
            continue;
        }
        while (node && node != root && !node->next) {
            node = node->parent;
            --depth;
        }
        if (!node || node == root) break;
        node = node->next;
    }
    return deepest;
}

}  // namespace

void XmlDocument::Free::operator()(_xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

XmlDocument XmlDocument::Parse(std::string_view utf8Text, std::string_view what,
                               const XmlLimits& limits) {
    return ParseWith(utf8Text, what, limits, false);
}

XmlDocument XmlDocument::ParseForReading(std::string_view utf8Text, std::string_view what,
                                         const XmlLimits& limits) {
    return ParseWith(utf8Text, what, limits, true);
}

XmlDocument XmlDocument::ParseWith(std::string_view utf8Text, std::string_view what,
                                   const XmlLimits& limits, bool forReading) {
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { xmlInitParser(); });

    const std::string source(what);
    if (utf8Text.size() > limits.maxBytes || utf8Text.size() > std::size_t(INT_MAX)) {
        throw XmlError(source + ": XML text too large (more than " +
                       std::to_string(limits.maxBytes) + " bytes)");
    }

    std::unique_ptr<xmlParserCtxt, FreeParserContext> ctxt(xmlNewParserCtxt());
    if (!ctxt) throw XmlError(source + ": out of memory for the XML parser");
    ParseState state;
    ctxt->_private = &state;
    ctxt->sax->internalSubset = RefuseDocumentType;
    ctxt->sax->externalSubset = nullptr;

    // No network, no DTD loading, no entity substitution (XML_PARSE_NOENT
    // stays off), no messages on stderr; the parser's own limits stay as
    // they are (XML_PARSE_HUGE stays off: at most 256 levels, bounded names
    // and text nodes).
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Texts of up to 15 bytes inside their nodes; the parser's own warning:
    // such a tree must not be changed.
    if (forReading) options |= XML_PARSE_COMPACT;
    // Naming the encoding makes the parser convert the text piece by piece,
    // moving the rest of it down after every piece: time that grows with the
    // square of the size.  A text that starts as UTF-8 or ASCII is read
    // without conversion and with its declared encoding ignored, which gives
    // the same characters; one whose first bytes name another encoding is
    // read as UTF-8 by name.
    const int size = static_cast<int>(utf8Text.size());
    const xmlCharEncoding detected =
        size >= 4 ? xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(utf8Text.data()), 4)
                  : XML_CHAR_ENCODING_NONE;
    const bool asIs = detected == XML_CHAR_ENCODING_NONE || detected == XML_CHAR_ENCODING_UTF8;
    xmlDocPtr raw = xmlCtxtReadMemory(ctxt.get(), utf8Text.data(), size, nullptr,
                                      asIs ? nullptr : "UTF-8",
                                      asIs ? options | XML_PARSE_IGNORE_ENC : options);
    XmlDocument doc(raw);
    if (raw && forReading) raw->_private = const_cast<char*>(kReadOnlyMark);
    if (state.doctypeSeen) {
        throw XmlError(source + ": XML with a document type declaration is not accepted");
    }
    if (!raw || !ctxt->wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(ctxt.get());
        std::string message = source + ": not well-formed XML";
        if (error) {
            message +=
                " (line " + std::to_string(error->line) + "): " + TrimmedXmlMessage(error->message);
        }
        throw XmlError(message);
    }
    if (raw->intSubset || raw->extSubset) {
        throw XmlError(source + ": XML with a document type declaration is not accepted");
    }
    if (xmlNodePtr root = xmlDocGetRootElement(raw); root && ElementDepth(root) > limits.maxDepth) {
        throw XmlError(source + ": XML nested deeper than " + std::to_string(limits.maxDepth) +
                       " levels");
    }
    return doc;
}

bool XmlDocument::HasRoot() const {
    return xmlDocGetRootElement(doc_.get()) != nullptr;
}

XmlElement XmlDocument::Root() const {
    xmlNodePtr root = xmlDocGetRootElement(doc_.get());
    if (!root) throw XmlError("XML document without a root element");
    return XmlElement(root);
}

std::string XmlDocument::ToString() const {
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc_.get(), &buffer, &size, "UTF-8");
    if (!buffer) throw XmlError("the XML document could not be written");
    std::string text(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    xmlFree(buffer);
    return text;
}

std::string XmlElement::Name() const {
    return FromXmlChars(node_->name);
}

std::optional<std::string> XmlElement::Attribute(std::string_view name) const {
    const std::string key(name);
    xmlAttrPtr attribute = xmlHasProp(node_, XmlChars(key.c_str()));
    if (!attribute || attribute->type != XML_ATTRIBUTE_NODE) return std::nullopt;
    std::string value;
    // An attribute's value is its text children; entity references (none can
    // be declared here) are not followed.
    for (xmlNodePtr child = attribute->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE) value += FromXmlChars(child->content);
    }
    return value;
}

std::vector<std::pair<std::string, std::string>> XmlElement::Attributes() const {
    std::vector<std::pair<std::string, std::string>> result;
    for (xmlAttrPtr attribute = node_->properties; attribute; attribute = attribute->next) {
        const std::string name = FromXmlChars(attribute->name);
        result.emplace_back(name, Attribute(name).value_or(""));
    }
    return result;
}

void XmlElement::SetAttribute(std::string_view name, std::string_view value) {
    if (node_->doc && node_->doc->_private == kReadOnlyMark)
        throw XmlError("the document was read for reading only; attribute " + std::string(name) +
                       " not set");
    if (!IsXmlName(name)) throw XmlError("not an XML attribute name: " + std::string(name));
    if (!IsWritableXmlText(value)) {
        throw XmlError("the value of attribute " + std::string(name) +
                       " cannot be written as XML (not UTF-8 or a control character)");
    }
    const std::string key(name);
    const std::string text(value);
    // xmlSetProp keeps the value as plain text; the writer escapes it.
    if (!xmlSetProp(node_, XmlChars(key.c_str()), XmlChars(text.c_str()))) {
        throw XmlError("attribute " + key + " could not be set");
    }
}

std::string XmlElement::Text() const {
    xmlChar* content = xmlNodeGetContent(node_);
    std::string text = FromXmlChars(content);
    xmlFree(content);
    return text;
}

std::vector<XmlElement> XmlElement::Children() const {
    std::vector<XmlElement> children;
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) children.emplace_back(child);
    }
    return children;
}

std::vector<XmlElement> XmlElement::Children(std::string_view name) const {
    std::vector<XmlElement> children;
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && FromXmlChars(child->name) == name)
            children.emplace_back(child);
    }
    return children;
}

std::optional<XmlElement> XmlElement::FirstChild(std::string_view name) const {
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && FromXmlChars(child->name) == name) {
            return XmlElement(child);
        }
    }
    return std::nullopt;
}

}  // namespace platform
