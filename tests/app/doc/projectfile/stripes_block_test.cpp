/*
 * Checks how stripe settings are written and read, first as a single element and then as the whole
 * block. An element is a row of fifteen numbers, an optional group with the two ends of the
 * stripe, and then lists of staircases, length kinds and level/field kinds, with optimise articles
 * last if there are any. The ends are not taken from the settings: the caller hands them to the
 * writer, directly or through a lookup. Counts in brackets only lead to messages, while a syntax
 * error discards the element.
 */
#include "app/doc/projectfile/stripes_block.h"

#include <gtest/gtest.h>

#include <string>

#include "app/doc/projectfile/read_helpers.h"
#include "platform/ui/message_box.h"
#include "projectfile_test_support.h"

namespace {

using pftest::Start;

// The settings of the example element: one staircase, one length kind with
// two lengths, one level/field kind with one extension.
std::unique_ptr<TStripeSettings> Example() {
    auto s = std::make_unique<TStripeSettings>(0, 0);
    // The constructor uses its first argument for the wall number too, as the "4;4;2" of the empty
    // element below shows. Setting 1 makes the two columns differ.
    s->Wall_No = 1;
    s->Manufact_No = 5;
    s->System_No = 3;
    s->Wrench_Size = 19;
    s->Wall_Distance = 300;
    s->Angle_Mode = 2000;
    s->Staircases.Add(std::make_unique<TStaircase>(TStaircase{1500}));
    auto kind = std::make_unique<TLengthKind>('S');
    kind->Lengths.Add(std::make_unique<TMeasurement>(3070, 0, 1, 1));
    // The constructor takes the service number before the priority, while the text has the
    // priority first: 1, 2 here is written as {2570;0;2;1}.
    kind->Lengths.Add(std::make_unique<TMeasurement>(2570, 0, 1, 2));
    s->LengthKinds.Add(std::move(kind));
    // The kinds come first here and the measures last; the text has them the other way round,
    // 730;2000 and then the letters.
    auto lf = std::make_unique<TLF_Kind>('Z', 'H', 'H', 'H', 730, 2000);
    lf->Extensions.Add(std::make_unique<TExtension>('M', 12, 1, 1));
    s->LF_Kinds.Add(std::move(lf));
    return s;
}

// Gives one element as a string. Without ends the group is left out but its semicolon stays, so
// the positions of the lists behind it do not depend on it.
std::string Element(const TStripeSettings& s, std::optional<StripeEnds> ends) {
    std::string out;
    WriteStripeElement(out, s, ends);
    return out;
}

TEST(StripeElement, ExampleText) {
    const std::string expected =
        " { // Stripe (0)\n"
        "  0;1;0;5;3;19;0;300;0;0;0;0;0;2000;0;{0;0;0;0};\n"
        "  [1]1500; // Staircases\n"
        "  [1] // LengthKinds\n"
        "  {\n"
        "   'S';\n"
        "   [2] // Lengths\n"
        "   {3070;0;1;1},\n"
        "   {2570;0;2;1};\n"
        "  };\n"
        "  [1] // LF_Kinds\n"
        "  {\n"
        "   730;2000;'Z';'H';'H';'H';\n"
        "   [1] // Extensions\n"
        "   {1;12;1;'M'}\n"
        "  };\n"
        " }";
    // Default ends still write the group, as {0;0;0;0}. That differs from having no stripe, where
    // the group is missing altogether.
    EXPECT_EQ(Element(*Example(), StripeEnds{}), expected);
}

TEST(StripeElement, WithoutStripeAndWithEmptyLists) {
    TStripeSettings s(4, 2);
    EXPECT_EQ(Element(s, std::nullopt),
              " { // Stripe (4)\n"
              "  4;4;2;0;0;0;0;0;0;0;0;0;0;0;0;;\n"  // no stripe: two semicolons in a row
              "  [0]; // Staircases\n"
              "  [0] // LengthKinds\n"
              "  ;\n"
              "  [0] // LF_Kinds\n"
              "  ;\n"
              " }");
}

TEST(StripeElement, ReadsBackEverything) {
    auto s = Example();
    s->Stripe_No = 7;
    s->Staircases.Add(std::make_unique<TStaircase>(TStaircase{-250}));
    auto opt = std::make_unique<TOptimiseArticle>(1, "2603.200");
    opt->Optimization_Kind = '*';
    opt->Height = 2.0f;
    s->OptimiseArticles.Add(std::move(opt));
    // The smallest and the largest 32-bit number: both have to pass through the text without
    // overflow or a changed sign.
    const StripeEnds ends{static_cast<std::int32_t>(0x80000000), 0x7fffffff, true, false};
    const std::string text = Element(*s, ends);
    // The reader starts behind the opening brace and stops on the closing one, which belongs to
    // the caller. The first '{' in the text is that of the element itself.
    auto lex = Start(text.substr(text.find('{') + 1));
    auto back = ReadStripeElement(*lex);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(lex->errors.empty());
    EXPECT_EQ(lex->Token(), c_Token::SY_RBRACE);
    EXPECT_EQ(back->Stripe_No, 7);
    // This flag tells overstands that were in the text from fields that merely hold their initial
    // values.
    EXPECT_TRUE(back->OverstandsRead);
    EXPECT_EQ(back->LeftOverstand, std::int32_t(0x80000000));
    EXPECT_EQ(back->RightOverstand, 0x7fffffff);
    EXPECT_TRUE(back->LeftLocked);
    EXPECT_FALSE(back->RightLocked);
    ASSERT_EQ(back->Staircases.GetSize(), 2);
    EXPECT_EQ(back->Staircases.GetAt(1)->Wall_Offset, -250);
    const TMeasurement* m = back->LengthKinds.GetAt(0)->Lengths.GetAt(1);
    EXPECT_EQ(m->Measurement, 2570);
    // Priority and service number are checked separately, because they change places between the
    // constructor and the text.
    EXPECT_EQ(m->Priority, 2);
    EXPECT_EQ(m->Service_No, 1);
    const TExtension* e = back->LF_Kinds.GetAt(0)->Extensions.GetAt(0);
    EXPECT_EQ(e->Service_No, 1);
    EXPECT_EQ(e->Ext_Typ, 12);
    EXPECT_EQ(e->Ext_Kind, 'M');
    ASSERT_EQ(back->OptimiseArticles.GetSize(), 1);
    EXPECT_EQ(back->OptimiseArticles.GetAt(0)->Optimization_Kind, '*');
    // Writing the result again compares every written field at once, also those not looked at
    // above.
    EXPECT_EQ(Element(*back, ends), text);

    // Without the group the flag stays clear.
    const std::string bare = Element(*s, std::nullopt);
    auto lex2 = Start(bare.substr(bare.find('{') + 1));
    auto back2 = ReadStripeElement(*lex2);
    ASSERT_NE(back2, nullptr);
    EXPECT_FALSE(back2->OverstandsRead);
    EXPECT_EQ(back2->Staircases.GetSize(), 2);
}

TEST(StripeElement, OddKindLettersReadBack) {
    auto s = Example();
    // A quote, a NUL and a backslash at three nesting depths: each has to be escaped, or the rest
    // of the element would be read wrongly.
    s->LengthKinds.GetAt(0)->LengthKind = '\'';
    s->LF_Kinds.GetAt(0)->H_Kind = '\0';
    s->LF_Kinds.GetAt(0)->Extensions.GetAt(0)->Ext_Kind = '\\';
    const std::string text = Element(*s, std::nullopt);
    auto lex = Start(text.substr(text.find('{') + 1));
    auto back = ReadStripeElement(*lex);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(lex->errors.empty());
    EXPECT_EQ(back->LengthKinds.GetAt(0)->LengthKind, '\'');
    EXPECT_EQ(back->LF_Kinds.GetAt(0)->H_Kind, '\0');
    EXPECT_EQ(back->LF_Kinds.GetAt(0)->Extensions.GetAt(0)->Ext_Kind, '\\');
}

// The counts in brackets only announce: every element is kept, and a
// mismatch shows its message once.
TEST(StripeElement, CountMismatchesShowMessagesAndKeepEverything) {
    // Fifteen zeros and an empty group for the ends, so that each case only has to spell out its
    // lists.
    const std::string head = "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;";
    struct Case {
        // The three lists in their fixed order, each ended by a semicolon: staircases, length
        // kinds, level/field kinds.
        std::string lists;
        std::vector<std::string> messages;  // a word of each message shown
        int staircases;
        int lengthKinds;
        int lengths;  // of the first length kind
        int lfKinds;
        int extensions;  // of the first level/field kind
    };
    // A missing count is taken as 0, so "1500,-20,+30" reports 0 declared and 3 supplied. The
    // messages are compared in order: in the last row the outer list LengthKinds is reported
    // before the Lengths inside it.
    const Case cases[] = {
        {"[2]1500;[0];[0];", {"Number of declared (2) and actualy supplied (1)"}, 1, 0, 0, 0, 0},
        {"[1]1500,3000;[0];[0];",
         {"Number of declared (1) and actualy supplied (2)"},
         2,
         0,
         0,
         0,
         0},
        {"[2];[0];[0];", {}, 0, 0, 0, 0, 0},  // no value: no staircase, no message
        {"1500,-20,+30;;;", {"Number of declared (0) and actualy supplied (3)"}, 3, 0, 0, 0, 0},
        {"[0];[1]{'S';[0]},{'R';[0]};[0];", {"LengthKinds"}, 0, 2, 0, 0, 0},
        {"[0];[3]{'S';[0]};[0];", {"LengthKinds"}, 0, 1, 0, 0, 0},
        {"[0];[1]{'S';[1]{1;2;3;4},{5;6;7;8}};[0];", {"Lengths"}, 0, 1, 2, 0, 0},
        {"[0];[1]{'S';[3]{1;2;3;4}};[0];", {"Lengths"}, 0, 1, 1, 0, 0},
        {"[0];[0];[1]{1;2;'A';'H';'S';'S';[0]},{1;2;'Z';'H';'S';'S';[0]};",
         {"LF_Kinds"},
         0,
         0,
         0,
         2,
         0},
        {"[0];[0];[2]{1;2;'A';'H';'S';'S';[0]};", {"LF_Kinds"}, 0, 0, 0, 1, 0},
        {"[0];[0];[1]{1;2;'A';'H';'S';'S';[0]{1;2;3;'M'}};", {"Extensions"}, 0, 0, 0, 1, 1},
        {"[0];[0];[1]{1;2;'A';'H';'S';'S';[2]{1;2;3;'M'}};", {"Extensions"}, 0, 0, 0, 1, 1},
        // Without any count every list is one element longer than counted.
        {";{'S';{1;2;3;4}};{1;2;'A';'H';'S';'S';{1;2;3;'M'}};",
         {"LengthKinds", "Lengths", "LF_Kinds", "Extensions"},
         0,
         1,
         1,
         1,
         1},
    };
    for (const Case& c : cases) {
        // Collects the messages instead of opening windows. A new collector for each case keeps
        // the count of one row out of the next.
        platform::ScopedHeadlessMessageBoxes boxes;
        auto lex = Start(head + c.lists + "}");
        auto s = ReadStripeElement(*lex);
        ASSERT_NE(s, nullptr) << c.lists;
        // A wrong count is not a tokenizer error; if it were, the element would be dropped.
        EXPECT_TRUE(lex->errors.empty()) << c.lists;
        EXPECT_EQ(lex->Token(), c_Token::SY_RBRACE) << c.lists;
        EXPECT_EQ(s->Staircases.GetSize(), c.staircases) << c.lists;
        EXPECT_EQ(s->LengthKinds.GetSize(), c.lengthKinds) << c.lists;
        // Only the first entry is looked at, and only where the case has one.
        if (c.lengthKinds > 0) {
            EXPECT_EQ(s->LengthKinds.GetAt(0)->Lengths.GetSize(), c.lengths) << c.lists;
        }
        EXPECT_EQ(s->LF_Kinds.GetSize(), c.lfKinds) << c.lists;
        if (c.lfKinds > 0) {
            EXPECT_EQ(s->LF_Kinds.GetAt(0)->Extensions.GetSize(), c.extensions) << c.lists;
        }
        const auto shown = boxes->Shown();
        ASSERT_EQ(shown.size(), c.messages.size()) << c.lists;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_NE(shown[i].text.find(c.messages[i]), std::string::npos)
                << c.lists << ": " << shown[i].text;
        }
    }
}

TEST(StripeElement, CountMessageNamesFileAndLine) {
    platform::ScopedHeadlessMessageBoxes boxes;
    std::istringstream in("0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;\n[0];\n[1]{'S';[0]},\n{'R';[0]};[0];}");
    // A tokenizer over a stream with a file name, since the message has to quote that name. It
    // does not stand on a token yet, so NextToken has to be called by hand, which Start does on
    // its own.
    myLexic lex(in, "/tmp/p.tkp");
    lex.NextToken();
    ASSERT_NE(ReadStripeElement(lex), nullptr);
    const auto shown = boxes->Shown();
    ASSERT_EQ(shown.size(), 1u);
    // Text 228 (in the program's language) with the file and the line.
    EXPECT_NE(shown[0].text.find("'/tmp/p.tkp':\r\n\n"), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find("LengthKinds"), std::string::npos) << shown[0].text;
    EXPECT_EQ(shown[0].text.substr(shown[0].text.size() - 3), "(4)");
}

TEST(StripeElement, AnErrorDropsTheElement) {
    // Each text breaks in another part: the eighth number, an ends group with two of its four
    // values, the third number of a length, a number where a kind letter belongs, and an optimise
    // article without its name.
    const char* texts[] = {
        "0;0;0;0;0;0;0;x",
        "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;{1;2};[0];[0];[0];}",
        "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;[0];[1]{'S';[1]{1;2;x}};[0];}",
        "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;[0];[0];[1]{1;2;3;'H';'S';'S';[0]};}",
        "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;[0];[0];[0]; OptimiseArticles(A) { [1] {1;x} } }",
    };
    for (const char* text : texts) {
        platform::ScopedHeadlessMessageBoxes boxes;
        auto lex = Start(text);
        // No partial element is returned, unlike sections and scaffold components, which keep the
        // fields read before the damage.
        EXPECT_EQ(ReadStripeElement(*lex), nullptr) << text;
        EXPECT_FALSE(lex->errors.empty()) << text;
    }
}

TEST(StripesBlock, WritesEverySlotAndReadsBack) {
    c_StripeSettingsArray settings;
    std::unique_ptr<TStripeSettings> s0 = Example();
    settings.Add(s0);
    std::unique_ptr<TStripeSettings> s2 = std::make_unique<TStripeSettings>(2, 0);
    s2->Wall_Distance = 250;
    // The array files an element under its own stripe number, so this goes to slot 2 and slot 1
    // stays empty: two elements, three slots.
    settings.Add(s2);
    // Only stripe 2 has ends. Stripe 0 is therefore written with the empty group.
    const StripeEndsLookup ends = [](int n) -> std::optional<StripeEnds> {
        if (n == 2) return StripeEnds{-300, 450, true, true};
        return std::nullopt;
    };
    std::string out;
    WriteStripes(out, settings, ends, false);
    // Searching backwards from position 0 can match only at the start, so this means "begins with
    // the header".
    EXPECT_EQ(out.rfind(kStripesHeader, 0), 0u);
    EXPECT_NE(out.find(" [3] // Stripes\n { // Stripe (0)\n"), std::string::npos);
    // An empty slot keeps its separator.
    EXPECT_NE(
        out.find(" },\n,\n { // Stripe (2)\n  2;2;0;0;0;0;0;250;0;0;0;0;0;0;0;{-300;450;1;1};\n"),
        std::string::npos)
        << out;
    // The last 16 characters: the last element is closed without a comma before the block ends.
    EXPECT_EQ(out.substr(out.size() - 16), " }\n} // Stripes\n");

    std::string presettings;
    // With the last argument true only the first element is written and the count becomes 1.
    WriteStripes(presettings, settings, ends, true);
    EXPECT_NE(presettings.find(" [1] // Stripes\n"), std::string::npos);
    EXPECT_EQ(presettings.find("Stripe (2)"), std::string::npos);

    auto lex = Start(out + "x");
    c_StripeSettingsArray back;
    // Stripe 5 must not survive the read. If it did, the count below would be 3.
    std::unique_ptr<TStripeSettings> old = std::make_unique<TStripeSettings>(5, 0);
    back.Add(old);
    // In this mode the result is the filled array, and the returned pointer stays null.
    EXPECT_EQ(ReadStripes(*lex, &back, false), nullptr);
    EXPECT_TRUE(lex->errors.empty());
    EXPECT_EQ(lex->TextValue(), "x");
    EXPECT_EQ(back.GetCount(), 2) << "emptied first";
    ASSERT_NE(back.GetAt(2), nullptr);
    EXPECT_TRUE(back.GetAt(2)->OverstandsRead);
    EXPECT_EQ(back.GetAt(2)->LeftOverstand, -300);
    std::string again;
    // The same lookup is passed again because the writer takes the ends from it and not from the
    // overstands just read.
    WriteStripes(again, back, ends, false);
    EXPECT_EQ(again, out);
}

TEST(StripesBlock, SeparatorsDuplicatesAndPresettings) {
    // The '%' holds the place of the stripe number.
    const std::string el = "{%;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;[0];[0];[0];}";
    auto element = [&el](int n, int wallDistance) {
        std::string e = el;
        e.replace(e.find('%'), 1, std::to_string(n));
        // The searched text is 15 characters long and begins right behind the number. Its seventh
        // zero is the eighth field, the wall distance: element(1, 100) begins with
        // {1;0;0;0;0;0;0;100;.
        e.replace(e.find(";0;0;0;0;0;0;0;"), 15,
                  ";0;0;0;0;0;0;" + std::to_string(wallDistance) + ";");
        return e;
    };
    // Commas optional, empty entries skipped, a second element of the same
    // number dropped, an element beyond 10000 dropped.
    const std::string text = "Stripes(A,B(C)) { [9] " + element(1, 100) + element(3, 300) + ",," +
                             element(1, 999) + "," + element(10001, 5) + "}";
    auto lex = Start(text);
    c_StripeSettingsArray back;
    EXPECT_EQ(ReadStripes(*lex, &back, false), nullptr);
    EXPECT_TRUE(lex->errors.empty());
    EXPECT_EQ(back.GetCount(), 2);
    // The first element of a number wins: 100 stays and the later 999 is dropped.
    EXPECT_EQ(back.GetAt(1)->Wall_Distance, 100);
    // The size follows from the highest number kept, 3, which gives the slots 0 to 3. Neither the
    // announced 9 nor the dropped 10001 makes the array larger.
    EXPECT_EQ(back.GetSize(), 4);

    // Presettings mode: the first complete element, the array untouched.
    auto lex2 = Start(text);
    c_StripeSettingsArray untouched;
    // The array is passed although it must stay empty; the element comes back as the return value
    // and belongs to the caller.
    auto first = ReadStripes(*lex2, &untouched, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Stripe_No, 1);
    EXPECT_EQ(untouched.GetSize(), 0);
}

}  // namespace
