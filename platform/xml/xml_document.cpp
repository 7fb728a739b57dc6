#include "platform/xml/xml_document.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/xml/xml_scanner.h"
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

// A document read for reading only: every element a fixed-size record in
// document order, linked to its first child and next sibling; attribute
// values and all character data each in one string.  An element's text is
// the character data between its start and end tags, so it is one range of
// that string.
struct XmlReadTree {
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Node {
        std::uint32_t name = 0;
        std::uint32_t firstAttribute = 0;
        std::uint32_t attributeCount = 0;
        std::uint32_t firstChild = kNone;
        std::uint32_t nextSibling = kNone;
        std::size_t textBegin = 0;
        std::size_t textEnd = 0;
    };
    struct Attribute {
        std::uint32_t name = 0;
        std::uint32_t size = 0;
        std::size_t begin = 0;
    };

    std::vector<Node> nodes;
    std::vector<Attribute> attributes;
    std::string values;
    std::string text;
    // Element and attribute names, each once; a deque keeps every name
    // where it is, so the index can view them.
    std::deque<std::string> names;
    std::unordered_map<std::string_view, std::uint32_t> nameIndex;

    std::uint32_t Intern(std::string_view name) {
        const auto found = nameIndex.find(name);
        if (found != nameIndex.end()) return found->second;
        const auto index = static_cast<std::uint32_t>(names.size());
        names.emplace_back(name);
        nameIndex.emplace(names.back(), index);
        return index;
    }
    // The index of a name, kNone when no element or attribute has it.
    std::uint32_t Find(std::string_view name) const {
        const auto found = nameIndex.find(name);
        return found == nameIndex.end() ? kNone : found->second;
    }
};

void XmlDocument::Free::operator()(XmlReadTree* tree) const {
    delete tree;
}

void XmlDocument::Free::operator()(_xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

XmlDocument XmlDocument::ParseForReading(std::string_view utf8Text, std::string_view what,
                                         const XmlLimits& limits) {
    // The scanner is the same parser with the same settings, limits and
    // errors; its events are recorded instead of building libxml2's tree.
    auto tree = std::make_unique<XmlReadTree>();
    XmlReadTree& t = *tree;
    // Per open element: its record and its last child so far.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> open;
    XmlScanHandlers handlers;
    handlers.start = [&](const XmlStartTag& tag) {
        if (t.nodes.size() >= XmlReadTree::kNone - 1 ||
            t.attributes.size() + static_cast<std::size_t>(tag.AttributeCount()) >=
                XmlReadTree::kNone) {
            throw XmlError(std::string(what) + ": XML with too many elements or attributes");
        }
        const auto index = static_cast<std::uint32_t>(t.nodes.size());
        XmlReadTree::Node& node = t.nodes.emplace_back();
        node.name = t.Intern(tag.Name());
        node.firstAttribute = static_cast<std::uint32_t>(t.attributes.size());
        node.attributeCount = static_cast<std::uint32_t>(tag.AttributeCount());
        node.textBegin = t.text.size();
        for (int i = 0; i < tag.AttributeCount(); ++i) {
            XmlReadTree::Attribute& attribute = t.attributes.emplace_back();
            attribute.name = t.Intern(tag.AttributeName(i));
            attribute.begin = t.values.size();
            t.values += tag.AttributeValue(i);
            attribute.size = static_cast<std::uint32_t>(t.values.size() - attribute.begin);
        }
        if (!open.empty()) {
            auto& [parent, lastChild] = open.back();
            if (lastChild == XmlReadTree::kNone) {
                t.nodes[parent].firstChild = index;
            } else {
                t.nodes[lastChild].nextSibling = index;
            }
            lastChild = index;
        }
        open.emplace_back(index, XmlReadTree::kNone);
    };
    handlers.end = [&](int) {
        t.nodes[open.back().first].textEnd = t.text.size();
        open.pop_back();
    };
    handlers.text = [&](std::string_view piece) { t.text += piece; };
    ScanXml(utf8Text, what, handlers, limits);
    return XmlDocument(tree.release());
}

XmlDocument XmlDocument::Parse(std::string_view utf8Text, std::string_view what,
                               const XmlLimits& limits) {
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
    if (tree_) return !tree_->nodes.empty();
    return xmlDocGetRootElement(doc_.get()) != nullptr;
}

XmlElement XmlDocument::Root() const {
    if (tree_) {
        if (tree_->nodes.empty()) throw XmlError("XML document without a root element");
        return XmlElement(tree_.get(), 0);
    }
    xmlNodePtr root = xmlDocGetRootElement(doc_.get());
    if (!root) throw XmlError("XML document without a root element");
    return XmlElement(root);
}

std::string XmlDocument::ToString() const {
    if (tree_) throw XmlError("a document read for reading only is not written");
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc_.get(), &buffer, &size, "UTF-8");
    if (!buffer) throw XmlError("the XML document could not be written");
    std::string text(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    xmlFree(buffer);
    return text;
}

std::string XmlElement::Name() const {
    if (tree_) return tree_->names[tree_->nodes[index_].name];
    return FromXmlChars(node_->name);
}

std::optional<std::string> XmlElement::Attribute(std::string_view name) const {
    if (tree_) {
        // The first attribute of that name, as libxml2's lookup.
        const std::uint32_t wanted = tree_->Find(name);
        if (wanted == XmlReadTree::kNone) return std::nullopt;
        const XmlReadTree::Node& node = tree_->nodes[index_];
        for (std::uint32_t i = 0; i < node.attributeCount; ++i) {
            const XmlReadTree::Attribute& a = tree_->attributes[node.firstAttribute + i];
            if (a.name == wanted) return tree_->values.substr(a.begin, a.size);
        }
        return std::nullopt;
    }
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
    if (tree_) {
        const XmlReadTree::Node& node = tree_->nodes[index_];
        for (std::uint32_t i = 0; i < node.attributeCount; ++i) {
            const std::string& name = tree_->names[tree_->attributes[node.firstAttribute + i].name];
            result.emplace_back(name, Attribute(name).value_or(""));
        }
        return result;
    }
    for (xmlAttrPtr attribute = node_->properties; attribute; attribute = attribute->next) {
        const std::string name = FromXmlChars(attribute->name);
        result.emplace_back(name, Attribute(name).value_or(""));
    }
    return result;
}

void XmlElement::SetAttribute(std::string_view name, std::string_view value) {
    if (tree_)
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
    if (tree_) {
        const XmlReadTree::Node& node = tree_->nodes[index_];
        return tree_->text.substr(node.textBegin, node.textEnd - node.textBegin);
    }
    xmlChar* content = xmlNodeGetContent(node_);
    std::string text = FromXmlChars(content);
    xmlFree(content);
    return text;
}

std::vector<XmlElement> XmlElement::Children() const {
    std::vector<XmlElement> children;
    if (tree_) {
        for (std::uint32_t child = tree_->nodes[index_].firstChild; child != XmlReadTree::kNone;
             child = tree_->nodes[child].nextSibling) {
            children.emplace_back(tree_, child);
        }
        return children;
    }
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) children.emplace_back(child);
    }
    return children;
}

std::vector<XmlElement> XmlElement::Children(std::string_view name) const {
    std::vector<XmlElement> children;
    if (tree_) {
        const std::uint32_t wanted = tree_->Find(name);
        if (wanted == XmlReadTree::kNone) return children;
        for (std::uint32_t child = tree_->nodes[index_].firstChild; child != XmlReadTree::kNone;
             child = tree_->nodes[child].nextSibling) {
            if (tree_->nodes[child].name == wanted) children.emplace_back(tree_, child);
        }
        return children;
    }
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && FromXmlChars(child->name) == name)
            children.emplace_back(child);
    }
    return children;
}

std::optional<XmlElement> XmlElement::FirstChild(std::string_view name) const {
    if (tree_) {
        const std::uint32_t wanted = tree_->Find(name);
        if (wanted == XmlReadTree::kNone) return std::nullopt;
        for (std::uint32_t child = tree_->nodes[index_].firstChild; child != XmlReadTree::kNone;
             child = tree_->nodes[child].nextSibling) {
            if (tree_->nodes[child].name == wanted) return XmlElement(tree_, child);
        }
        return std::nullopt;
    }
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && FromXmlChars(child->name) == name) {
            return XmlElement(child);
        }
    }
    return std::nullopt;
}

}  // namespace platform
