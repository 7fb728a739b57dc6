// INI files as the Windows profile functions read and write them: sections
// and keys compared without regard to case, values trimmed and unquoted,
// comments and unknown lines kept when the file is written back.  Rules in
// detail: docs/stores.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A file that cannot be read or saved, or a name or value that cannot be
// written without breaking the file's syntax (a line break, a key holding
// '=', a section name holding ']').
class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    // An empty file that Save() creates at path.
    IniFile() = default;
    // Reads path; a missing file gives an empty one (Save creates it).
    // Throws IniError when the file exists but cannot be read.
    explicit IniFile(std::filesystem::path path);
    // Parses text (UTF-8, or Windows-1252 when not valid UTF-8).
    static IniFile FromText(std::string_view bytes, std::filesystem::path path = {});

    const std::filesystem::path& Path() const { return path_; }

    // The value, or nullopt when the section or key is missing (an entry
    // "Key=" gives an empty text, not nullopt).
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    bool SectionExists(std::string_view section) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view default_value) const;
    // The whole value must be a decimal integer (or hex with "$" or "0x");
    // otherwise, or when out of the 32-bit range, the default.
    int32_t ReadInteger(std::string_view section, std::string_view key,
                        int32_t default_value) const;
    // A number with '.' as decimal point whatever the locale; the default
    // when missing, empty or not a number.
    double ReadFloat(std::string_view section, std::string_view key, double default_value) const;
    // ReadInteger(..., default ? 1 : 0) != 0.
    bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

    // Section names in file order, each once (the first spelling).
    std::vector<std::string> Sections() const;
    // Key names of the section in file order, each once; empty when missing.
    std::vector<std::string> Keys(std::string_view section) const;

    // Replaces the first entry of the key in place (its line becomes
    // "Key=value", the key keeping its stored spelling) or adds the entry at
    // the end of the section, creating the section at the end of the file.
    // Throws IniError for names or values that would break the file.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    // Shortest text that reads back to the same double, '.' as point.
    void WriteFloat(std::string_view section, std::string_view key, double value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // Removes every entry of the key in the section; false when none.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines; false when none.
    bool EraseSection(std::string_view section);

    // The file's text as Save() writes it (UTF-8, the line ends it was read
    // with, LF for a new file).
    std::string ToText() const;
    // Writes ToText() to Path() atomically.  Throws IniError.
    void Save() const;

private:
    struct Line {
        std::string text;     // the line as read, without its line end
        std::string section;  // for a header: its name; else empty
        std::string key;      // for an entry: its trimmed name; else empty
        bool header = false;
        bool entry = false;
    };
    std::vector<Line> lines_;
    std::filesystem::path path_;
    bool crlf_ = false;
    bool bom_ = false;
    bool final_newline_ = true;

    // Index range [first, last) of the first section of that name, the
    // header included; nullopt when missing.
    std::optional<std::pair<size_t, size_t>> FindSection(std::string_view section) const;
    std::optional<size_t> FindEntry(std::string_view section, std::string_view key) const;
    void Parse(std::string_view text);
    static Line MakeLine(std::string text);
};

// The Windows profile functions over a file path: the value (trimmed and
// unquoted), or the default when the file, section or key is missing.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value,
                                    const std::filesystem::path& file);
// The value read as an integer the way the Windows function reads it:
// leading blanks, an optional sign, "0x" hex, then digits up to the first
// other character ("12abc" gives 12, "abc" gives 0); an empty or missing
// value gives the default.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         const std::filesystem::path& file);
// Read-modify-save of one entry.  Throws IniError.
void WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file);

}  // namespace platform
