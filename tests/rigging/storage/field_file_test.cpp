// The field file: both layouts against hand-written files, reading a plain
// file back, malformed rows, encodings, and failed writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/files.h"
#include "rigging/storage/field_store.h"
#include "tests/rigging/storage/storage_fixture.h"

namespace {

namespace fs = std::filesystem;
using bravik::TFieldRecC;
using bravik::TFieldRecStorage;
using storagetest::Comp;
using storagetest::Field;

// A stripe record, its start record and one bay with a component, plus a
// component reported later with lower keys (the file sorts them).
void FillSmallStore(TFieldRecStorage& store) {
    // Depth 1 makes this the stripe's own record; its last two numbers are the counts of columns
    // and levels, not a position.
    TFieldRec stripe = Field(3, 1, 3, 2);
    // 2.57 has no exact float. Widened to double it is 2.56999993..., so the file shows whether a
    // value is printed with many digits or rounded.
    stripe.X_Pos = 2.57f;
    stripe.Z_Pos = -1.5f;
    stripe.Y_Pos = 0.3f;
    stripe.Width = 0.73f;
    stripe.W_Kind = stripe.L_Kind = stripe.H_Kind = stripe.Level_Kind = 'X';
    store.Add(stripe);

    // Column -1 and level -1 mark the start record of the stripe.
    TFieldRec start = Field(3, 0, -1, -1);
    start.X_Pos = 0.25f;
    start.Y_Turn = 90.0f;
    start.W_Kind = start.L_Kind = start.H_Kind = 'S';
    start.Level_Kind = 'X';
    store.Add(start);

    TFieldRec bay = Field(3, 0, 1, 0);
    bay.X_Pos = 0.1f;
    bay.Y_Pos = 2.0f;
    bay.Width = 0.73f;
    bay.Length = 3.07f;
    bay.Height = 2.0f;
    bay.W_Kind = bay.L_Kind = bay.H_Kind = 'S';
    bay.Level_Kind = 'Z';
    store.Add(bay);

    TCompRec deck = Comp(3, 0, 1, 0, 116);
    deck.FExtTyp = 411;
    deck.ExtNo = 1234;  // wider than its padded column
    deck.AI_Width = 732;
    deck.ExtKind = 'B';
    deck.W_Kind = 'S';
    deck.FieldKind = 'H';
    // Byte C4 becomes the two bytes C3 84 in the file, so a writer that copies bytes unchanged
    // fails the comparison.
    deck.Neighbour_Kind = '\xC4';  // a Windows-1252 letter, written as UTF-8
    store.PutComp(deck);

    // Put after the deck although its column 0 comes before the deck's column 1. No field record
    // has these keys, and none is added: the store still counts three.
    TCompRec post = Comp(3, 0, 0, -1, 5);
    post.FExtTyp = 1;
    post.ExtKind = 'R';
    post.W_Kind = 'S';
    post.FieldKind = 'H';
    post.Neighbour_Kind = 'N';
    post.LRMirror = 1;
    store.PutComp(post);

    // The sums are set directly, after the last PutComp, so the expected rows hold exactly these
    // numbers.
    TFieldRecC& sums = *store.FindFieldRec(3, 0, 1, 0);
    sums.Weight = 41.2;
    sums.Time = 244.5;  // a true half: rounds away from zero
    sums.Price = 118.9;
    sums.IsSchutz = true;
}

TEST(StorageFieldFile, BothLayoutsMatchTheHandWrittenFiles) {
    for (const bool padded : {false, true}) {
        TFieldRecStorage store;
        FillSmallStore(store);
        const fs::path file = fs::current_path() / (padded ? "small_padded.csv" : "small.csv");
        // Each layout gets a freshly filled store, so the second file cannot depend on what saving
        // the first one did.
        store.SaveToFile(file, padded);
        EXPECT_EQ(storagetest::ReadText(file),
                  storagetest::Golden(padded ? "small_padded.csv" : "small_plain.csv"));
        // The component store itself stays sorted.
        EXPECT_EQ(store.Comps().GetItems(0).ColumnNo, 0);
    }
}

TEST(StorageFieldFile, AnEmptyStoreWritesTheTwoHeaders) {
    TFieldRecStorage store;
    EXPECT_EQ(store.FileText(false), "#," + TFieldRecC::CSVHeaderStr() + "\r\n#," +
                                         bravik::TCompRecC::CSVHeaderStr() + "\r\n");
    // Padding applies to rows, so without any the two layouts are the same.
    EXPECT_EQ(store.FileText(true), store.FileText(false));
}

TEST(StorageFieldFile, ReadingAPlainFileGivesTheFieldRowsAsPrinted) {
    TFieldRecStorage written;
    FillSmallStore(written);
    // A negative count, to show that the sign survives writing and reading.
    written.GetItems(0).CompCount = -1;
    const fs::path file = fs::current_path() / "readback.csv";
    written.SaveToFile(file, false);

    TFieldRecStorage read;
    // This record keeps index 0, so the three rows from the file follow at 1 to 3 and the total is
    // 4. The component lines add nothing.
    read.Add(Field(9, 0, 0, 0));  // not emptied first
    read.LoadFromFile(file);
    ASSERT_EQ(read.Count(), 4u);  // the F lines only
    EXPECT_EQ(read.Comps().Count(), 0u);

    const TFieldRecC& stripe = read.GetItems(1);
    EXPECT_EQ(stripe.StripeNo, 3);
    EXPECT_EQ(stripe.DepthNo, 1);
    EXPECT_EQ(stripe.CompCount, -1);
    // X_Pos comes back with the float's error, while Y_Pos, cut to three decimals, comes back as a
    // clean 0.3. Reading therefore gives the printed values, not the stored ones.
    EXPECT_DOUBLE_EQ(stripe.X_Pos, 2.5699999332428);  // "%g", 15 digits
    EXPECT_DOUBLE_EQ(stripe.Y_Pos, 0.3);              // "%.3f"
    EXPECT_EQ(stripe.W_Kind, 'X');

    const TFieldRecC& bay = read.GetItems(3);
    EXPECT_EQ(bay.ColumnNo, 1);
    EXPECT_DOUBLE_EQ(bay.Length, 3.07);
    EXPECT_EQ(bay.Level_Kind, 'Z');
    // FillSmallStore never sets this count; it comes from the one deck put on this bay.
    EXPECT_EQ(bay.CompCount, 1);
    EXPECT_DOUBLE_EQ(bay.Weight, 41.2);
    // 244.5 was stored. Rounding halves to the even number would give 244.
    EXPECT_DOUBLE_EQ(bay.Time, 245);
    EXPECT_DOUBLE_EQ(bay.Price, 118.9);
    EXPECT_TRUE(bay.IsSchutz);
    EXPECT_FALSE(bay.HasServiceNo(0));  // no service list
}

TEST(StorageFieldFile, MalformedRowsReadAsZerosAndNeverFail) {
    struct Case {
        std::string line;
        bool read;
        std::vector<int32_t> keys;  // StripeNo, DepthNo, ColumnNo, LevelNo, CompCount
        double x;
        std::string letters;
        bool isSchutz;
    };
    // The length is given because a plain C string would end at the first zero byte. A missing
    // letter field reads as zero, not as a blank.
    const std::string z4("\0\0\0\0", 4);
    // In the long row 'x' reads as 0, "AB" keeps its first letter, the empty field after it gives
    // a zero byte, 7 is the component count, 5 counts as true and the surplus field is ignored. In
    // the last row both the stripe number and the position are out of range and read as 0.
    const std::vector<Case> cases = {
        {"F", false, {}, 0, "", false},
        {"", false, {}, 0, "", false},
        {"W,1,1,0,0", false, {}, 0, "", false},
        {"C,1,0,0,0", false, {}, 0, "", false},
        {"f,1,0,0,0", false, {}, 0, "", false},
        {"F;1;2;3;4", true, {0, 0, 0, 0, 0}, 0, z4, false},  // one field, no number
        {"F,1,2", true, {1, 2, 0, 0, 0}, 0, z4, false},      // missing fields are empty
        {"F,1,0,x,2,1.5,,,,,,,AB,,C,D,7,,,,5,extra",
         true,
         {1, 0, 0, 2, 7},
         1.5,
         std::string("A\0CD", 4),
         true},
        {"Fx1,0,0,0", true, {1, 0, 0, 0, 0}, 0, z4, false},  // any second character is dropped
        {"F,99999999999,-3,0,0,1e300000", true, {0, -3, 0, 0, 0}, 0, z4, false},
    };
    for (const Case& c : cases) {
        TFieldRecStorage store;
        store.LoadFromText(c.line + "\r\n");
        // ASSERT leaves the test on a wrong count, so GetItems(0) below is reached only when there
        // is a record.
        ASSERT_EQ(store.Count(), c.read ? 1u : 0u) << c.line;
        if (!c.read) continue;
        const TFieldRecC& r = store.GetItems(0);
        EXPECT_EQ(std::vector<int32_t>({r.StripeNo, r.DepthNo, r.ColumnNo, r.LevelNo, r.CompCount}),
                  c.keys)
            << c.line;
        EXPECT_DOUBLE_EQ(r.X_Pos, c.x) << c.line;
        EXPECT_EQ(std::string({r.W_Kind, r.L_Kind, r.H_Kind, r.Level_Kind}), c.letters) << c.line;
        EXPECT_EQ(r.IsSchutz, c.isSchutz) << c.line;
    }
}

TEST(StorageFieldFile, LinesEndInCrLfCrOrLf) {
    TFieldRecStorage store;
    // All three line ends are mixed in one text. The blank line gives no record, and the last line
    // counts although nothing ends it.
    store.LoadFromText("F,1,0,0,0\rF,2,0,0,0\nF,3,0,0,0\r\n\r\nF,4,0,0,0");
    ASSERT_EQ(store.Count(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(store.GetItems(i).StripeNo, int32_t(i + 1));
}

TEST(StorageFieldFile, AByteOrderMarkSelectsTheEncoding) {
    const fs::path dir = fs::current_path();
    // UTF-16 little-endian with its mark, UTF-8 with and without its mark,
    // and Windows-1252: the letter is byte 0xC4 in every case.
    std::string utf16{"\xFF\xFE"};
    // The text is plain ASCII, so a zero byte after each character gives its little-endian UTF-16
    // form.
    for (const char c : std::string("F,5,0,0,0,0,0,0,0,0,0,0,")) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    // The length 6 keeps the zero bytes, which would otherwise end the string. The three units are
    // the letter, CR and LF.
    utf16 += std::string("\xC4\x00\r\x00\n\x00", 6);
    // The two files without a mark differ only in their bytes: C3 84 is valid UTF-8, while C4
    // followed by CR is not. The literal with the mark is split because 'F' is a hex digit and
    // would be read as part of the escape before it.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"utf16.csv", utf16},
        {"utf8bom.csv",
         "\xEF\xBB\xBF"
         "F,5,0,0,0,0,0,0,0,0,0,0,\xC3\x84\r\n"},
        {"utf8.csv", "F,5,0,0,0,0,0,0,0,0,0,0,\xC3\x84\r\n"},
        {"cp1252.csv", "F,5,0,0,0,0,0,0,0,0,0,0,\xC4\r\n"},
    };
    for (const auto& [name, bytes] : files) {
        storagetest::WriteText(dir / name, bytes);
        TFieldRecStorage store;
        store.LoadFromFile(dir / name);
        ASSERT_EQ(store.Count(), 1u) << name;
        EXPECT_EQ(store.GetItems(0).StripeNo, 5) << name;
        EXPECT_EQ(store.GetItems(0).W_Kind, '\xC4') << name;
    }
}

TEST(StorageFieldFile, APaddedFileReadsBlanksAsLetters) {
    TFieldRecStorage store;
    // The letter columns are padded in front and the reader takes the first character, so the
    // bay's 'S' and 'Z' come back as blanks. Only the plain layout can be read back with its
    // letters.
    store.LoadFromText(storagetest::Golden("small_padded.csv"));
    ASSERT_EQ(store.Count(), 3u);
    EXPECT_EQ(store.GetItems(2).W_Kind, ' ');
    EXPECT_EQ(store.GetItems(2).Level_Kind, ' ');
}

TEST(StorageFieldFile, FailedReadsAndWritesAreReported) {
    TFieldRecStorage store;
    FillSmallStore(store);
    // The folder must not exist beforehand: saving has to fail and must not create it.
    const fs::path missing = fs::current_path() / "no-such-folder";
    EXPECT_THROW(store.SaveToFile(missing / "x_FRS.csv", false), platform::IoError);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_THROW(store.LoadFromFile(missing / "x_FRS.csv"), platform::IoError);
    // The failed read leaves the records already in the store as they were.
    EXPECT_EQ(store.Count(), 3u);
}

}  // namespace
