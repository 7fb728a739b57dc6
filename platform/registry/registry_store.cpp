/*
 * Keeps one hive as a tree of keys in memory and turns it into line-based text and back. Parse
 * walks to or creates the key that a header names and appends the value lines below it; Serialize
 * writes the tree depth first in the same form. Lookups compare folded names, by binary search
 * among the sorted subkeys and by linear scan among the values. The pointers and references handed
 * out point into vectors, so adding or removing a neighbour can invalidate them.
 */
#include "platform/registry/registry_store.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/base/text.h"

namespace platform::registry_detail {

namespace {

constexpr std::string_view kHeaderLine = "; corvane registry store, format 1";
constexpr std::string_view kStringTag = "sz:";
constexpr std::string_view kDwordTag = "dword:";

// Bytes that would break the line structure are written as %XX.  Names also
// escape the characters that open a header or a comment or end a name, and
// key parts the brackets of a header.
bool NeedsEscape(unsigned char c, bool is_name) {
    // The percent sign must itself be escaped, or the stored text "%41" would be read back as "A".
    // Bytes from 0x80 up pass through unchanged.
    if (c < 0x20 || c == 0x7F || c == '%') return true;
    if (!is_name) return false;
    return c == '=' || c == '[' || c == ']' || c == ';' || c == '#' || c == '\\';
}

std::string Escape(std::string_view s, bool is_name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (NeedsEscape(c, is_name)) {
            // A line feed, 0x0A, becomes "%0A": the high half indexes '0', the low half 'A'.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must be present. For "%4" at the end of the input, i + 2 equals the size, so
        // it is refused instead of read past the end.
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = HexDigit(s[i + 1]);
        const int lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// True for keys that sort before the folded name, which is the split partition_point searches for.
// The lambda holds only a view, so the caller's folded string must outlive the search.
auto ByFold(std::string_view folded) {
    return [folded](const RegKey& k) { return FoldName(k.name) < folded; };
}

void WriteKey(const RegKey& key, const std::string& path, std::string& out) {
    // A key needs its own header when it holds values or is a leaf; the
    // parents of a written key come back implicitly.
    if (!key.values.empty() || key.subkeys.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        // Values go out before the subkeys because a value line belongs to the nearest header
        // above it.
        for (const RegValue& v : key.values) {
            out += Escape(v.name, true);
            out += '=';
            if (v.kind == ValueKind::String) {
                out += kStringTag;
                out += Escape(v.text, false);
            } else {
                out += kDwordTag;
                out += std::to_string(v.number);
            }
            out += '\n';
        }
    }
    for (const RegKey& sub : key.subkeys) {
        // Escaping each part before joining turns a backslash inside a name into %5C, so it is not
        // taken for a separator. Directly under the root no backslash is added, as Parse refuses a
        // header that starts with one.
        const std::string part = Escape(sub.name, true);
        WriteKey(sub, path.empty() ? part : path + '\\' + part, out);
    }
}

// Never returns, so Parse can dereference an optional right after the check that calls this.
[[noreturn]] void Fail(std::string_view origin, size_t line_no, std::string_view why) {
    throw RegistryError("malformed registry store " + std::string(origin) + " line " +
                        std::to_string(line_no) + ": " + std::string(why));
}

}  // namespace

std::string FoldName(std::string_view name) { return FoldCaseLatin1(name); }

const RegKey* RegKey::Child(std::string_view part) const {
    const std::string folded = FoldName(part);
    auto it = std::partition_point(subkeys.begin(), subkeys.end(), ByFold(folded));
    if (it != subkeys.end() && FoldName(it->name) == folded) return &*it;
    return nullptr;
}

RegKey& RegKey::ChildOrCreate(std::string_view part) {
    const std::string folded = FoldName(part);
    auto it = std::partition_point(subkeys.begin(), subkeys.end(), ByFold(folded));
    if (it != subkeys.end() && FoldName(it->name) == folded) return *it;
    RegKey fresh;
    fresh.name = std::string(part);
    // Inserting at the partition point keeps the subkeys sorted, which every binary search here
    // relies on. It may also move the sibling keys in memory.
    return *subkeys.insert(it, std::move(fresh));
}

bool RegKey::RemoveChild(std::string_view part) {
    const std::string folded = FoldName(part);
    auto it = std::partition_point(subkeys.begin(), subkeys.end(), ByFold(folded));
    if (it == subkeys.end() || FoldName(it->name) != folded) return false;
    subkeys.erase(it);
    return true;
}

const RegValue* RegKey::Find(std::string_view value_name) const {
    const std::string folded = FoldName(value_name);
    for (const RegValue& v : values)
        if (FoldName(v.name) == folded) return &v;
    return nullptr;
}

RegValue* RegKey::Find(std::string_view value_name) {
    // as_const selects the const overload; without it this function would call itself forever. The
    // cast only gives back the write access this object already had.
    return const_cast<RegValue*>(std::as_const(*this).Find(value_name));
}

// A new value starts as empty text, so the caller has to set the kind and the matching field.
RegValue& RegKey::FindOrCreate(std::string_view value_name) {
    if (RegValue* found = Find(value_name)) return *found;
    RegValue fresh;
    fresh.name = std::string(value_name);
    values.push_back(std::move(fresh));
    return values.back();
}

bool RegKey::RemoveValue(std::string_view value_name) {
    const std::string folded = FoldName(value_name);
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const RegValue& v) { return FoldName(v.name) == folded; });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path) {
    if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('\\', start);
        // For the last part end is npos, and substr cuts the oversized length off at the end of
        // the path.
        const std::string_view part = path.substr(start, end - start);
        if (part.empty()) return std::nullopt;
        parts.emplace_back(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

const RegKey* Walk(const RegKey& root, const std::vector<std::string>& parts) {
    const RegKey* key = &root;
    for (const std::string& part : parts) {
        key = key->Child(part);
        if (!key) return nullptr;
    }
    return key;
}

RegKey* Walk(RegKey& root, const std::vector<std::string>& parts) {
    return const_cast<RegKey*>(Walk(std::as_const(root), parts));
}

RegKey& WalkOrCreate(RegKey& root, const std::vector<std::string>& parts) {
    RegKey* key = &root;
    // Each step inserts only below the key already reached, so that key does not move during the
    // walk. With no parts the root itself is returned.
    for (const std::string& part : parts) key = &key->ChildOrCreate(part);
    return *key;
}

// An empty hive still yields the header line and "[]", since a root without subkeys counts as a
// leaf. Parse skips the header line as a comment.
std::string Serialize(const RegKey& root) {
    std::string out(kHeaderLine);
    out += '\n';
    WriteKey(root, "", out);
    return out;
}

RegKey Parse(std::string_view text, std::string_view origin) {
    RegKey root;
    // Points into the tree and may go stale when a later header inserts keys, so it is set anew at
    // each header.
    RegKey* current = nullptr;
    size_t line_no = 0;
    while (!text.empty()) {
        ++line_no;
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // Line ends written by an editor on Windows; a real CR in data is
        // always escaped, so dropping one here loses nothing.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;

        if (line.front() == '[') {
            if (line.back() != ']') Fail(origin, line_no, "key header without ']'");
            const std::string_view inner = line.substr(1, line.size() - 2);
            std::vector<std::string> parts;
            if (!inner.empty()) {
                // The split comes before unescaping, so "A%5CB" stays one part named "A\B".
                auto raw = SplitKeyPath(inner);
                // SplitKeyPath forgives an outer backslash, but a header in the file may not have
                // one, hence the extra tests.
                if (!raw || inner.front() == '\\' || inner.back() == '\\')
                    Fail(origin, line_no, "empty key name in header");
                for (const std::string& p : *raw) {
                    auto part = Unescape(p);
                    if (!part) Fail(origin, line_no, "bad %-escape in key name");
                    parts.push_back(std::move(*part));
                }
            }
            // A header that appears again reopens the same key, and its values join the earlier
            // ones.
            current = &WalkOrCreate(root, parts);
            continue;
        }

        if (!current) Fail(origin, line_no, "value before the first key header");
        // The first '=' ends the name because names escape theirs, while text may hold it raw:
        // "a%3Db=sz:x=y" gives the name "a=b" and the text "x=y".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) Fail(origin, line_no, "value line without '='");
        auto name = Unescape(line.substr(0, eq));
        if (!name) Fail(origin, line_no, "bad %-escape in value name");
        // The comparison ignores case, so "Size" and "size" clash. This check is what lets the
        // value be appended below without another lookup.
        if (current->Find(*name)) Fail(origin, line_no, "value '" + *name + "' appears twice");
        const std::string_view data = line.substr(eq + 1);
        RegValue value;
        value.name = std::move(*name);
        if (data.starts_with(kStringTag)) {
            auto t = Unescape(data.substr(kStringTag.size()));
            if (!t) Fail(origin, line_no, "bad %-escape in text value");
            value.kind = ValueKind::String;
            value.text = std::move(*t);
        } else if (data.starts_with(kDwordTag)) {
            const std::string_view digits = data.substr(kDwordTag.size());
            uint32_t n = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            // from_chars stops at the first non-digit and reports overflow in ec, so "12x" fails
            // on end and 4294967296 on ec.
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
                Fail(origin, line_no, "number value is not a 32-bit unsigned decimal");
            value.kind = ValueKind::Dword;
            value.number = n;
        } else {
            Fail(origin, line_no, "value kind is neither sz: nor dword:");
        }
        current->values.push_back(std::move(value));
    }
    return root;
}

}  // namespace platform::registry_detail
