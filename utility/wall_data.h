// Wall-data variables: the host keeps a wall's options as an XML tree of
// checkable items ("tree" with nested elements that carry an "id") and names
// them by variable; an INI section maps each variable to the path of item
// ids that leads to its item ("3x|*3G|W1").  The XML arrives as text with
// every call and is only ever changed in the text handed back; the INI file
// is loaded once by Connect and never written.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class IniFile;
}

namespace fwutil {

class TWallDataVariable {
public:
    TWallDataVariable();
    ~TWallDataVariable();

    // Loads the INI file (a missing file reads as empty) and keeps the
    // section name for the lookups.
    void Connect(const std::filesystem::path& iniFile, std::string_view section);
    void Disconnect();

    // The whole document with the item's "text" set to value.
    std::string SetVariable(std::string_view xml, std::string_view variable,
                            std::string_view value) const;
    // The item's "text" ("" when it has none).
    std::string GetVariable(std::string_view xml, std::string_view variable) const;
    // The item's "checked", "0" when it has none or the path leads nowhere.
    std::string GetChecked(std::string_view xml, std::string_view variable) const;
    // A JSON object of the item's "userdata" children (name -> text).
    std::string GetUserData(std::string_view xml, std::string_view variable) const;
    // {"width": ..., "height": ...} from the first checked item below 3x|*3G
    // that has its H node.
    std::string GetGrundlageBreite(std::string_view xml) const;

private:
    std::string IdPath(std::string_view variable) const;

    std::string iniName_;
    std::string section_;
    std::unique_ptr<platform::IniFile> ini_;
};

// The library's one instance (kept from WallDataConnect to unload).
TWallDataVariable& TheWallData();

}  // namespace fwutil
