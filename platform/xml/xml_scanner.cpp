#include "platform/xml/xml_scanner.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/encoding.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The scanner's way into a start tag's private members.
struct XmlScanAccess {
    static void Set(XmlStartTag& tag, std::string_view name, int depth, int attributeCount,
                    const void* attributes, const std::string* prefixedNames) {
        tag.name_ = name;
        tag.depth_ = depth;
        tag.attributeCount_ = attributeCount;
        tag.attributes_ = attributes;
        tag.prefixedNames_ = prefixedNames;
    }
};

namespace {
// Named apart from the helpers of the other files of a unity build.
namespace scan {

std::string_view ViewOf(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

void AppendUtf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// An attribute value as the SAX2 parser hands it over without entity
// substitution: references are resolved already, except that an ampersand
// is passed on as the character reference "&#38;".  Resolves the references
// left in the text as the tree builder does for an attribute node.
std::string ResolveReferences(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t semi = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
        if (semi == std::string_view::npos) {
            out += raw[i++];
            continue;
        }
        const std::string_view ref = raw.substr(i + 1, semi - i - 1);
        unsigned long code = 0;
        bool resolved = true;
        if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            const auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            resolved = ec == std::errc() && end == digits.data() + digits.size() && code != 0 &&
                       code <= 0x10FFFF;
        } else if (ref == "amp") {
            code = '&';
        } else if (ref == "lt") {
            code = '<';
        } else if (ref == "gt") {
            code = '>';
        } else if (ref == "quot") {
            code = '"';
        } else if (ref == "apos") {
            code = '\'';
        } else {
            resolved = false;
        }
        if (!resolved) {
            out += raw[i++];
            continue;
        }
        AppendUtf8(out, code);
        i = semi + 1;
    }
    return out;
}

std::string TrimmedXmlMessage(const char* message) {
    std::string text = message ? message : "unknown error";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

struct ScanState {
    const XmlScanHandlers* handlers = nullptr;
    int maxDepth = 0;
    int depth = 0;
    bool doctypeSeen = false;
    bool tooDeep = false;
    // The first exception of a handler; no handler runs after it.
    std::exception_ptr failure;
    XmlStartTag tag;
    // Names with a prefix no namespace was declared for, which a tree keeps
    // whole ("p:name").
    std::string elementName;
    std::vector<std::string> attributeNames;
};

ScanState& StateOf(void* ctx) {
    return *static_cast<ScanState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

// At "<!DOCTYPE", before any declaration inside it is read: the parse stops.
void RefuseDocumentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    StateOf(ctx).doctypeSeen = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void StartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                  int, const xmlChar**, int nbAttributes, int, const xmlChar** attributes) {
    ScanState& s = StateOf(ctx);
    ++s.depth;
    // The depth is judged after the whole text, as a parsed document's is:
    // a text that is not well-formed further on says so first.
    if (s.depth > s.maxDepth) s.tooDeep = true;
    if (s.failure || s.tooDeep || !s.handlers->start) return;
    std::string_view name = ViewOf(localname);
    if (prefix && !uri) {
        s.elementName.assign(ViewOf(prefix)).append(":").append(name);
        name = s.elementName;
    }
    // Five pointers per attribute: local name, prefix, namespace, value, end.
    bool prefixed = false;
    for (int i = 0; i < nbAttributes && !prefixed; ++i)
        prefixed = attributes[5 * i + 1] && !attributes[5 * i + 2];
    if (prefixed) {
        s.attributeNames.assign(static_cast<std::size_t>(nbAttributes), std::string());
        for (int i = 0; i < nbAttributes; ++i) {
            const xmlChar* const* a = attributes + 5 * i;
            if (a[1] && !a[2])
                s.attributeNames[static_cast<std::size_t>(i)].assign(ViewOf(a[1])).append(":").append(
                    ViewOf(a[0]));
        }
    }
    XmlScanAccess::Set(s.tag, name, s.depth, nbAttributes, attributes,
                       prefixed ? s.attributeNames.data() : nullptr);
    try {
        s.handlers->start(s.tag);
    } catch (...) {
        s.failure = std::current_exception();
    }
}

void EndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    ScanState& s = StateOf(ctx);
    const int depth = s.depth--;
    if (s.failure || s.tooDeep || !s.handlers->end) return;
    try {
        s.handlers->end(depth);
    } catch (...) {
        s.failure = std::current_exception();
    }
}

// Comments are not handed on, but the parser words some of its errors
// differently when nobody takes them ("Double hyphen within comment" without
// the comment): a handler that takes them keeps the errors of a tree.
void Comment(void*, const xmlChar*) {}

void Characters(void* ctx, const xmlChar* text, int length) {
    ScanState& s = StateOf(ctx);
    if (s.failure || s.tooDeep || s.depth == 0 || length <= 0) return;
    try {
        s.handlers->text(
            std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
    } catch (...) {
        s.failure = std::current_exception();
    }
}

// The text handed to the parser piece by piece: first what was read ahead
// to tell its encoding, then from the reader.  The reader's exceptions do not
// cross the parser (C code): the first one is kept and the parse ended.
struct Pieces {
    const XmlTextReader* read = nullptr;
    std::string_view ahead;
    std::size_t total = 0;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    std::exception_ptr failure;
};

int ReadPiece(void* context, char* buffer, int length) {
    auto& pieces = *static_cast<Pieces*>(context);
    if (pieces.failure || pieces.tooLarge) return -1;
    const std::size_t room = static_cast<std::size_t>(std::max(length, 0));
    std::size_t n = 0;
    if (!pieces.ahead.empty()) {
        n = std::min(pieces.ahead.size(), room);
        std::memcpy(buffer, pieces.ahead.data(), n);
        pieces.ahead.remove_prefix(n);
    }
    // The parser takes a short read for the end of the text: the buffer is
    // filled unless the reader has no more.
    while (pieces.read && n < room) {
        std::size_t got = 0;
        try {
            got = std::min((*pieces.read)(buffer + n, room - n), room - n);
        } catch (...) {
            pieces.failure = std::current_exception();
            return -1;
        }
        if (got == 0) {
            pieces.read = nullptr;
            break;
        }
        n += got;
    }
    pieces.total += n;
    if (pieces.total > pieces.maxBytes || pieces.total > std::size_t(INT_MAX)) {
        pieces.tooLarge = true;
        return -1;
    }
    return static_cast<int>(n);
}

struct FreeParserContext {
    void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};

}  // namespace scan
}  // namespace

// Five pointers per attribute: local name, prefix, namespace, value and the
// value's end.
std::string_view XmlStartTag::AttributeName(int i) const {
    if (prefixedNames_ && !prefixedNames_[i].empty()) return prefixedNames_[i];
    const auto* a = static_cast<const xmlChar* const*>(attributes_) + 5 * i;
    return scan::ViewOf(a[0]);
}

std::string XmlStartTag::AttributeValue(int i) const {
    const auto* a = static_cast<const xmlChar* const*>(attributes_) + 5 * i;
    const std::string_view raw(reinterpret_cast<const char*>(a[3]),
                               static_cast<std::size_t>(a[4] - a[3]));
    if (raw.find('&') == std::string_view::npos) return std::string(raw);
    return scan::ResolveReferences(raw);
}

std::optional<std::string> XmlStartTag::Attribute(std::string_view name) const {
    // The first of that local name, as the tree's lookup.
    for (int i = 0; i < attributeCount_; ++i) {
        if (AttributeName(i) == name) return AttributeValue(i);
    }
    return std::nullopt;
}

namespace {
namespace scan {

void Scan(Pieces& pieces, std::string_view what, const XmlScanHandlers& handlers,
          const XmlLimits& limits) {
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { xmlInitParser(); });

    const std::string source(what);
    const auto tooLarge = [&] {
        return XmlError(source + ": XML text too large (more than " +
                        std::to_string(limits.maxBytes) + " bytes)");
    };
    pieces.maxBytes = limits.maxBytes;
    if (pieces.ahead.size() > limits.maxBytes || pieces.ahead.size() > std::size_t(INT_MAX))
        throw tooLarge();
    std::unique_ptr<xmlParserCtxt, FreeParserContext> ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax) throw XmlError(source + ": out of memory for the XML parser");
    ScanState state;
    state.handlers = &handlers;
    state.maxDepth = limits.maxDepth;
    ctxt->_private = &state;
    // Only the element events (and the text when asked); no tree is built.
    std::memset(ctxt->sax, 0, sizeof(*ctxt->sax));
    ctxt->sax->initialized = XML_SAX2_MAGIC;
    ctxt->sax->startElementNs = StartElement;
    ctxt->sax->endElementNs = EndElement;
    ctxt->sax->internalSubset = RefuseDocumentType;
    ctxt->sax->comment = Comment;
    if (handlers.text) {
        // One handler for all character data: the parser then never tells
        // white space apart, and a CDATA section is text as in a tree.
        ctxt->sax->characters = Characters;
        ctxt->sax->ignorableWhitespace = Characters;
        ctxt->sax->cdataBlock = Characters;
    }

    // The options of XmlDocument::Parse: no network, no DTD loading, no
    // entity substitution, no messages on stderr, the parser's own limits.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The document reader names the encoding, and the parser then converts
    // the text piece by piece, moving the rest of it down after every piece:
    // time that grows with the square of the size (seconds at 100 MB).  A
    // text that starts as UTF-8 or ASCII is read without conversion and with
    // its declared encoding ignored, which gives the same characters; one
    // whose first bytes name another encoding is read as the reader reads it.
    const xmlCharEncoding detected =
        pieces.ahead.size() >= 4
            ? xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(pieces.ahead.data()), 4)
            : XML_CHAR_ENCODING_NONE;
    const bool asIs = detected == XML_CHAR_ENCODING_NONE || detected == XML_CHAR_ENCODING_UTF8;
    // The parser pulls the text in pieces, as it reads a file, instead of
    // copying all of it into a buffer of its own first.
    xmlDocPtr doc = xmlCtxtReadIO(ctxt.get(), ReadPiece, nullptr, &pieces, nullptr,
                                  asIs ? nullptr : "UTF-8",
                                  asIs ? options | XML_PARSE_IGNORE_ENC : options);
    if (doc) xmlFreeDoc(doc);
    if (pieces.failure) std::rethrow_exception(pieces.failure);
    if (pieces.tooLarge) throw tooLarge();
    if (state.doctypeSeen) {
        throw XmlError(source + ": XML with a document type declaration is not accepted");
    }
    if (!ctxt->wellFormed) {
        const xmlError* error = xmlCtxtGetLastError(ctxt.get());
        std::string message = source + ": not well-formed XML";
        if (error) {
            message +=
                " (line " + std::to_string(error->line) + "): " + TrimmedXmlMessage(error->message);
        }
        throw XmlError(message);
    }
    if (state.tooDeep) {
        throw XmlError(source + ": XML nested deeper than " + std::to_string(limits.maxDepth) +
                       " levels");
    }
    if (state.failure) std::rethrow_exception(state.failure);
}

}  // namespace scan
}  // namespace

void ScanXml(std::string_view utf8Text, std::string_view what, const XmlScanHandlers& handlers,
             const XmlLimits& limits) {
    scan::Pieces pieces;
    pieces.ahead = utf8Text;
    scan::Scan(pieces, what, handlers, limits);
}

void ScanXml(const XmlTextReader& read, std::string_view what, const XmlScanHandlers& handlers,
             const XmlLimits& limits) {
    // The first bytes tell the encoding; they are handed to the parser first.
    char head[4];
    std::size_t got = 0;
    while (got < sizeof head) {
        const std::size_t n = read(head + got, sizeof head - got);
        if (n == 0) break;
        got += std::min(n, sizeof head - got);
    }
    scan::Pieces pieces;
    pieces.ahead = std::string_view(head, got);
    pieces.read = &read;
    scan::Scan(pieces, what, handlers, limits);
}

}  // namespace platform
