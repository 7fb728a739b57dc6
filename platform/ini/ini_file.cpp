/*
 * Holds an INI file as a list of its lines, each kept as text and sorted once into header, entry
 * or other, so that comments and unknown lines survive a rewrite. Parse builds the list from
 * bytes, and every lookup goes through FindSection, which yields the index range the other methods
 * search or change. Values are not stored apart: Read cuts them from the line's text, and the
 * typed readers convert that string or fall back to the default. Writes change only the list in
 * memory; Save turns it back into text and replaces the file. The profile functions at the end do
 * the whole round for a single call.
 */
#include "platform/ini/ini_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/base/files.h"
#include "platform/base/text.h"

namespace platform {

namespace {

// The blanks the profile functions trim around names and values (ASCII
// control Z included: old editors left it at the end of files).
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A';
}

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Section and key names compare without regard to ASCII and Latin-1 case.
std::string Fold(std::string_view name) { return platform::FoldCaseLatin1(name); }

bool SameName(std::string_view a, std::string_view b) {
    return Fold(a) == Fold(b);
}

// The value part of an entry line as the profile functions return it:
// blanks trimmed, then one pair of matching surrounding quotes removed.
std::string ValueOf(std::string_view line) {
    // The first '=' ends the key, so "a=b=c" has the value "b=c". Callers pass entry lines only,
    // which hold a '='.
    std::string_view v = Trim(line.substr(line.find('=') + 1));
    // The length test keeps a lone quote from pairing with itself. Blanks inside the quotes stay,
    // since trimming came before: the line Key=" x " yields x with a blank on each side.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v.remove_prefix(1);
        v.remove_suffix(1);
    }
    return std::string(v);
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Expects a trimmed name, so that one made of blanks arrives here empty and is refused.
void CheckSection(std::string_view section) {
    if (section.empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos)
        throw IniError("invalid INI section name '" + std::string(section) + "'");
}

// Expects a trimmed key. MakeLine would take a line starting with '[' or ';' for something other
// than an entry, and a '=' in the key would end it early, so the written entry could not be found
// again.
void CheckKey(std::string_view key) {
    if (key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';')
        throw IniError("invalid INI key name '" + std::string(key) + "'");
}

// Delphi's integer reading: the whole text is an optionally signed decimal
// or a hex number written "$1F" or "0x1F" (hex up to 32 bits, taken as the
// bit pattern).
std::optional<int32_t> ParseDelphiInt(std::string_view s) {
    bool negative = false;
    // The sign comes before the hex prefix, so "-$10" gives -16.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.starts_with('$')) {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // Reached by an empty value and also by a bare "-" or "$", whose only character was consumed
    // above.
    if (s.empty()) return std::nullopt;
    uint64_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n, base);
    // Both tests are needed: from_chars stops quietly at the first foreign character, so "12abc"
    // succeeds with 12 and is refused only because text remains. A second sign, as in "--5", fails
    // because n is unsigned.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    if (base == 16) {
        if (n > 0xFFFFFFFFull) return std::nullopt;
        // The 32 bits are reinterpreted, so "$FFFFFFFF" gives -1.
        const auto bits = static_cast<int32_t>(static_cast<uint32_t>(n));
        // Negating in unsigned arithmetic avoids signed overflow for $80000000, which maps to
        // itself.
        return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
    }
    if (negative) {
        // The negative side reaches one further than the positive. The negation below runs in 64
        // bits because 2147483648 has no positive int32_t form.
        if (n > 2147483648ull) return std::nullopt;
        return static_cast<int32_t>(-static_cast<int64_t>(n));
    }
    if (n > 2147483647ull) return std::nullopt;
    return static_cast<int32_t>(n);
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code ec;
    const auto status = std::filesystem::status(path_, ec);
    // A missing file leaves the members at their defaults: no lines, LF ends, no byte order mark,
    // a final line end.
    if (status.type() == std::filesystem::file_type::not_found) return;
    auto bytes =
        status.type() == std::filesystem::file_type::regular ? ReadFile(path_) : std::nullopt;
    // Reached when reading fails and also when the path names something other than a regular file,
    // such as a directory.
    if (!bytes) throw IniError("cannot read INI file " + path_.string());
    Parse(*bytes);
}

// Touches no file; the path is only remembered for Save.
IniFile IniFile::FromText(std::string_view bytes, std::filesystem::path path) {
    IniFile ini;
    ini.path_ = std::move(path);
    ini.Parse(bytes);
    return ini;
}

// Sorts one line by its first non-blank character. A line that starts with '[' but has no ']' is
// neither header nor entry, even if it holds a '='; like a comment, it is just carried along.
IniFile::Line IniFile::MakeLine(std::string text) {
    Line line;
    const std::string_view t = Trim(text);
    if (t.starts_with('[')) {
        // The last ']' closes the name and whatever follows it is ignored: in "[ Main ] x" close
        // is 7, the six characters from index 1 are cut out, and trimming leaves "Main".
        const size_t close = t.rfind(']');
        if (close != std::string_view::npos) {
            line.header = true;
            line.section = std::string(Trim(t.substr(1, close - 1)));
        }
    } else if (!t.starts_with(';')) {
        const size_t eq = t.find('=');
        // A line such as "=x" has no name to look up and stays plain text.
        if (eq != std::string_view::npos && !Trim(t.substr(0, eq)).empty()) {
            line.entry = true;
            line.key = std::string(Trim(t.substr(0, eq)));
        }
    }
    // Moved last because t is a view into text and would dangle after the move.
    line.text = std::move(text);
    return line;
}

void IniFile::Parse(std::string_view bytes) {
    // Read from the raw bytes before decoding, so that ToText can put the mark back.
    bom_ = bytes.starts_with("\xEF\xBB\xBF");
    const std::string text = DecodeText(bytes);
    std::string_view rest = text;
    lines_.clear();
    crlf_ = false;
    // Remembers whether the last line was terminated, so that saving does not add or drop a line
    // end there. Empty text counts as terminated, which gives lines added later a final line end.
    final_newline_ = rest.empty() || rest.back() == '\n';
    bool first = true;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        std::string_view raw = rest.substr(0, nl);
        // Without a further '\n' the remainder is the last line. A '\n' at the very end leaves
        // rest empty, so "a\n" gives one line and not a second empty one.
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
            // The first line decides for the whole file; ToText writes a single kind of line end,
            // so a mixed file becomes uniform when saved.
            if (first) crlf_ = true;
        }
        first = false;
        lines_.push_back(MakeLine(std::string(raw)));
    }
}

// Finds the first section of that name only; a later section with the same name is not reached by
// reads, writes or DeleteKey. Lines ahead of the first header belong to no section.
std::optional<std::pair<size_t, size_t>> IniFile::FindSection(std::string_view section) const {
    const std::string want = Fold(Trim(section));
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!lines_[i].header || Fold(lines_[i].section) != want) continue;
        size_t end = i + 1;
        while (end < lines_.size() && !lines_[end].header) ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

// With duplicate keys the first entry wins. The index holds only until lines are inserted or
// erased.
std::optional<size_t> IniFile::FindEntry(std::string_view section, std::string_view key) const {
    const auto range = FindSection(section);
    if (!range) return std::nullopt;
    const std::string want = Fold(Trim(key));
    for (size_t i = range->first + 1; i < range->second; ++i)
        if (lines_[i].entry && Fold(lines_[i].key) == want) return i;
    return std::nullopt;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
    const auto at = FindEntry(section, key);
    if (!at) return std::nullopt;
    return ValueOf(lines_[*at].text);
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindEntry(section, key).has_value();
}

bool IniFile::SectionExists(std::string_view section) const {
    return FindSection(section).has_value();
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view default_value) const {
    auto v = Read(section, key);
    return v ? *v : std::string(default_value);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t default_value) const {
    const auto v = Read(section, key);
    if (!v) return default_value;
    // The value must be a number from end to end: a blank kept inside quotes is enough to give the
    // default.
    return ParseDelphiInt(*v).value_or(default_value);
}

double IniFile::ReadFloat(std::string_view section, std::string_view key,
                          double default_value) const {
    const auto v = Read(section, key);
    if (!v) return default_value;
    // Trimmed again because unquoting can expose blanks that stood inside the quotes.
    std::string_view s = Trim(*v);
    // from_chars accepts a leading '-' but not a '+'.
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return default_value;
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // from_chars also reads "inf" and "nan"; the isfinite test turns these into the default.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return default_value;
    return d;
}

// Any nonzero integer counts as true, so "2" is true, while a word such as "yes" is no integer and
// gives the default.
bool IniFile::ReadBool(std::string_view section, std::string_view key, bool default_value) const {
    return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (!line.header) continue;
        const bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return SameName(n, line.section);
        });
        if (!seen) names.push_back(line.section);
    }
    return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
    std::vector<std::string> names;
    const auto range = FindSection(section);
    if (!range) return names;
    for (size_t i = range->first + 1; i < range->second; ++i) {
        const Line& line = lines_[i];
        if (!line.entry) continue;
        const bool seen = std::any_of(names.begin(), names.end(),
                                      [&](const std::string& n) { return SameName(n, line.key); });
        if (!seen) names.push_back(line.key);
    }
    return names;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Trimming precedes the checks because they look at the first character. All checks run before
    // the first change, so a throw leaves the lines untouched.
    section = Trim(section);
    key = Trim(key);
    CheckSection(section);
    CheckKey(key);
    if (HasLineBreak(value))
        throw IniError("INI value of '" + std::string(key) + "' holds a line break");

    if (const auto at = FindEntry(section, key)) {
        // The line is rebuilt, so indentation and blanks around '=' go. The value is stored as
        // given, and Read will trim and unquote it; a caller who needs outer blanks kept passes
        // the value in quotes.
        lines_[*at] = MakeLine(lines_[*at].key + "=" + std::string(value));
        return;
    }
    const std::string text = std::string(key) + "=" + std::string(value);
    if (const auto range = FindSection(section)) {
        // After the last non-blank line of the section, so that the blank
        // line separating it from the next section stays where it is.
        size_t pos = range->second;
        while (pos > range->first + 1 && Trim(lines_[pos - 1].text).empty()) --pos;
        // With the header at 3, an entry at 4, a blank line at 5 and the next header at 6, pos
        // moves from 6 to 5 and the new entry lands right below the old one. The lower bound keeps
        // it under the header even if the section holds only blank lines.
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(pos), MakeLine(text));
        return;
    }
    // Sets the new section off with one blank line, unless the file is empty or already ends in
    // one.
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(MakeLine(""));
    lines_.push_back(MakeLine("[" + std::string(section) + "]"));
    lines_.push_back(MakeLine(text));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    char buf[64];
    // The shortest form of a double takes at most 24 characters, so the buffer is large enough and
    // ec needs no test.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    WriteString(section, key, std::string_view(buf, static_cast<size_t>(end - buf)));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    const auto range = FindSection(section);
    if (!range) return false;
    const std::string want = Fold(Trim(key));
    const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(range->first + 1);
    const auto last = lines_.begin() + static_cast<std::ptrdiff_t>(range->second);
    // remove_if moves the kept lines forward in their order, comments included, and leaves the
    // tail from kept to last to be erased. The range starts below the header, which therefore
    // stays even when the section loses its last entry.
    const auto kept = std::remove_if(
        first, last, [&](const Line& line) { return line.entry && Fold(line.key) == want; });
    if (kept == last) return false;
    lines_.erase(kept, last);
    return true;
}

bool IniFile::EraseSection(std::string_view section) {
    bool erased = false;
    // Searches afresh each round, since erasing shifts the indices. Each round removes one
    // matching header, so the loop ends.
    while (const auto range = FindSection(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->first),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range->second));
        erased = true;
    }
    return erased;
}

std::string IniFile::ToText() const {
    const std::string_view eol = crlf_ ? "\r\n" : "\n";
    std::string out = bom_ ? "\xEF\xBB\xBF" : "";
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].text;
        // Between lines the line end is always written, so an entry added to a file without a
        // final line end does not run into the old last line.
        if (i + 1 < lines_.size() || final_newline_) out += eol;
    }
    return out;
}

void IniFile::Save() const {
    if (path_.empty()) throw IniError("INI file has no path to save to");
    // A file that exists keeps its permissions; a new one is readable by all
    // like any other data file of the install tree.
    std::error_code ec;
    // For a path that does not exist the permissions come back as unknown, which selects the
    // default mode below.
    auto mode = std::filesystem::status(path_, ec).permissions();
    if (ec || mode == std::filesystem::perms::unknown)
        mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
               std::filesystem::perms::group_read | std::filesystem::perms::others_read;
    try {
        WriteFileAtomic(path_, ToText(), mode);
    } catch (const IoError& e) {
        // Rethrown as IniError so that callers have one type to catch.
        throw IniError(e.what());
    }
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value,
                                    const std::filesystem::path& file) {
    return IniFile(file).ReadString(section, key, default_value);
}

// Looser than ReadInteger: trailing text is ignored and large numbers wrap instead of giving the
// default.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         const std::filesystem::path& file) {
    const auto v = IniFile(file).Read(section, key);
    // Only a missing or empty value gives the default; text without leading digits runs through
    // the loop below and gives 0.
    if (!v || v->empty()) return default_value;
    std::string_view s = Trim(*v);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    unsigned base = 10;
    // A bare "0x" stays decimal and gives 0, as the loop stops at the 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // Digits up to the first other character, wrapping like the 32-bit
    // arithmetic of the Windows function.
    uint32_t n = 0;
    for (const char c : s) {
        unsigned d = 0;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            d = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else {
            break;
        }
        if (d >= base) break;
        // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1. In hex, "0x1F"
        // goes 1, then 1 * 16 + 15 = 31.
        n = n * base + d;
    }
    return static_cast<int>(negative ? 0u - n : n);
}

// Each call reads and rewrites the whole file; for several entries, one IniFile with several
// writes and a single Save does it in one pass.
void WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file) {
    IniFile ini(file);
    ini.WriteString(section, key, value);
    ini.Save();
}

}  // namespace platform
