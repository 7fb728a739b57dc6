// Writing XML: a small streaming writer for the files the program and the
// libraries hand to other programs.  Element and attribute names come from
// the code and must be XML names; text and attribute values are escapes of
// the data (& < > " always), written as UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True when the text is UTF-8 made only of characters XML 1.0 can hold:
// tab, line feed, carriage return and everything from U+0020 on, except the
// surrogates and U+FFFE / U+FFFF.
bool IsWritableXmlText(std::string_view utf8);

// True for an XML name (a letter, '_' or ':' first, then letters, digits,
// '.', '-', '_', ':'; characters beyond ASCII count as letters).
bool IsXmlName(std::string_view name);

// The text with & < > " written as references; in an attribute value
// (attribute = true) tab, line feed and carriage return become character
// references as well, so a reader gets them back unchanged.  Throws XmlError
// for text IsWritableXmlText refuses.
std::string XmlEscape(std::string_view utf8, bool attribute = false);

struct XmlWriterOptions {
    // Written before each nested start tag and after each level; empty
    // writes the document on one line.
    std::string indent = "  ";
    std::string lineEnd = "\n";
    // Writes <?xml version="1.0" encoding="UTF-8"?> first (with standalone
    // when set).
    bool declaration = true;
    std::string standalone;  // "yes", "no" or empty
};

class XmlWriter {
public:
    explicit XmlWriter(XmlWriterOptions options = {});

    // Opens an element; its attributes follow before any content.  Throws
    // XmlError for a name that is not an XML name.
    XmlWriter& Start(std::string_view name);
    // An attribute of the element just opened; throws XmlError when content
    // was written already or the name is not an XML name.
    XmlWriter& Attribute(std::string_view name, std::string_view value);
    // Text content of the open element (escaped).  An element that holds
    // text is written on one line.
    XmlWriter& Text(std::string_view text);
    // Closes the innermost open element (<name/> when it stayed empty).
    // Throws XmlError when none is open.
    XmlWriter& End();
    // Start, the text (when not empty) and End in one.
    XmlWriter& Element(std::string_view name, std::string_view text = {});

    // The document; throws XmlError while elements are still open or when
    // nothing was written.
    std::string Finish();

private:
    void CloseStartTag();
    void NewLine(std::size_t depth);

    XmlWriterOptions options_;
    std::string out_;
    struct Open {
        std::string name;
        bool hasChildren = false;
        bool hasText = false;
    };
    std::vector<Open> open_;
    bool startTagOpen_ = false;
    bool rootWritten_ = false;
};

}  // namespace platform
