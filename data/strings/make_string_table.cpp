// Turns the string table source (number, English default, German text; one
// entry per line, tab-separated) into a C++ source defining
// g_StringTableEntries sorted by number.  Fails with a message naming the
// line for a malformed line, a repeated number or text that is not UTF-8.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::uint32_t number;
    std::string english;
    std::string german;
};

bool Unescape(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (++i == in.size()) return false;
        switch (in[i]) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return false;
        }
    }
    return true;
}

bool IsUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// A C++ string literal; bytes outside printable ASCII as three-digit octal
// escapes, which never swallow a following character.
std::string Literal(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += ch;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_string_table <table.tsv> <output.cpp>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot open\n";
        return 1;
    }
    std::vector<Entry> entries;
    std::string line;
    int lineNo = 0;
    auto fail = [&](const char* what) {
        std::cerr << argv[1] << ":" << lineNo << ": " << what << "\n";
        return 1;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (fields.size() != 3) return fail("expected three tab-separated fields");
        const std::string& num = fields[0];
        if (num.empty() || num.size() > 10 ||
            !std::all_of(num.begin(), num.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail("the number must be decimal digits");
        const unsigned long long n = std::stoull(num);
        if (n >= 0xFFFFFFFFull) return fail("number out of range");
        Entry e{static_cast<std::uint32_t>(n), {}, {}};
        if (!Unescape(fields[1], e.english) || !Unescape(fields[2], e.german))
            return fail("unknown escape (only \\n \\r \\t \\\\)");
        if (!IsUtf8(e.english) || !IsUtf8(e.german)) return fail("text is not UTF-8");
        entries.push_back(std::move(e));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.number < b.number; });
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].number == entries[i - 1].number) {
            std::cerr << argv[1] << ": number " << entries[i].number << " appears twice\n";
            return 1;
        }
    }
    std::ostringstream out;
    out << "// Generated from "
        << "the string table source by make_string_table; do not edit.\n"
        << "#include \"app/doc/string_table.h\"\n\n"
        << "const StringTableEntry g_StringTableEntries[] = {\n";
    for (const auto& e : entries) {
        out << "    {" << e.number << "u, " << Literal(e.english) << ", " << Literal(e.german)
            << "},\n";
    }
    if (entries.empty()) out << "    {0u, \"\", \"\"},\n";
    out << "};\n\nconst std::size_t g_StringTableSize = " << entries.size() << ";\n";
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
