/*
 * Finds an item in a wall's XML tree by variable name and reads or changes it. The calls that take
 * a variable share one route: IdPath reads the id path from the INI section, ParseWallData and
 * TreeOf supply the root, and FindItem walks down to the item. They need Connect first, because
 * the loaded INI file and the section name are the state they share; the XML is parsed anew on
 * each call and not kept. GetGrundlageBreite follows a fixed path instead and works without
 * Connect.
 */
#include "utility/wall_data.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

#include "common/debug_output.h"
#include "common/exception.h"
#include "platform/base/numbers.h"
#include "platform/ini/ini_file.h"
#include "platform/xml/xml_document.h"
#include "utility/delimited_text.h"

namespace fwutil {

namespace {

using platform::XmlDocument;
using platform::XmlElement;

// The text of a wall-data document; a document without an element is "No
// XML", anything else the XML layer refuses keeps the layer's message.
XmlDocument ParseWallData(std::string_view xml) {
    // Text without '<', the empty string included, cannot hold an element and gets the fixed
    // message instead of the parser's own.
    if (xml.find('<') == std::string_view::npos) throw common::Exception("No XML");
    try {
        XmlDocument doc = XmlDocument::Parse(xml, "wall data");
        if (!doc.HasRoot()) throw common::Exception("No XML");
        return doc;
    } catch (const platform::XmlError& e) {
        throw common::Exception(e.what());
    }
}

XmlElement TreeOf(const XmlDocument& doc) {
    const XmlElement root = doc.Root();
    if (root.Name() != "tree") throw common::Exception("Node \"tree\" not found");
    return root;
}

// The first child (document order) whose "id" is exactly id.
std::optional<XmlElement> ChildWithId(const XmlElement& parent, std::string_view id) {
    for (const XmlElement& child : parent.Children()) {
        // An element without an "id" does not match, not even for an empty id, because an absent
        // attribute is unequal to any text. The element's name plays no part.
        if (child.Attribute("id") == id) return child;
    }
    return std::nullopt;
}

// Down the id path, one level per part; a level without a match ends the
// search (a later sibling with the same id is not tried).
std::optional<XmlElement> FindItem(const XmlElement& start, std::string_view idPath) {
    // The walk starts at the given element itself, so the first part of the path is looked for
    // among its children: "3x|*3G" from the tree means its child "3x", then that one's child
    // "*3G".
    std::optional<XmlElement> node = start;
    for (const std::string& part : SplitDelimited(idPath, '|')) {
        node = ChildWithId(*node, part);
        if (!node) return std::nullopt;
    }
    return node;
}

// Indents by two spaces and leaves non-ASCII characters unescaped. Invalid UTF-8 is written as the
// replacement character; with the default handler dump would throw.
std::string JsonText(const nlohmann::ordered_json& object) {
    return object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The two wordings differ by the word "in"; GetVariable is the caller that asks for the one
// without it.
std::string NotFound(std::string_view variable, std::string_view idPath, bool withIn = true) {
    return platform::DelphiFormat(
        withIn ? "%s=%s not found in Walldata" : "%s=%s not found Walldata", {variable, idPath});
}

}  // namespace

// Constructor and destructor are defined here because the header only declares IniFile, and the
// unique_ptr needs the complete type to delete it.
TWallDataVariable::TWallDataVariable() = default;
TWallDataVariable::~TWallDataVariable() = default;

void TWallDataVariable::Connect(const std::filesystem::path& iniFile, std::string_view section) {
    auto& trace = common::TheDebugOutput();
    trace.SendMsg("IniFileName: " + iniFile.string());
    trace.SendMsg("SectionName: " + std::string(section));
    // Loaded into a local first: if this throws, the members still describe the previous
    // connection.
    auto ini = std::make_unique<platform::IniFile>(iniFile);
    iniName_ = iniFile.string();
    section_ = std::string(section);
    ini_ = std::move(ini);
}

void TWallDataVariable::Disconnect() {
    ini_.reset();
    iniName_.clear();
    section_.clear();
}

std::string TWallDataVariable::IdPath(std::string_view variable) const {
    auto& trace = common::TheDebugOutput();
    if (!ini_) throw common::Exception("call WallDataConnect before");
    // A missing entry and an empty one are treated alike, as a variable that was not found.
    const std::string path = ini_->Read(section_, variable).value_or("");
    if (path.empty()) {
        throw common::Exception(
            platform::DelphiFormat("%s not found in %s", {variable, std::string_view(iniName_)}));
    }
    trace.SendMsg("VarToken: " + path);
    return path;
}

std::string TWallDataVariable::SetVariable(std::string_view xml, std::string_view variable,
                                           std::string_view value) const {
    auto& trace = common::TheDebugOutput();
    trace.SendMsg("Variable: " + std::string(variable));
    trace.SendMsg("Value: " + std::string(value));
    // The path is looked up before the XML is parsed, so a missing Connect or an unknown variable
    // is reported even when the XML is bad too.
    const std::string idPath = IdPath(variable);
    XmlDocument doc = ParseWallData(xml);
    std::optional<XmlElement> item = FindItem(TreeOf(doc), idPath);
    if (!item) throw common::Exception(NotFound(variable, idPath));
    try {
        // The item refers into doc, so this change shows up in doc.ToString below.
        item->SetAttribute("text", value);
        // The whole document is written before anything is handed back.
        return doc.ToString();
    } catch (const platform::XmlError& e) {
        throw common::Exception(e.what());
    }
}

std::string TWallDataVariable::GetVariable(std::string_view xml, std::string_view variable) const {
    auto& trace = common::TheDebugOutput();
    trace.SendMsg("Variable: " + std::string(variable));
    const std::string idPath = IdPath(variable);
    const XmlDocument doc = ParseWallData(xml);
    const std::optional<XmlElement> item = FindItem(TreeOf(doc), idPath);
    if (!item) throw common::Exception(NotFound(variable, idPath, false));
    const std::string text = item->Attribute("text").value_or("");
    trace.SendMsg("Value: " + text);
    return text;
}

// The "0" stands in just for a missing item or attribute; a missing Connect, an unknown variable
// or unreadable XML still throws.
std::string TWallDataVariable::GetChecked(std::string_view xml, std::string_view variable) const {
    common::TheDebugOutput().SendMsg("Variable: " + std::string(variable));
    const std::string idPath = IdPath(variable);
    const XmlDocument doc = ParseWallData(xml);
    const std::optional<XmlElement> item = FindItem(TreeOf(doc), idPath);
    if (!item) return "0";
    return item->Attribute("checked").value_or("0");
}

std::string TWallDataVariable::GetUserData(std::string_view xml, std::string_view variable) const {
    common::TheDebugOutput().SendMsg("Variable: " + std::string(variable));
    const std::string idPath = IdPath(variable);
    const XmlDocument doc = ParseWallData(xml);
    const std::optional<XmlElement> item = FindItem(TreeOf(doc), idPath);
    if (!item) throw common::Exception(NotFound(variable, idPath));
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const XmlElement& data : item->Children("userdata")) {
        // A repeated name keeps its first position but takes the last text; a child without a name
        // is stored under the empty key.
        object[data.Attribute("name").value_or("")] = data.Text();
    }
    return JsonText(object);
}

// Takes the checked "item" children of the base in document order and answers from the first that
// has an H node. Both values start from defaults, 2000 for the height and 65 for the width, which
// userdata replaces; they go out as JSON strings, not numbers.
std::string TWallDataVariable::GetGrundlageBreite(std::string_view xml) const {
    common::TheDebugOutput().SendMsg("VarToken: ");
    const XmlDocument doc = ParseWallData(xml);
    const std::optional<XmlElement> base = FindItem(TreeOf(doc), "3x|*3G");
    if (base) {
        for (const XmlElement& item : base->Children()) {
            if (item.Name() != "item" || item.Attribute("checked") != "1") continue;
            std::string height = "2000";
            for (const XmlElement& data : item.Children("userdata")) {
                if (data.Attribute("name") == "height") height = data.Text();
            }
            const std::string id = item.Attribute("id").value_or("");
            // What follows the first three characters of the id links an item to its nodes:
            // "*3G12" gives the suffix "12", so the H node is "3G12H" and the choices sit below
            // "*3G12HP". An id of three characters or fewer gives an empty suffix and "3GH".
            const std::string suffix = id.size() > 3 ? id.substr(3) : std::string();
            const std::optional<XmlElement> h = ChildWithId(item, "3G" + suffix + "H");
            if (!h) continue;
            std::string width = "65";
            for (const XmlElement& data : h->Children("userdata")) {
                if (data.Attribute("name") == "width") width = data.Text();
            }
            // A checked choice overrides the width read from the H node. Its userdata names are
            // not looked at, so the last text among its children wins.
            if (const auto hp = ChildWithId(*h, "*3G" + suffix + "HP")) {
                for (const XmlElement& choice : hp->Children("item")) {
                    if (choice.Attribute("checked") != "1") continue;
                    for (const XmlElement& data : choice.Children("userdata")) width = data.Text();
                }
            }
            nlohmann::ordered_json object = {{"width", width}, {"height", height}};
            return JsonText(object);
        }
    }
    // Reached when the base is missing or no checked item has its H node. With both arguments
    // empty the message reads "= not found in Walldata".
    throw common::Exception(NotFound("", ""));
}

TWallDataVariable& TheWallData() {
    // Built on the first call and not connected at that point, so lookups by variable throw until
    // Connect has run.
    static TWallDataVariable instance;
    return instance;
}

}  // namespace fwutil
