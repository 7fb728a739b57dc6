#include "common/objects/safe_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <mutex>

#include "common/exception.h"

namespace common {

namespace {

const xmlChar* X(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

std::string Text(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Set while a parse on this thread met a document type declaration.
thread_local bool g_doctypeSeen = false;

// Called by the parser at "<!DOCTYPE", before any declaration inside it is
// read: the parse stops there.
void RefuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    g_doctypeSeen = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

struct FreeContext {
    void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};

std::string TrimmedMessage(const char* message) {
    std::string text = message ? message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

void XmlDocument::Free::operator()(_xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

XmlDocument XmlDocument::Parse(std::string_view utf8Text, std::string_view what) {
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { xmlInitParser(); });

    const std::string source(what);
    if (utf8Text.size() > kMaxBytes || utf8Text.size() > size_t(INT_MAX))
        throw Exception(source + ": XML text too large");

    std::unique_ptr<xmlParserCtxt, FreeContext> ctxt(xmlNewParserCtxt());
    if (!ctxt) throw Exception(source + ": out of memory for the XML parser");
    ctxt->sax->internalSubset = RefuseDoctype;
    ctxt->sax->externalSubset = nullptr;

    // No network, no DTD loading, no entity substitution (XML_PARSE_NOENT
    // stays off), no messages on stderr; the size limits stay as they are
    // (XML_PARSE_HUGE stays off).
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    g_doctypeSeen = false;
    xmlDocPtr raw = xmlCtxtReadMemory(ctxt.get(), utf8Text.data(),
                                      static_cast<int>(utf8Text.size()), nullptr, "UTF-8", options);
    XmlDocument doc(raw);
    if (g_doctypeSeen) {
        g_doctypeSeen = false;
        throw Exception(source + ": XML with a document type declaration is not accepted");
    }
    if (!raw || !ctxt->wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(ctxt.get());
        std::string message = source + ": not well-formed XML";
        if (error) {
            message +=
                " (line " + std::to_string(error->line) + "): " + TrimmedMessage(error->message);
        }
        throw Exception(message);
    }
    if (raw->intSubset || raw->extSubset)
        throw Exception(source + ": XML with a document type declaration is not accepted");
    return doc;
}

XmlElement XmlDocument::Root() const {
    xmlNodePtr root = xmlDocGetRootElement(doc_.get());
    if (!root) throw Exception("XML document without a root element");
    return XmlElement(root);
}

std::string XmlElement::Name() const {
    return Text(node_->name);
}

std::optional<std::string> XmlElement::Attribute(std::string_view name) const {
    const std::string key(name);
    xmlAttrPtr attribute = xmlHasProp(node_, X(key.c_str()));
    if (!attribute || attribute->type != XML_ATTRIBUTE_NODE) return std::nullopt;
    std::string value;
    // An attribute's value is its text children; entity references (none can
    // be declared here) are not followed.
    for (xmlNodePtr child = attribute->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE) value += Text(child->content);
    }
    return value;
}

std::vector<XmlElement> XmlElement::Children(std::string_view name) const {
    std::vector<XmlElement> children;
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && Text(child->name) == name)
            children.emplace_back(child);
    }
    return children;
}

}  // namespace common
