/*
 * Checks the writers and readers of the record blocks: sections, scaffold grids, articles,
 * constructions and optimise articles. Most tests build a small model, compare the written text
 * exactly, read it back and compare again, often by writing a second time. Others feed damaged or
 * unusual text and pin what is kept. The readers expect different starting points: the section
 * reader takes the column header and braces itself, while the article, scaffold and construction
 * readers start inside the braces, so their tests step over the opening part first.
 */
#include "app/doc/projectfile/record_blocks.h"

#include <gtest/gtest.h>

#include <string>

#include "app/doc/projectfile/project_text.h"
#include "app/doc/projectfile/read_helpers.h"
#include "app/model/scaffold/article.h"
#include "app/model/scaffold/construction.h"
#include "app/model/scaffold/optimise.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "projectfile_test_support.h"

namespace {

using pftest::Golden;
using pftest::ScopedTimeZone;
using pftest::Start;

// Gives every field that matters a value of its own, so that swapped columns show up in the
// written line. The end lies 86400 seconds, one day, after the begin: a section begun on 6 July
// ends on 7 July.
std::unique_ptr<TSection> Section(int no, const char* name, bool erection, std::int64_t date) {
    auto s = std::make_unique<TSection>(name, erection);
    s->Section_No = no;
    s->Begin_Date = date;
    s->End_Date = date + 86400;
    s->Horizontal_time_per_t = 0.5f;
    s->Distance_in_km = 25;
    s->Assembly_persons = 4;
    s->Carrier_persons = 2;
    s->Lift_No = 1;
    s->Lift_erections = 1;
    s->Lift_dismantlements = 1;
    s->Assembly_working_days = 12.5f;
    s->V_average_capacity_in_t = 3.5f;
    return s;
}

TEST(SectionsBlock, WritesOneLinePerSectionAndReadsBack) {
    ScopedTimeZone utc("UTC0");
    SectionsArray sections;
    sections.Add(Section(1, "First Errection", true, 1657095300));  // 6 July 2022, 08:15
    sections.Add(Section(2, "Giebel \"Nord\"", true, 1657700000));
    std::string out;
    WriteSections(out, sections);
    // The name with double quotes inside is written in single quotes. The comma needs a line of
    // its own because each record ends in a "//" comment, which would swallow a comma on the same
    // line.
    const std::string expected =
        std::string("(") + kSectionHeader +
        ") {\n"
        " [2] // n Sections\n"
        " {1;\"First Errection\";06 07 2022;07 07 2022;'A';0;0.5;25;4;2;1;0;0;1;1;12.5;3.5;0} // "
        "0\n"
        ",\n"
        " {2;'Giebel \"Nord\"';13 07 2022;14 07 2022;'A';0;0.5;25;4;2;1;0;0;1;1;12.5;3.5;0} // 1\n"
        "\n}";
    EXPECT_EQ(out, expected);

    auto lex = Start(out + " x");
    SectionsArray read;
    // An older entry in the array has to be gone afterwards; the size of 2 below shows that the
    // reader empties it first.
    read.Add(Section(9, "old", true, 0));
    ReadSections(*lex, read, false);
    EXPECT_TRUE(lex->errors.empty());
    EXPECT_EQ(lex->TextValue(), "x");
    ASSERT_EQ(read.GetSize(), 2);
    const TSection& s = *read.GetAt(1);
    // The sections were built as erections and are read with false. The text does not hold the
    // kind, so the caller has to pass the right one.
    EXPECT_FALSE(s.IsErection) << "the kind comes from the block";
    EXPECT_EQ(s.Section_Name, "Giebel \"Nord\"");
    EXPECT_EQ(DateText(s.Begin_Date, "%d %m %Y %H:%M"), "13 07 2022 12:00");  // noon of the day
    EXPECT_EQ(s.Distance_in_km, 25);
    EXPECT_FLOAT_EQ(s.Assembly_working_days, 12.5f);
    // The two texts agree although the time of day was lost, because only the date is written.
    std::string again;
    WriteSections(again, read);
    EXPECT_EQ(again, out);
}

TEST(SectionsBlock, DamagedRecordsKeepWhatWasRead) {
    struct Case {
        const char* text;
        int sections;
        const char* name;
        int assemblyPersons;
    };
    // After the 'A' come two numbers, the distance and then the assembly persons. In the first row
    // the distance 1 is read, the ';' before 2 is missing and the persons stay 0; in the complete
    // rows they are 2.
    const Case cases[] = {
        // Semicolons are required: the record stops at the first missing one.
        {"(A) { [1] {3;\"x\";05 07 2022;05 07 2022;'A';0;0;1 2;3}}", 1, "x", 0},
        // A missing name (two semicolons) leaves it empty and reads on.
        {"{ {3;;05 07 2022;05 07 2022;'A';0;0;1;2;3;4;5;6;7;8;9;10;11} }", 1, "", 2},
        // Empty entries become empty slots.
        {"{ [3] ,, {4;\"y\";05 07 2022;05 07 2022;'A';0;0;1;2;3;4;5;6;7;8;9;10;11} }", 3, "y", 2},
        // No '{': nothing read.
        {"(A) x", 0, "", 0},
    };
    for (const Case& c : cases) {
        auto lex = Start(c.text);
        SectionsArray read;
        ReadSections(*lex, read, true);
        ASSERT_EQ(read.GetSize(), c.sections) << c.text;
        if (c.sections == 0) continue;
        // The record under test is the last slot. In the row with ",," it has index 2, behind two
        // empty ones.
        const TSection* s = read.GetAt(c.sections - 1);
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_EQ(s->Section_Name, c.name) << c.text;
        EXPECT_EQ(s->Assembly_persons, c.assemblyPersons) << c.text;
    }
}

TEST(SectionsBlock, YearBefore1900EndsTheRead) {
    auto lex = Start("{ {3;\"x\";05 07 1899;05 07 2022;'A'} }");
    SectionsArray read;
    // A bad year is not handled like a missing semicolon: the exception of the date reader passes
    // through the section reader to the caller.
    EXPECT_THROW(ReadSections(*lex, read, true), ProjectFileError);
}

// The example grid of one stripe: one depth, one column, one level and one
// component, in a block of three stripes of which the middle one has no
// scaffold and the last one an empty grid.
TEST(ScaffoldingBlock, NestedGridAndEmptySlots) {
    TScaffold s0;
    s0.X_Abs = 1.0f;
    s0.Z_Abs = 2.0f;
    s0.Y_Turn_Abs = 90.0f;
    s0.Resize(1, 1, 1);
    TDepth& d = *s0.Depths.GetAt(0);
    d.Width = 0.73f;
    d.W_Kind = 'H';
    TColumn& c = *d.Columns.GetAt(0);
    c.L_Kind = 'S';
    TLevel& l = *c.Levels.GetAt(0);
    l.sel = true;  // not stored: read back unselected
    l.Height = 2.0f;
    l.Width = 0.73f;
    l.H_Kind = 'H';
    l.W_Kind = 'H';
    l.Level_Kind = 'A';
    l.Manufact_No = 5;
    l.System_No = 3;
    l.Components.Add(std::make_unique<TComponent>('H', 'H', 'M', 'H', 12, 1, 1, false));
    TScaffold s2;
    std::string out;
    // The writer asks for each stripe by index. Index 1 answers with a null pointer for a stripe
    // without a scaffold, index 2 with a grid that has no depths.
    WriteScaffolding(out, 3, [&](int i) -> const TScaffold* {
        return i == 0 ? &s0 : i == 2 ? &s2 : nullptr;
    });
    EXPECT_EQ(out, Golden("scaffolding.txt"));

    auto lex = Start(out);
    // The steps down to the next '{' are the caller's part of the work. ReadScaffold has to start
    // behind the opening brace of its stripe and leaves the closing one to be taken here.
    ASSERT_TRUE(IsIdent(*lex, "Scaffolding"));
    lex->NextToken();
    SkipColumnList(*lex);
    // The header as written closes one list more than it opens.
    EXPECT_TRUE(lex->Accept(c_Token::SY_RPAREN));
    ASSERT_TRUE(lex->Expect(c_Token::SY_LBRACE)) << ::testing::PrintToString(lex->errors);
    EXPECT_EQ(lex->ReadBracketCount(), 3);
    ASSERT_TRUE(lex->Accept(c_Token::SY_LBRACE));
    auto back = ReadScaffold(*lex);
    EXPECT_TRUE(lex->Expect(c_Token::SY_RBRACE));
    EXPECT_TRUE(lex->errors.empty());
    const TLevel* level = back->GetLevel(0, 0, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->sel);
    EXPECT_FLOAT_EQ(level->Height, 2.0f);
    // The test never sets this number; 100 is what a level holds when nobody has assigned one.
    EXPECT_EQ(level->Dismantlement_No, 100);
    ASSERT_EQ(level->Components.GetSize(), 1);
    EXPECT_EQ(level->Components.GetAt(0)->Ext_Kind, 'M');
    EXPECT_FLOAT_EQ(back->Y_Turn_Abs, 90.0f);
    // The indent is passed as a variable that the writer restores before it returns, so one string
    // serves both calls.
    std::string indent = "\n ";
    std::string again;
    std::string first;
    WriteScaffold(again, *back, indent);
    // The original is written afresh for the comparison, since the golden text holds the whole
    // block and not one scaffold. The selection flag differs between the two grids but is not in
    // the text.
    WriteScaffold(first, s0, indent);
    EXPECT_EQ(again, first);
}

TEST(ScaffoldingBlock, LengthsAreWholeThousandths) {
    TScaffold s;
    s.X_Abs = 1.2345f;  // 1234.5 rounds up
    // -0.4 thousandths round to 0, and the text must show a plain 0 without a minus sign.
    s.Y_Abs = -0.0004f;
    std::string indent = "\n ";
    std::string out;
    WriteScaffold(out, s, indent);
    EXPECT_EQ(out, "1235;0;0;0; [0] ");
    auto lex = Start(out);
    auto back = ReadScaffold(*lex);
    // A length loses what lies below a thousandth: 1.2345 is written as 1235 and comes back as
    // 1.235.
    EXPECT_FLOAT_EQ(back->X_Abs, 1.235f);
    EXPECT_EQ(indent, "\n ") << "the indent is back to where it was";
}

TEST(ScaffoldingBlock, EmptyEntriesAndNulKinds) {
    // Two commas in a row leave an empty slot in the component list; kinds
    // never set are written as '\0' and read back as nothing.
    TLevel level;
    level.Components.Add(std::make_unique<TComponent>());
    level.Components.Add(nullptr);
    // The quote and the backslash are the two characters that need escaping inside single quotes.
    // The numbers 3, 4, 5 appear in the text as 5;3;4, since the service number is written before
    // the extension type.
    level.Components.Add(std::make_unique<TComponent>('A', 'I', '\'', '\\', 3, 4, 5, true));
    TColumn column;
    // Copying the level has to copy its components too, empty slot included, because the same
    // level is copied again for the grid below.
    column.Levels.Add(std::make_unique<TLevel>(level));
    TDepth depth;
    TScaffold s;
    auto d = std::make_unique<TDepth>();
    auto col = std::make_unique<TColumn>();
    col->Levels.Add(std::make_unique<TLevel>(level));
    d->Columns.Add(std::move(col));
    s.Depths.Add(std::move(d));
    std::string indent = "\n ";
    std::string out;
    WriteScaffold(out, s, indent);
    // The first component is all zeros and '\0' kinds, the lone comma after it is the empty slot,
    // and the third begins with its service number 5.
    EXPECT_NE(out.find("{0;0;0;0;'\\0';'\\0';'\\0';'\\0';0},\n     ,\n     {5;3;4;0;'\\'';"),
              std::string::npos)
        << out;
    auto lex = Start(out);
    auto back = ReadScaffold(*lex);
    EXPECT_TRUE(lex->errors.empty());
    const TLevel* l = back->GetLevel(0, 0, 0);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Components.GetSize(), 3);
    // The empty slot has to survive reading, otherwise the third component would move to index 1.
    EXPECT_EQ(l->Components.GetAt(1), nullptr);
    const TComponent& c = *l->Components.GetAt(2);
    EXPECT_EQ(c.Ext_Kind, '\'');
    EXPECT_EQ(c.Neighbour_Kind, '\\');
    EXPECT_TRUE(c.LeftRightMirror);
    EXPECT_EQ(l->Components.GetAt(0)->Field_Kind, '\0');
    std::string again;
    WriteScaffold(again, *back, indent);
    EXPECT_EQ(again, out);
}

TEST(ScaffoldingBlock, DamagedComponentKeepsItsFirstFields) {
    // The count announces two components. The first breaks at the x in its third field, after 7
    // and 8 have been stored.
    auto lex = Start(
        "0;0;0;0; [1] {0;0;0;0;'H'; [1] {0;0;0;0;'S'; [1] {0;2000;730;0;0;'H';'H';'A';"
        "5;3;1;100; [2] {7;8;x;1;'M'}, {1;1;1;1;'M';'H';'H';'H';0}}}}");
    auto s = ReadScaffold(*lex);
    ASSERT_FALSE(lex->errors.empty());
    // The depth, the column and the level around the damaged component are kept as well, so the
    // grid can still be walked down to it.
    const TLevel* l = s->GetLevel(0, 0, 0);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Components.GetSize(), 1) << "no further component after the error";
    EXPECT_EQ(l->Components.GetAt(0)->Service_No, 7);
    EXPECT_EQ(l->Components.GetAt(0)->Ext_Typ, 8);
    // The 'M' stands behind the error and is no longer read.
    EXPECT_EQ(l->Components.GetAt(0)->Ext_Kind, '\0');
}

TEST(ArticlesBlock, PricesBytesAndEmptyDrawings) {
    TArticleList articles;
    auto a = std::make_unique<TArticle>(1, "2603.200");
    a->Article_Name = "Stiel 2,0 m";
    a->BinGlBuf = {0x0a, 0xff};
    a->ValuesRead = true;
    a->Weight = 10.5;
    a->Time = 0.025;
    // The raw value counts ten-thousandths, so 123457 is 12.3457.
    a->Price = platform::Currency::FromRaw(123457);  // 12.3457
    articles.Add(std::move(a));
    articles.Add(std::make_unique<TArticle>(1, "BOD"));
    std::string out;
    WriteArticles(out, articles);
    // Bytes are written as their count, a comma and two hex digits each: 0a and ff give "2,0aff".
    // An article without bytes gives "0,", and the comma stays.
    EXPECT_EQ(out, std::string("\nArticles(") + kArticleHeader +
                       ") {\n [2] \n {1;\"2603.200\";\"Stiel 2,0 m\";2,0aff;1;10.5;2.500000e-02;"
                       "12.346},\n {1;\"BOD\";\"\";0,;0;0;0.000000e+00;0}\n} // Articles\n");

    // The article reader begins at the count, so the block name, the columns and the '{' are cut
    // off.
    auto lex = Start(out.substr(out.find("[2]")));
    TArticleList back;
    ReadArticles(*lex, back);
    EXPECT_TRUE(lex->errors.empty());
    ASSERT_EQ(back.GetSize(), 2);
    const TArticle& first = *back.GetAt(0);
    EXPECT_EQ(first.BinGlBuf, (std::vector<std::uint8_t>{0x0a, 0xff}));
    // The price is the one value here that does not survive a round trip: 12.3457 is written as
    // 12.346 and comes back as 123460.
    EXPECT_EQ(first.Price.Raw(), 123460) << "written with five digits: 12.346";
    EXPECT_DOUBLE_EQ(first.Time, 0.025);
    EXPECT_TRUE(first.ValuesRead);
    EXPECT_TRUE(back.GetAt(1)->BinGlBuf.empty());
    // The lookup key is the manufacturer number, a dot and the article number.
    EXPECT_EQ(back.Lookup("1.BOD"), back.GetAt(1));
    // The closing brace is left for the caller.
    EXPECT_EQ(lex->Token(), c_Token::SY_RBRACE);
}

TEST(ArticlesBlock, DeclaredByteCountNeitherTrustedNorExceeded) {
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;
    };
    // The number of bytes kept is the smaller of the declared count and the complete digit pairs,
    // and never below 0. Digits beyond the count are still consumed; otherwise the fields behind
    // them would be misread and report errors.
    const Case cases[] = {
        {"{1;\"A\";\"n\";2000000000,0aff;0;1;1;1}", {0x0a, 0xff}},  // far above the digits
        {"{1;\"A\";\"n\";1,0aff;0;1;1;1}", {0x0a}},                 // the count bounds what is kept
        {"{1;\"A\";\"n\";-5,0aff;0;1;1;1}", {}},
        {"{1;\"A\";\"n\";3,123;0;1;1;1}", {0x12}},  // a lone digit is dropped
    };
    for (const Case& c : cases) {
        auto lex = Start(c.text);
        TArticleList list;
        ReadArticles(*lex, list);
        ASSERT_EQ(list.GetSize(), 1) << c.text;
        EXPECT_EQ(list.GetAt(0)->BinGlBuf, c.bytes) << c.text;
        EXPECT_TRUE(lex->errors.empty()) << c.text;
        EXPECT_EQ(lex->Token(), c_Token::SY_EOF) << c.text;
    }
}

TEST(ArticlesBlock, EmptyEntriesAreSkippedAndHugePricesSaturate) {
    // Unlike sections and components, articles leave no empty slot for a lone comma. The 9 in
    // brackets has no effect on the size either.
    auto lex = Start("[9] ,, {1;\"A\";\"n\";0,;0;1;1;1.0e99}, {1;\"B\";\"n\";0,;0;1;1;-2.5}");
    TArticleList list;
    ReadArticles(*lex, list);
    ASSERT_EQ(list.GetSize(), 2);
    // 1.0e99 does not fit into 64 bits of ten-thousandths and ends at the largest value instead of
    // overflowing. The small price shows that the sign is kept: -2.5 is -25000.
    EXPECT_EQ(list.GetAt(0)->Price.Raw(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(list.GetAt(1)->Price.Raw(), -25000);
}

TEST(ConstructionsBlock, PositionsOnTheirOwnLines) {
    TConstructionList list;
    list.InsertAt(0, std::make_unique<TConstruction>(1, 2, 12, 1, 3.072f, 0.732f, 2.0f, 'M', 'S',
                                                     'H', 'H', '\0'));
    auto c = std::make_unique<TConstruction>(1, 2, 501, 1, 2.572f, 0.732f, 2.0f, 'R', 'S', 'H', 'H',
                                             'l');
    TArticlePosition p;
    p.Name = "1.2603.200";
    p.Z_Turn_Rel = 90.0f;
    p.KeyText = "not stored";
    c->ArticlePosition.Add(p);
    // The position is stored by value and the variable used again, so the 90 degrees carry over
    // and both lines end in 90000.
    p.Name = "1.KUPPL";
    p.X_Rel = 1.2345f;
    c->ArticlePosition.Add(p);
    list.InsertAt(1, std::move(c));
    std::string out;
    WriteConstructions(out, list);
    // Lengths and angles are whole thousandths: 3.072 becomes 3072 and 90 degrees become 90000. A
    // construction without positions still writes its [0] on a line of its own.
    EXPECT_EQ(out, std::string("\nConstructions(") + kConstructionHeader +
                       ") {\n [2]\n {1;2;12;1;3072;732;2000;'M';'S';'H';'H';'\\0';\n  [0] },\n"
                       " {1;2;501;1;2572;732;2000;'R';'S';'H';'H';'l';\n  [2] \n"
                       "  {\"1.2603.200\";0;0;0;0;0;90000},\n  {\"1.KUPPL\";1235;0;0;0;0;90000}}\n"
                       "} // Constructions\n");

    // Starts at the second construction. The reader wants the '{' already consumed, as
    // ReadScaffold does.
    auto lex = Start(out.substr(out.find("{1;2;501")));
    ASSERT_TRUE(lex->Accept(c_Token::SY_LBRACE));
    auto back = ReadConstruction(*lex);
    EXPECT_TRUE(lex->errors.empty());
    ASSERT_EQ(back->ArticlePosition.GetSize(), 2);
    EXPECT_EQ(back->ArticlePosition[1].Name, "1.KUPPL");
    EXPECT_FLOAT_EQ(back->ArticlePosition[1].X_Rel, 1.235f);
    // The key text is not written, so it is empty after reading, whatever it held before.
    EXPECT_EQ(back->ArticlePosition[0].KeyText, "");
    EXPECT_EQ(back->Neighbour_Kind, 'l');
    EXPECT_FLOAT_EQ(back->Length, 2.572f);
}

TEST(OptimiseArticlesList, WrittenInsideAStripe) {
    OptArticlesArray list;
    auto a = std::make_unique<TOptimiseArticle>(1, "2603.400");
    a->Optimization_Kind = '+';
    a->Height = 4.0f;
    list.Add(std::move(a));
    // This one gets no kind, which is written as a blank between quotes.
    auto b = std::make_unique<TOptimiseArticle>(1, "2603.250");
    b->Height = 2.5f;
    list.Add(std::move(b));
    std::string out;
    WriteOptimiseArticles(out, list);
    // Heights are written here as plain decimals, 4 and 2.5, and not as thousandths. The two extra
    // blanks fit the list into the indentation of a stripe.
    EXPECT_EQ(out, std::string("  OptimiseArticles(") + kOptimiseArticleHeader +
                       ") {\n  [2] \n  {1;\"2603.400\";'+';4},\n  {1;\"2603.250\";' ';2.5}\n"
                       "  } // OptimiseArticles\n");
}

}  // namespace
