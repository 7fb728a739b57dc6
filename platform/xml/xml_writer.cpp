/*
 * Builds an XML document as one string in memory and refuses calls that would break its nesting. A
 * stack of open elements drives it: starting an element pushes, ending one pops, and the finished
 * text is handed out once the stack is empty again. A start tag stays without its '>' until
 * content or its end arrives, so attributes can still be added and an empty element can close
 * itself. Names and text are checked through one strict UTF-8 decoder, and refusals surface as
 * XmlError.
 */
#include "platform/xml/xml_writer.h"

#include <cstdint>

#include "platform/base/text.h"
#include "platform/xml/xml_document.h"

namespace platform {

namespace {

// Decodes the UTF-8 sequence at text[i]; false for invalid UTF-8.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    if (lead < 0x80) {
        cp = lead;
        length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        cp = lead & 0x1F;
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        cp = lead & 0x0F;
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        cp = lead & 0x07;
        length = 4;
    } else {
        // Bytes 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only begin overlong
        // pairs, and 0xF5 upward would pass U+10FFFF. Hence the range check further down needs no
        // case for length 2.
        return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) return false;
        // Six more bits per byte: C3 A9 starts with 3 from the lead, then 3 * 64 + 0x29 = 0xE9.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        // For example, E0 80 80 decodes to 0 and ED A0 80 to 0xD800.
        return false;
    }
    // Moves by at least one byte, and only on success; the callers stop at the first false, so
    // their loops end.
    i += length;
    return true;
}

bool IsXmlChar(char32_t cp) {
    if (cp < 0x20) return cp == 0x09 || cp == 0x0A || cp == 0x0D;
    // Surrogates need no test here, NextCodePoint has refused them already.
    return cp != 0xFFFE && cp != 0xFFFF;
}

bool IsNameStart(char32_t cp) {
    return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || cp == '_' || cp == ':' ||
           cp >= 0xC0;
}

bool IsNameChar(char32_t cp) {
    return IsNameStart(cp) || (cp >= '0' && cp <= '9') || cp == '.' || cp == '-' || cp == 0xB7;
}

}  // namespace

bool IsWritableXmlText(std::string_view utf8) {
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < utf8.size()) {
        if (!NextCodePoint(utf8, i, cp) || !IsXmlChar(cp)) return false;
    }
    return true;
}

bool IsXmlName(std::string_view name) {
    if (name.empty()) return false;
    std::size_t i = 0;
    char32_t cp = 0;
    bool first = true;
    while (i < name.size()) {
        if (!NextCodePoint(name, i, cp)) return false;
        if (first ? !IsNameStart(cp) : !IsNameChar(cp)) return false;
        first = false;
    }
    return true;
}

std::string XmlEscape(std::string_view utf8, bool attribute) {
    if (!IsWritableXmlText(utf8)) {
        throw XmlError("text cannot be written as XML (not UTF-8 or a control character)");
    }
    std::string out;
    out.reserve(utf8.size() + 16);
    // Going byte by byte is enough: the escaped characters are all ASCII, and every byte of a
    // longer UTF-8 sequence is 0x80 or above.
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\t':
                out += attribute ? "&#9;" : "\t";
                break;
            case '\n':
                out += attribute ? "&#10;" : "\n";
                break;
            case '\r':
                out += "&#13;";
                break;  // a reader would fold a bare CR away
            default:
                out += c;
        }
    }
    return out;
}

XmlWriter::XmlWriter(XmlWriterOptions options) : options_(std::move(options)) {
    if (options_.declaration) {
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"";
        if (!options_.standalone.empty()) {
            out_ += " standalone=\"" + XmlEscape(options_.standalone, true) + "\"";
        }
        out_ += "?>";
    }
}

void XmlWriter::NewLine(std::size_t depth) {
    // Without a declaration the output is still empty at the root, which then starts at the very
    // first byte.
    if (!out_.empty()) out_ += options_.lineEnd;
    for (std::size_t k = 0; k < depth; ++k) out_ += options_.indent;
}

void XmlWriter::CloseStartTag() {
    if (startTagOpen_) {
        out_ += '>';
        startTagOpen_ = false;
    }
}

XmlWriter& XmlWriter::Start(std::string_view name) {
    if (!IsXmlName(name)) throw XmlError("not an XML element name: " + std::string(name));
    if (open_.empty() && rootWritten_) throw XmlError("an XML document has one root element");
    if (!open_.empty() && open_.back().hasText) {
        throw XmlError("element " + open_.back().name + " mixes text and elements");
    }
    CloseStartTag();
    if (!open_.empty()) open_.back().hasChildren = true;
    // Runs before the push, so the size counts the ancestors: 0 for the root, 1 for its child.
    if (!options_.indent.empty()) NewLine(open_.size());
    out_ += '<';
    out_ += name;
    open_.push_back(Open{std::string(name)});
    startTagOpen_ = true;
    rootWritten_ = true;
    return *this;
}

XmlWriter& XmlWriter::Attribute(std::string_view name, std::string_view value) {
    if (!startTagOpen_) throw XmlError("attribute " + std::string(name) + " after content");
    if (!IsXmlName(name)) throw XmlError("not an XML attribute name: " + std::string(name));
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += XmlEscape(value, true);
    out_ += '"';
    return *this;
}

XmlWriter& XmlWriter::Text(std::string_view text) {
    if (open_.empty()) throw XmlError("text outside the root element");
    if (open_.back().hasChildren) {
        throw XmlError("element " + open_.back().name + " mixes text and elements");
    }
    // Escaped before the start tag is closed: if this throws, the output and the open tag are
    // unchanged.
    const std::string escaped = XmlEscape(text);
    CloseStartTag();
    out_ += escaped;
    open_.back().hasText = true;
    return *this;
}

XmlWriter& XmlWriter::End() {
    if (open_.empty()) throw XmlError("no XML element is open");
    const Open element = std::move(open_.back());
    open_.pop_back();
    // Still open means neither text nor a child came, since both close it.
    if (startTagOpen_) {
        out_ += "/>";
        startTagOpen_ = false;
        return *this;
    }
    // After the pop the size is this element's own depth, which lines the end tag up with its
    // start tag. Text gets no line break, as that would become part of the content.
    if (element.hasChildren && !options_.indent.empty()) NewLine(open_.size());
    out_ += "</";
    out_ += element.name;
    out_ += '>';
    return *this;
}

XmlWriter& XmlWriter::Element(std::string_view name, std::string_view text) {
    Start(name);
    // Text would close the start tag even for an empty string, giving a separate end tag instead
    // of the short form.
    if (!text.empty()) Text(text);
    return End();
}

std::string XmlWriter::Finish() {
    if (!open_.empty()) throw XmlError("element " + open_.back().name + " is still open");
    if (!rootWritten_) throw XmlError("an XML document needs a root element");
    // rootWritten_ stays set, so Start refuses a second document on the same writer.
    std::string result = std::move(out_);
    result += options_.lineEnd;
    out_.clear();
    return result;
}

}  // namespace platform
