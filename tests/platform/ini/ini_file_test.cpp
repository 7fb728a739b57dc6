/*
 * Feeds small INI texts to IniFile and compares what comes back, value by value or byte by byte.
 * The first group of tests parses strings held in memory and only queries them. The IniFileOnDisk
 * group puts raw bytes into a folder of its own, opens them by path, edits the object and then
 * looks at ToText or, after Save, at the bytes on disk. The free profile functions take a path on
 * every call and need no object and no Save. Tables of cases drive the lookups, and defaults are
 * mostly chosen so that a fallback cannot pass for a stored value.
 */
#include "platform/ini/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/base/files.h"

namespace {

using platform::IniError;
using platform::IniFile;

namespace fs = std::filesystem;

// Each line is here for one rule, and the expected lists below depend on the order of the lines,
// so a new line usually means a new case or a longer Keys list. A hex escape in C++ swallows every
// hex digit that follows it: "\xA4hrung" works because h is not one, but a letter from a to f
// there would need a split literal.
const char* const kLifts =
    "; lifts known to the program\n"
    "Orphan=before any section\n"
    "[Lifts]\n"
    "Count = 3\n"
    "  Name1  =  \"  Alpha  \"  \n"
    "Name2='Beta'\n"
    "Name3=\"unbalanced\n"
    "Name4=\"mixed'\n"
    "Name5=\"\n"
    "Empty=\n"
    "Quoted=\"\"\n"
    "Eq=a=b\n"
    "count=99\n"
    "NoEquals line\n"
    ";Commented=1\n"
    "=no key\n"
    "[ Spaced Section ]\n"
    "Key=v\t\n"
    "[lifts]\n"
    "Extra=hidden\n"
    "[W\xC3\xA4hrung]\n"
    "\xC3\x96re=1\n";

TEST(IniFileRead, LookupsFollowTheProfileFunctions) {
    const IniFile ini = IniFile::FromText(kLifts);
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // Trace of Name1: the line is cut at its first '=', blanks around both halves go, which leaves
    // "  Alpha  " in quotes, and then one matching pair of quotes goes. The blanks inside the
    // quotes survive because trimming comes first. Name5 is a single quote character, which must
    // not count as both ends of a pair.
    const Case cases[] = {
        {"Lifts", "Count", "3"},             // blanks around key and value trimmed
        {"LIFTS", "count", "3"},             // case-insensitive; first duplicate wins
        {" Lifts ", " Count ", "3"},         // the names asked for are trimmed too
        {"Lifts", "Name1", "  Alpha  "},     // quotes stripped after trimming
        {"Lifts", "Name2", "Beta"},          // single quotes as well
        {"Lifts", "Name3", "\"unbalanced"},  // no pair, no stripping
        {"Lifts", "Name4", "\"mixed'"},
        {"Lifts", "Name5", "\""},
        {"Lifts", "Empty", ""},  // present but empty
        {"Lifts", "Quoted", ""},
        {"Lifts", "Eq", "a=b"},  // everything after the first '='
        {"Lifts", "Missing", std::nullopt},
        {"Lifts", "NoEquals line", std::nullopt},
        {"Lifts", ";Commented", std::nullopt},
        {"Lifts", "Extra", std::nullopt},  // in a second section of the same name
        {"Spaced Section", "Key", "v"},
        {"w\xC3\x84hrung", "\xC3\xB6re", "1"},  // Latin-1 letters fold too
        {"", "Orphan", std::nullopt},
        {"Nowhere", "Count", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.Read(c.section, c.key), c.value) << c.section << "/" << c.key;
        EXPECT_EQ(ini.ValueExists(c.section, c.key), c.value.has_value()) << c.key;
        // No value in the text is "<dflt>", so a key that is present but empty gives "" here and a
        // missing one gives the default; the two cannot be confused.
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<dflt>"), c.value.value_or("<dflt>"));
    }
    // The later [lifts] adds no second entry, and the first spelling is the one reported. Spaced
    // Section comes back without the blanks inside its brackets.
    EXPECT_EQ(ini.Sections(),
              (std::vector<std::string>{"Lifts", "Spaced Section", "W\xC3\xA4hrung"}));
    // The second count is left out as a duplicate. The line without '=', the commented line and
    // the line with an empty key give no name, and Extra stays hidden in the later section.
    EXPECT_EQ(ini.Keys("lifts"),
              (std::vector<std::string>{"Count", "Name1", "Name2", "Name3", "Name4", "Name5",
                                        "Empty", "Quoted", "Eq"}));
    EXPECT_TRUE(ini.Keys("Nowhere").empty());
    EXPECT_TRUE(ini.SectionExists("SPACED SECTION"));
}

TEST(IniFileRead, EncodingsAndLineEnds) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The last case is not valid UTF-8: the byte E4 would have to be followed by continuation
    // bytes but meets an h, so the text has to be taken as Windows-1252, where E4 is ä and 80 is
    // the euro sign. The BOM case also ends without a line break, which covers an unterminated
    // last line.
    const Case cases[] = {
        {"utf-8 lf", "[W\xC3\xA4hrung]\nSymbol=\xE2\x82\xAC\n"},
        {"utf-8 crlf", "[W\xC3\xA4hrung]\r\nSymbol=\xE2\x82\xAC\r\n"},
        {"utf-8 bom", "\xEF\xBB\xBF[W\xC3\xA4hrung]\nSymbol=\xE2\x82\xAC"},
        {"windows-1252 crlf", "[W\xE4hrung]\r\nSymbol=\x80\r\n"},
    };
    for (const Case& c : cases) {
        const IniFile ini = IniFile::FromText(c.bytes);
        // A carriage return left on the line would show up here as an extra byte in the value, and
        // a BOM left before the bracket would hide the section.
        EXPECT_EQ(ini.Read("W\xC3\xA4hrung", "Symbol"), "\xE2\x82\xAC") << c.name;
        EXPECT_EQ(ini.Keys("w\xC3\xA4hrung"), std::vector<std::string>{"Symbol"}) << c.name;
    }
}

TEST(IniFileRead, NumbersBoolsAndFloats) {
    // Hex is taken as a 32-bit pattern, so $FFFFFFFF reads as -1, while decimal must fit the
    // signed range: 2147483648 is one too large and gives the default, -2147483648 just fits. The
    // whole value has to be a number, so 12abc gives the default too.
    const IniFile ini = IniFile::FromText(
        "[N]\ndec=42\nneg=-17\nhex=$1F\nhex0x=0x1f\nallbits=$FFFFFFFF\nbig=2147483648\n"
        "low=-2147483648\ntrail=12abc\nblank=\nword=yes\n"
        "f1=2.75\nf2= -1.5e3 \nf3=2,75\nf4=nan\nf5=+0.125\nf6=1.\n");
    struct IntCase {
        const char* key;
        int32_t value;  // ReadInteger with default -99
    };
    const IntCase ints[] = {
        {"dec", 42},     {"neg", -17},  {"hex", 31},        {"hex0x", 31},
        {"allbits", -1}, {"big", -99},  {"low", INT32_MIN}, {"trail", -99},
        {"blank", -99},  {"word", -99}, {"missing", -99},
    };
    for (const IntCase& c : ints) EXPECT_EQ(ini.ReadInteger("N", c.key, -99), c.value) << c.key;

    EXPECT_TRUE(ini.ReadBool("N", "dec", false));
    EXPECT_FALSE(ini.ReadBool("N", "missing", false));
    EXPECT_TRUE(ini.ReadBool("N", "missing", true));
    EXPECT_TRUE(ini.ReadBool("N", "word", true));  // not a number: the default

    struct FloatCase {
        const char* key;
        double value;  // ReadFloat with default 9.5
    };
    // Exact comparison works because 2.75, 0.125 and the others have exact binary forms. A decimal
    // comma and nan are refused, while a leading plus and a bare trailing point are accepted.
    const FloatCase floats[] = {{"f1", 2.75},  {"f2", -1500}, {"f3", 9.5},    {"f4", 9.5},
                                {"f5", 0.125}, {"f6", 1.0},   {"blank", 9.5}, {"missing", 9.5}};
    for (const FloatCase& c : floats) EXPECT_EQ(ini.ReadFloat("N", c.key, 9.5), c.value) << c.key;
}

// Gives each test a folder named after it below the current folder, so tests of this fixture do
// not see each other's files.
class IniFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            fs::current_path() /
            ("ini-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted earlier run may have left, since TearDown did not run then.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Binary mode keeps line ends and non-ASCII bytes exactly as given. The stream is a temporary
    // that closes at the end of its statement, so the bytes are out before the path is returned
    // and opened by the caller.
    fs::path Put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }
    fs::path dir_;
};

TEST_F(IniFileOnDisk, WritingBackKeepsEverythingElse) {
    const fs::path file = Put("CALCULAT.INI",
                              "; costing\r\n"
                              "[Rates]\r\n"
                              "Hour = 45.5 ; per hour\r\n"
                              "hour=1\r\n"
                              "Odd line\r\n"
                              "\r\n"
                              "[Other]\r\n"
                              "A=1\r\n");
    IniFile ini(file);
    // The text after the semicolon was part of the old value and goes with it. The duplicate
    // hour=1 stays, because a write touches the first match alone.
    ini.WriteString("rates", "HOUR", "50");  // first entry replaced, spelling kept
    // The end of the section is taken before its trailing blank line, so Km lands after "Odd line"
    // and the gap before [Other] remains.
    ini.WriteString("Rates", "Km", "0.30");  // new key at the end of its section
    ini.WriteInteger("New", "Count", -3);    // new section at the end of the file
    ini.WriteFloat("New", "Ratio", 0.1);
    ini.WriteBool("New", "On", true);
    ini.Save();

    // Added lines take over the CRLF of the file, and a blank line is put before the new section.
    // Lines that were not written to must match byte for byte.
    EXPECT_EQ(*platform::ReadFile(file),
              "; costing\r\n"
              "[Rates]\r\n"
              "Hour=50\r\n"
              "hour=1\r\n"
              "Odd line\r\n"
              "Km=0.30\r\n"
              "\r\n"
              "[Other]\r\n"
              "A=1\r\n"
              "\r\n"
              "[New]\r\n"
              "Count=-3\r\n"
              "Ratio=0.1\r\n"
              "On=1\r\n");
    // A second object parses the saved file, so these values come from disk and not from the
    // memory of the first. 0.1 is written short and must still read back as the same double.
    const IniFile again(file);
    EXPECT_EQ(again.ReadFloat("New", "Ratio", 0), 0.1);
    EXPECT_EQ(again.ReadInteger("New", "Count", 0), -3);
}

TEST_F(IniFileOnDisk, DeletingKeysAndSections) {
    const fs::path file = Put("x.ini", "[A]\nk=1\nK=2\nj=3\n[B]\nk=4\n[a]\nk=5\n");
    IniFile ini(file);
    EXPECT_TRUE(ini.DeleteKey("a", "K"));  // every entry of the first section
    // False although [a] further down still holds a k: the search ends with the first section of
    // that name. EraseSection below does take both.
    EXPECT_FALSE(ini.DeleteKey("a", "K"));
    EXPECT_FALSE(ini.DeleteKey("Missing", "k"));
    EXPECT_EQ(ini.ToText(), "[A]\nj=3\n[B]\nk=4\n[a]\nk=5\n");
    EXPECT_TRUE(ini.EraseSection("A"));  // both sections of that name
    EXPECT_FALSE(ini.EraseSection("A"));
    EXPECT_EQ(ini.ToText(), "[B]\nk=4\n");
}

TEST_F(IniFileOnDisk, NamesAndValuesThatWouldBreakTheFileAreRefused) {
    const std::string original = "[A]\nk=1\n";
    const fs::path file = Put("x.ini", original);
    IniFile ini(file);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each entry would read back as something else: a line break starts a new line, '=' in a key
    // moves the split, a leading '[' or ';' turns the entry into a header or a comment, and ']'
    // ends a section name early.
    const Case cases[] = {
        {"A", "k", "two\nlines"}, {"A", "k", "cr\r"},  {"A", "a=b", "v"},
        {"A", "", "v"},           {"A", "[k", "v"},    {"A", ";k", "v"},
        {"", "k", "v"},           {"Sec]x", "k", "v"}, {"Sec\n", "k", "v"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), IniError)
            << c.section << "/" << c.key;
    }
    // Saving after the refused writes shows that none of them changed the object before throwing.
    ini.Save();
    EXPECT_EQ(*platform::ReadFile(file), original);
}

TEST_F(IniFileOnDisk, FreeFunctionsAndMissingFiles) {
    const fs::path missing = dir_ / "missing.ini";
    // A file that does not exist counts as an empty one, so the default comes back and nothing is
    // thrown.
    EXPECT_EQ(platform::GetPrivateProfileString("A", "k", "dflt", missing), "dflt");
    EXPECT_EQ(platform::GetPrivateProfileInt("A", "k", 7, missing), 7);
    EXPECT_TRUE(IniFile(missing).Sections().empty());

    const fs::path file =
        Put("LIFTS.INI", "[L]\nn=12abc\nneg=-5\nhex=0x10\nword=abc\nempty=\nbig=4294967297\n");
    struct Case {
        const char* key;
        int value;  // GetPrivateProfileInt with default 7
    };
    // This reader is laxer than ReadInteger: 12abc gives its leading 12 and a word gives 0, so the
    // default is left for empty and missing values. Large numbers wrap at 32 bits: 4294967297 is
    // 2^32 + 1 and gives 1.
    const Case cases[] = {{"n", 12},    {"neg", -5}, {"hex", 16}, {"word", 0},
                          {"empty", 7}, {"big", 1},  {"none", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::GetPrivateProfileInt("l", c.key, 7, file), c.value) << c.key;

    // Creates the missing file and writes it within this one call; with no existing line ends to
    // follow, it uses plain LF.
    platform::WritePrivateProfileString("New", "k", "v", missing);
    EXPECT_EQ(*platform::ReadFile(missing), "[New]\nk=v\n");
    EXPECT_EQ(platform::GetPrivateProfileString("new", "K", "", missing), "v");
}

TEST_F(IniFileOnDisk, SaveKeepsPermissionsAndWritesTextAsUtf8) {
    const fs::path file = Put("Language.ini", "[W\xE4hrung]\r\nSymbol=\x80\r\n");
    // Sets the mode explicitly, so the check after Save does not depend on the umask of the test
    // run.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    IniFile ini(file);
    ini.WriteString("W\xC3\xA4hrung", "Name", "Euro");
    ini.Save();
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The old lines are converted along with the new one, so the file never holds two encodings.
    EXPECT_EQ(*platform::ReadFile(file),
              "[W\xC3\xA4hrung]\r\nSymbol=\xE2\x82\xAC\r\nName=Euro\r\n");
    // An object made without a path has nowhere to save to.
    EXPECT_THROW(IniFile().Save(), IniError);
}

TEST_F(IniFileOnDisk, UnreadableFileIsAnError) {
    // A folder in place of the file cannot be read as one.
    fs::create_directories(dir_ / "folder.ini");
    // Unlike a missing file, one that exists but cannot be read must not pass for empty, or a
    // later Save could replace its contents. The free function passes the error on as well and
    // does not return its default.
    EXPECT_THROW(IniFile(dir_ / "folder.ini"), IniError);
    EXPECT_THROW(platform::GetPrivateProfileString("A", "k", "", dir_ / "folder.ini"), IniError);
}

}  // namespace
