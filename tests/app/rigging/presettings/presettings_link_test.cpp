// The presettings link on the sample house: what the kernel's dialogs are
// given, what comes back through the presettings callback, and what a
// record, table or transfer that fails its check leaves behind (nothing).
#include <cstring>
#include <fstream>
#include <limits>

#include "app/doc/log_file.h"
#include "app/model/scaffold/stripe_settings.h"
#include "platform/base/files.h"
#include "tests/app/rigging/presettings/presettings_fixture.h"

namespace {

// The sample's stripe 1 carries this value as its left end marker, and the scaffold dialog's
// record is expected to show the marker itself, not a distance worked out from it.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A kind the settings don't have and a kind without lengths both give an empty vector, because the
// loop condition tests the pointer before using it. KindLetters is what tells the two apart.
std::vector<int32_t> LengthsOf(const TStripeSettings& s, char kind) {
    std::vector<int32_t> lengths;
    const TLengthKind* k = s.FindLengthKind(kind);
    for (int i = 0; k && i < k->Lengths.GetSize(); ++i)
        lengths.push_back(k->Lengths.GetAt(i)->Measurement);
    return lengths;
}

// The letters come in stored order, so comparing the string checks the order of the kinds as well
// as which ones are there.
std::string KindLetters(const TStripeSettings& s) {
    std::string letters;
    for (int i = 0; i < s.LengthKinds.GetSize(); ++i) letters += s.LengthKinds.GetAt(i)->LengthKind;
    return letters;
}

}  // namespace

// ------------------------------------------------------------- tables

TEST_F(PresettingsTest, StripeListHasOneNineCharacterFieldPerStripeNumber) {
    // Deleting 2 and 4 leaves one gap before stripe 3 and one after it, so the text shows both a
    // blank field in the middle and blanks at the end.
    doc->DeleteStripeSettings(2);
    doc->DeleteStripeSettings(4);
    const std::string text = BuildStripeListText(*doc);
    // Stripe n is found at offset 9 * n: stripe 3 starts at 27 and the first four fields end at
    // 36. A deleted stripe therefore keeps nine blanks, or the later fields would move to a wrong
    // number.
    ASSERT_EQ(text.size() % 9, 0u);
    ASSERT_GE(text.size(), 36u);
    EXPECT_EQ(text.substr(0, 36),
              std::string(" VORGABE ") + " [ 1]    " + std::string(9, ' ') + " [ 3]    ");
    EXPECT_EQ(text.find_first_not_of(' ', 36), std::string::npos);

    // Built on the first show and kept; the undo text carries the field.
    ShowScaffoldSettingsDlg(*doc, 1);
    const StripeListBlock& block = GetStripeListBlock();
    EXPECT_EQ(block.FieldWidth, 9);
    EXPECT_EQ(block.CurrentStripe, 1);
    // The string is built from TextLength, so the check doesn't depend on a terminator behind the
    // last field.
    EXPECT_EQ(std::string(block.Text, static_cast<size_t>(block.TextLength)), text);
    ResetPresettingsTexts();
    // A width of -1 with a null text is the state without a list. The fixture resets to it before
    // and after a test, so that one test's list isn't shown to the next.
    EXPECT_EQ(GetStripeListBlock().FieldWidth, -1);
    EXPECT_EQ(GetStripeListBlock().Text, nullptr);
}

// The expected index is 3 * level + field kind - 1, with G, Z, A as levels 0 to 2 and I, H, A as
// kinds 0 to 2. (Z, H) gives 3 + 1 - 1 = 3 and (A, A) gives 6 + 2 - 1 = 7. (G, I) would give -1,
// which is also the answer for unknown letters.
TEST_F(PresettingsTest, KindCodeTableHasAnEntryPerLevelAndFieldKindButGI) {
    const std::pair<std::pair<char, char>, int> entries[] = {
        {{'G', 'H'}, 0},  {{'G', 'A'}, 1},  {{'Z', 'I'}, 2},  {{'Z', 'H'}, 3},
        {{'Z', 'A'}, 4},  {{'A', 'I'}, 5},  {{'A', 'H'}, 6},  {{'A', 'A'}, 7},
        {{'G', 'I'}, -1}, {{'X', 'H'}, -1}, {{'A', 'X'}, -1}, {{'\0', 'H'}, -1}};
    for (const auto& [kinds, entry] : entries)
        EXPECT_EQ(KindCodeEntryOf(kinds.first, kinds.second), entry) << kinds.first << kinds.second;

    TStripeSettings s(1, 0);
    TLF_Kind* zh = s.LF_Kinds.Add(std::make_unique<TLF_Kind>('Z', 'H', 'S', 'T', 732, 2000));
    zh->Extensions.Add(std::make_unique<TExtension>('R', 501, 1, 7));
    // The lower-case letter has a slot of its own, 7, next to 'G' in slot 6, so the look-up has to
    // tell upper from lower case.
    zh->Extensions.Add(std::make_unique<TExtension>('g', 12, 3, 4));
    zh->Extensions.Add(std::make_unique<TExtension>('X', 99, 99, 99));     // no slot
    zh->Extensions.Add(std::make_unique<TExtension>('R', 502, 2, 8));      // later one wins
    s.LF_Kinds.Add(std::make_unique<TLF_Kind>('G', 'I', 'S', 'S', 1, 1));  // no entry
    s.LF_Kinds.Add(std::make_unique<TLF_Kind>('A', 'A', 'K', 'S', 300, 1000));
    KindCodeTable table;
    // Filling the table with non-zero bytes first makes the zeros expected below meaningful: they
    // can only be there if FillKindCodeTable wrote them, also in the entries for which the
    // settings have no kind.
    std::memset(&table, 0x5A, sizeof table);
    FillKindCodeTable(s, table);

    const KindCodeEntry& z = table.Entries[3];
    EXPECT_EQ(z.Width, 732);
    EXPECT_EQ(z.W_Kind, 'S');
    EXPECT_EQ(z.H_Kind, 'T');
    EXPECT_EQ(z.Present, 0);
    EXPECT_EQ(z.Slots[0].Ext_Typ, 502);
    EXPECT_EQ(z.Slots[0].Service_No, 8);
    EXPECT_EQ(z.Slots[7].Ext_Typ, 12);  // 'g' follows "RBUVSEG"
    // Four extensions went in and two slots are used: the second 'R' replaced the first, and 'X'
    // was dropped. A leftover of the 0x5A filling would raise the count.
    int used = 0;
    for (const KindCodeSlot& slot : z.Slots) used += slot.Ext_Typ != 0;
    EXPECT_EQ(used, 2);
    EXPECT_EQ(table.Entries[7].Width, 300);
    EXPECT_EQ(table.Entries[7].W_Kind, 'K');
    // Entry 0 is among these because the (G, I) kind has width 1: had it been written to the first
    // entry instead of being skipped, the width there wouldn't be 0.
    for (int e : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(table.Entries[e].Width, 0) << e;
}

// 'U' is stored before 'S' but sent after it, so the order of the kinds doesn't follow the stored
// order. Within 'S' the stored order holds, which puts 2572 in record 2, behind the start record
// and 3072.
TEST_F(PresettingsTest, MeasurementsAreSentAfterAStartRecordKindByKind) {
    TStripeSettings s(1, 0);
    TLengthKind* u = s.LengthKinds.Add(std::make_unique<TLengthKind>('U'));
    u->Lengths.Add(std::make_unique<TMeasurement>(6144, 2, 5, 1));
    TLengthKind* st = s.LengthKinds.Add(std::make_unique<TLengthKind>('S'));
    st->Lengths.Add(std::make_unique<TMeasurement>(3072, 1, 7, 1));
    st->Lengths.Add(std::make_unique<TMeasurement>(2572, 2, 8, 2));
    const auto records = MeasurementsToSend(s);
    std::string kinds;
    for (const auto& r : records) {
        EXPECT_EQ(r.Cmd, 'P');
        // The start record has a zero kind; it is written as '0' so that it shows in the string.
        kinds += r.Kind ? r.Kind : '0';
    }
    EXPECT_EQ(kinds, "0SSU");
    EXPECT_EQ(records[2].Measurement, 2572);
    EXPECT_EQ(records[2].Anchor_Grid, 2);
    EXPECT_EQ(records[2].Service_No, 8);
    EXPECT_EQ(records[2].Priority, 2);
}

// ------------------------------------------------------ scaffold dialog

TEST_F(PresettingsTest, ScaffoldDialogChangesDistancesAndEndsOfAStripe) {
    ShowScaffoldSettingsDlg(*doc, 1);
    EXPECT_EQ(OpenPresettingsDialogs(), (PresettingsDialogsOpen{true, false, false}));
    EXPECT_EQ(g_CurrentDoc, doc.get());
    ASSERT_NE(kernel.record, nullptr);
    // The record belongs to the link, and the kernel got only its address. Writing through this
    // reference is how a planner's input reaches the link when the dialog reports.
    ScaffoldDialogRecord& r = *kernel.record;
    EXPECT_EQ(r.Stripe_No, 1);
    EXPECT_EQ(r.Manufact_No, 1);
    EXPECT_EQ(r.System_No, 2);
    EXPECT_EQ(r.Wrench_Size, 19);
    // The language field is four characters filled up with blanks, so exactly four are read.
    EXPECT_EQ(std::string(r.Language1, 4), "DE  ");
    EXPECT_EQ(r.LeftOverstand, kMax);
    EXPECT_EQ(r.Wall_Distance, 270);
    EXPECT_EQ(r.Eaves_Distance, 1300);
    EXPECT_EQ(r.Circle_Mode, 2250);
    EXPECT_EQ(r.ProjectTexts[0].Text, nullptr) << "project texts only for the presettings";

    r.Wall_Distance = 300;
    r.Eaves_Distance = 1000;
    r.LeftOverstand = 500;
    // Dialog 1 with action 1 is the scaffold dialog's "apply and close". The link reads the record
    // only through this report; the edits above do nothing by themselves.
    Report(1, 1);

    EXPECT_EQ(OpenPresettingsDialogs(), PresettingsDialogsOpen{});
    const TStripeSettings& s = *doc->GetStripeSettings(1);
    EXPECT_EQ(s.Wall_Distance, 300);
    EXPECT_EQ(s.Eaves_Distance, 1000);
    // Heights are in millimetres: 6000 - 1000 = 5000. With the 1300 the dialog started from it was
    // 4700, so a new eaves distance has to carry on to Y_Abs and to the stripe's TopHeight.
    EXPECT_EQ(s.Y_Abs, 5000) << "6 m eaves less 1 m";
    EXPECT_EQ(doc->GetStripe(1)->TopHeight, 5000);
    EXPECT_EQ(doc->GetStripe(1)->LeftOverstand, 500);
    // Giving the end a distance in place of its marker locks it, and it locks the right end of
    // stripe 4, which meets it at the corner.
    EXPECT_TRUE(doc->GetStripe(1)->LeftLocked);
    EXPECT_TRUE(doc->GetStripe(4)->RightLocked) << "the facing end of the west wall's stripe";
    EXPECT_EQ(doc->GetStripeSettings(2)->Wall_Distance, 270);
    EXPECT_TRUE(doc->IsModified());
    // The undo text is the dialog's name followed by the stripe's nine-character list field,
    // trailing blanks included.
    EXPECT_EQ(LastUndoText(), "Rüstvorgaben [ 1]    ");
    EXPECT_FALSE(view.hints.empty());

    const auto reopened = SavedAndReopened();
    const TStripeSettings& saved = *reopened->GetStripeSettings(1);
    EXPECT_EQ(saved.Wall_Distance, 300);
    EXPECT_EQ(saved.Eaves_Distance, 1000);
    EXPECT_EQ(reopened->GetStripe(1)->LeftOverstand, 500);
    EXPECT_TRUE(reopened->GetStripe(1)->LeftLocked);
}

TEST_F(PresettingsTest, ScaffoldRecordWithABadValueChangesNothing) {
    // The array is static so that the lambda below can use it without a capture; only lambdas
    // without one convert to the plain function pointer in Case. It is filled to its last byte and
    // has no terminator.
    static char longText[300];
    std::memset(longText, 'x', sizeof longText);
    struct Case {
        const char* what;
        int stripe;
        void (*spoil)(ScaffoldDialogRecord&);
    };
    // The text and language cases open the project's presettings, stripe 0, because the project
    // texts are handed over only there. The other cases spoil values of an ordinary stripe.
    const Case cases[] = {
        {"angle", 1, [](ScaffoldDialogRecord& r) { r.Angle_Mode = 40000; }},
        {"distance", 1, [](ScaffoldDialogRecord& r) { r.Wall_Distance = 20'000'000; }},
        {"end offset", 1, [](ScaffoldDialogRecord& r) { r.LeftOverstand = -20'000'000; }},
        {"system", 1, [](ScaffoldDialogRecord& r) { r.Manufact_No = -3; }},
        {"text", 0, [](ScaffoldDialogRecord& r) { r.ProjectTexts[0].NewValue = longText; }},
        {"language", 0, [](ScaffoldDialogRecord& r) { std::memcpy(r.Language1, "D1  ", 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing the project's text before and after covers more than the spoiled field: the
        // good Roof_Distance would show up here if the record were taken over value by value.
        const std::string before = ProjectText(*doc);
        const int undo = doc->GetUndoCount();
        ShowScaffoldSettingsDlg(*doc, c.stripe);
        ASSERT_NE(kernel.record, nullptr);
        // A good change beside the bad one is not taken either.
        kernel.record->Roof_Distance = 2500;
        c.spoil(*kernel.record);
        Report(1, 1);
        EXPECT_EQ(ProjectText(*doc), before);
        EXPECT_EQ(doc->GetUndoCount(), undo);
        // A refused record still closes the dialog, so the next case starts with a new show and a
        // freshly filled record.
        EXPECT_FALSE(OpenPresettingsDialogs().scaffold);
    }
}

TEST_F(PresettingsTest, ProjectPresettingsTakeTextsLanguageAndSystemForEveryStripe) {
    ShowScaffoldSettingsDlg(*doc, 0);
    ASSERT_NE(kernel.record, nullptr);
    ScaffoldDialogRecord& r = *kernel.record;
    EXPECT_STREQ(r.ProjectTexts[0].Text, "Einfamilienhaus");
    EXPECT_STREQ(r.ProjectTexts[1].Text, "Corvane");
    EXPECT_STREQ(r.ProjectTexts[4].Text, "Familie Berger");
    // A null NewValue means the text was not edited. Only texts 0 and 4 get one below, and those
    // are the two the test expects to change.
    EXPECT_EQ(r.ProjectTexts[0].NewValue, nullptr);
    EXPECT_EQ(r.ProjectNumber2, 4.0);
    EXPECT_EQ(r.LeftOverstand, 0);

    r.ProjectTexts[0].NewValue = "Neubau Kurz";
    r.ProjectTexts[4].NewValue = "Familie Kurz";
    std::memcpy(r.Language1, "UK  ", 4);
    // These are two UTF-8 bytes and two blanks, filling the four-byte field. The document is
    // expected to keep the two bytes without the blanks, just as "UK  " becomes "UK".
    std::memcpy(r.Language2, "\xC2\xA3  ", 4);
    r.System_No = 4;
    r.Wall_Distance = 350;
    // Action 0 applies without closing, and mode 0 names field 0 of the stripe list, " VORGABE ",
    // in the undo text.
    Report(1, 0, 0);
    EXPECT_TRUE(OpenPresettingsDialogs().scaffold) << "apply and stay open";

    EXPECT_EQ(doc->m_Project.Name, "Neubau Kurz");
    EXPECT_EQ(doc->GetTitle(), "Neubau Kurz");
    EXPECT_EQ(doc->m_Project.Client, "Familie Kurz");
    EXPECT_EQ(doc->Project_Country_KZ, "UK");
    EXPECT_EQ(doc->m_LanguageName, "\xC2\xA3");
    EXPECT_EQ(kernel.calls.back(), "setDbLanguage UK");
    EXPECT_EQ(doc->GetStripeSettings(0)->System_No, 4);
    EXPECT_EQ(doc->GetStripeSettings(0)->Wall_Distance, 350);
    // The project's values spread unevenly: the system reaches stripes 1 to 4, while the new wall
    // distance of 350 stays with stripe 0 and the stripes keep 270.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const TStripeSettings& s = *doc->GetStripeSettings(n);
        EXPECT_EQ(s.System_No, 4) << "the system goes to every stripe";
        EXPECT_EQ(s.Wall_Distance, 270) << "its distances stay";
    }
    // The eaves distance wasn't touched, so the height is still 6000 - 1300 = 4700.
    EXPECT_EQ(doc->GetStripeSettings(1)->Y_Abs, 4700);
    EXPECT_EQ(LastUndoText(), "Rüstvorgaben VORGABE ");

    const auto reopened = SavedAndReopened();
    EXPECT_EQ(reopened->m_Project.Name, "Neubau Kurz");
    EXPECT_EQ(reopened->Project_Country_KZ, "UK");
    EXPECT_EQ(reopened->GetStripeSettings(3)->System_No, 4);
}

TEST_F(PresettingsTest, ProjectWrenchSizeWaitsForTheKeptScaffoldToGo) {
    doc->m_bScaffoldExists = true;
    doc->m_bScaffoldKept = true;
    // Both rounds send the same two changes and differ only in the answer. Action 1 closes the
    // dialog after each, so the second show starts from the document's values again.
    for (platform::MessageBoxAnswer answer : {platform::IDNO, platform::IDYES}) {
        boxes->QueueAnswer(answer);
        ShowScaffoldSettingsDlg(*doc, 0);
        kernel.record->Wrench_Size = 22;
        kernel.record->System_No = 4;
        Report(1, 1, 0);
    }
    // Refused first: nothing; agreed then: the wrench size alone.
    ASSERT_EQ(boxes->Shown().size(), 2u);
    const TStripeSettings& s = *doc->GetStripeSettings(0);
    EXPECT_EQ(s.Wrench_Size, 22);
    // Agreeing takes the wrench size but not the system sent in the same record, which stays 2.
    EXPECT_EQ(s.System_No, 2);
    EXPECT_FALSE(doc->m_bScaffoldExists);
    // The new wrench size also reaches a stripe's own settings, not only the project's.
    EXPECT_EQ(doc->GetStripeSettings(2)->Wrench_Size, 22);
}

// ----------------------------------------------------- extension dialog

TEST_F(PresettingsTest, ExtensionTableChangesSizesAddsAndDeletesKinds) {
    ShowExtensionSettingsDlg(*doc, 1);
    EXPECT_EQ(kernel.calls.back(), "extensionShow 1,2");
    ASSERT_NE(kernel.table, nullptr);
    // The kernel edits the link's own table and not a copy, so changes made through this pointer
    // are what the report reads.
    ASSERT_EQ(kernel.table, CurrentKindCodeTable());
    KindCodeTable& t = *kernel.table;
    EXPECT_EQ(t.Entries[3].Width, 732);             // (Z, H)
    EXPECT_EQ(t.Entries[3].Slots[5].Ext_Typ, 411);  // its 'E'
    EXPECT_EQ(t.Entries[7].Width, 0);               // no (A, A)

    // Present stays as the link filled it, and the new width is still taken. Present = 1 is for
    // entries whose slots count: with a slot in use the kind is added, with none it is deleted.
    t.Entries[3].Width = 1088;
    t.Entries[7].Present = 1;
    t.Entries[7].W_Kind = 'K';
    t.Entries[7].H_Kind = 'S';
    t.Entries[7].Width = 300;
    t.Entries[7].Height = 1000;
    t.Entries[7].Slots[16] = {700, 1, 42};  // 'M'
    t.Entries[6].Present = 1;               // (A, H) without extensions: deleted
    std::memset(t.Entries[6].Slots, 0, sizeof t.Entries[6].Slots);
    // The link frees the table while handling this report, so t and kernel.table must not be used
    // after it.
    Report(2, 1);

    EXPECT_EQ(CurrentKindCodeTable(), nullptr) << "freed when the dialog closes";
    const TStripeSettings& s = *doc->GetStripeSettings(1);
    EXPECT_EQ(s.FindLFKind('Z', 'H')->Width, 1088);
    EXPECT_EQ(s.FindLFKind('A', 'H'), nullptr);
    const TLF_Kind* aa = s.FindLFKind('A', 'A');
    ASSERT_NE(aa, nullptr);
    EXPECT_EQ(aa->Width, 300);
    EXPECT_EQ(aa->Height, 1000);
    ASSERT_EQ(aa->Extensions.GetSize(), 1);
    EXPECT_EQ(aa->Extensions.GetAt(0)->Ext_Kind, 'M');
    EXPECT_EQ(aa->Extensions.GetAt(0)->Service_No, 42);
    // The width of (Z, H) is also the stripe's width, so the change has to rebuild the stripe and
    // not only store the setting.
    EXPECT_EQ(doc->GetStripe(1)->Width, 1088) << "the stripe was rebuilt with the new width";
    EXPECT_EQ(doc->GetStripeSettings(2)->FindLFKind('Z', 'H')->Width, 732);
    EXPECT_EQ(LastUndoText(), "Ausbauvorgaben [ 1]    ");

    const auto reopened = SavedAndReopened();
    EXPECT_EQ(reopened->GetStripeSettings(1)->FindLFKind('Z', 'H')->Width, 1088);
    EXPECT_NE(reopened->GetStripeSettings(1)->FindLFKind('A', 'A'), nullptr);
}

TEST_F(PresettingsTest, ExtensionTableOfTheProjectGoesToEveryStripe) {
    ShowExtensionSettingsDlg(*doc, 0);
    kernel.table->Entries[0].Height = 2500;  // (G, H)
    Report(2, 1, 0);
    // The loop starts at 0, so the project's own settings are checked along with the four stripes.
    for (int n = 0; n <= 4; ++n)
        EXPECT_EQ(doc->GetStripeSettings(n)->FindLFKind('G', 'H')->Height, 2500) << n;
}

TEST_F(PresettingsTest, ExtensionTableWithABadEntryChangesNothing) {
    struct Case {
        const char* what;
        void (*spoil)(KindCodeTable&);
    };
    // One case each for a Present value other than 0 and 1, a new kind whose W_Kind and H_Kind
    // were never set, and a size far out of range. The whole table is refused each time, including
    // the good width in entry 3.
    const Case cases[] = {
        {"present flag", [](KindCodeTable& t) { t.Entries[4].Present = 2; }},
        {"kind letter",
         [](KindCodeTable& t) {
             t.Entries[7].Present = 1;  // a new kind without letters
             t.Entries[7].Slots[0].Ext_Typ = 5;
         }},
        {"size", [](KindCodeTable& t) { t.Entries[3].Height = -20'000'000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = ProjectText(*doc);
        ShowExtensionSettingsDlg(*doc, 1);
        kernel.table->Entries[3].Width = 1088;  // good, and not taken either
        c.spoil(*kernel.table);
        Report(2, 1);
        EXPECT_EQ(ProjectText(*doc), before);
        EXPECT_EQ(CurrentKindCodeTable(), nullptr);
    }
}

TEST_F(PresettingsTest, ExtensionDialogThatDoesNotOpenKeepsNoTable) {
    // An answer of 0 means the dialog didn't open. The link then has to drop the table it built
    // for the show; the script's kernel.table still holds the old address and isn't used here.
    kernel.extensionAnswer = 0;
    ShowExtensionSettingsDlg(*doc, 1);
    EXPECT_FALSE(OpenPresettingsDialogs().extension);
    EXPECT_EQ(CurrentKindCodeTable(), nullptr);
    // A report of a dialog that is not open is not taken.
    const std::string before = ProjectText(*doc);
    Report(2, 1);
    EXPECT_EQ(ProjectText(*doc), before);
}

// -------------------------------------------------------- field lengths

TEST_F(PresettingsTest, FieldLengthsComeBackFromTheMeasuresDialog) {
    ShowMeasuresSettingsDlg(*doc, 1);
    // The link calls measuresShow twice. The script answers 0 to the negative manufacturer, and
    // the dialog opens on the second call, with the stripe's manufacturer 1 and system 2.
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"measuresShow -1,0", "measuresShow 1,2"}));
    EXPECT_TRUE(OpenPresettingsDialogs().measures);
    std::string sentKinds;
    for (const auto& r : kernel.sent) sentKinds += r.Kind ? r.Kind : '0';
    // One start record, then three lengths each for 'S' and 'E' and six for 'R': 13 records in
    // all.
    EXPECT_EQ(sentKinds, "0SSSEEERRRRRR");

    // These answers wait in the script's queue. The link fetches them with "G" records once the
    // dialog reports, until the script has none left and returns 0.
    kernel.Answer('S', 2572, 2, 0, 1);
    kernel.Answer('S', 1572, 0, 0, 2);
    kernel.Answer('S', 999, 0, 0, 0);  // no priority: not a length
    kernel.Answer('K', 1088, 0, 3, 1);
    kernel.Answer('U', 6144, 2, 0, 0);  // a kind left without lengths
    Report(3, 1);

    EXPECT_FALSE(OpenPresettingsDialogs().measures);
    const TStripeSettings& s = *doc->GetStripeSettings(1);
    EXPECT_EQ(LengthsOf(s, 'S'), (std::vector<int32_t>{2572, 1572}));
    EXPECT_EQ(LengthsOf(s, 'K'), std::vector<int32_t>{1088});
    EXPECT_EQ(s.FindLengthKind('K')->Lengths.GetAt(0)->Service_No, 3);
    EXPECT_EQ(LengthsOf(s, 'E').size(), 3u) << "kinds not answered stay";
    // Kinds that were there keep their place and the new 'K' goes to the end. 'U' doesn't appear,
    // as its only answer had priority 0.
    EXPECT_EQ(KindLetters(s), "SERK");
    EXPECT_EQ(LengthsOf(*doc->GetStripeSettings(2), 'S').size(), 3u);
    EXPECT_EQ(LastUndoText(), "Längenvorgaben [ 1]    ");

    const auto reopened = SavedAndReopened();
    EXPECT_EQ(LengthsOf(*reopened->GetStripeSettings(1), 'S'), (std::vector<int32_t>{2572, 1572}));
}

TEST_F(PresettingsTest, FieldLengthsWithABadRecordChangeNothing) {
    g_Log.Open(Scratch("VelmLog.txt").string(), "a");
    struct Case {
        const char* what;
        MeasurementTransferRec bad;
        bool endless;
    };
    // A good 1572 goes ahead of the bad record in each case, so the link has to check the complete
    // transfer before it changes the settings. The endless case has no bad record; its lengths are
    // valid but never stop.
    const Case cases[] = {
        {"kind letter", {'G', '1', {0, 0}, 2572, 0, 0, 1}, false},
        {"no kind", {'G', '\0', {0, 0}, 2572, 0, 0, 1}, false},
        {"length", {'G', 'S', {0, 0}, -5, 0, 0, 1}, false},
        {"anchor grid", {'G', 'S', {0, 0}, 2572, -1, 0, 1}, false},
        {"endless", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = ProjectText(*doc);
        const int undo = doc->GetUndoCount();
        ShowMeasuresSettingsDlg(*doc, 1);
        kernel.Answer('S', 1572, 0, 0, 1);
        if (!c.endless) kernel.answers.push_back(c.bad);
        kernel.endless = c.endless;
        Report(3, 1);
        // In the endless round the script answers before it looks at its queue, so the 1572 is
        // still waiting there.
        kernel.answers.clear();
        EXPECT_EQ(ProjectText(*doc), before);
        EXPECT_EQ(doc->GetUndoCount(), undo);
    }
    g_Log.Close();
    const std::string log = platform::ReadFile(Scratch("VelmLog.txt")).value_or("");
    // The log shows how the endless transfer ended: the link gives up past 10000 lengths. Without
    // such a limit the report would never return.
    EXPECT_NE(log.find("Längenvorgaben von Rüstbahn 1 nicht übernommen: mehr als 10000 Längen"),
              std::string::npos)
        << log;
}

// ------------------------------------------------ selection and closing

TEST_F(PresettingsTest, SelectingAStripeRefreshesTheOpenDialogs) {
    ShowScaffoldSettingsDlg(*doc, 1);
    ShowMeasuresSettingsDlg(*doc, 1);
    kernel.calls.clear();
    kernel.sent.clear();

    // With mode 0 the callback selects a stripe, and both arguments are also its answer: *a
    // becomes the manufacturer and *b the system, or *a becomes -1 for a stripe without settings.
    int32_t a = 0;
    int32_t b = 0;
    PresettingsCallback(0, 9, &a, &b);  // beyond the settings
    EXPECT_EQ(a, -1);
    EXPECT_TRUE(kernel.calls.empty());

    // The refused call left -1 here, and a negative *a asks for an import, so it must be set back
    // before the next selection.
    a = 0;
    doc->GetStripeSettings(2)->System_No = 4;
    PresettingsCallback(0, 2, &a, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 4);
    // Only the two open dialogs are refreshed; the extension dialog was never shown. System 4, set
    // on stripe 2 alone, proves that the values come from the newly selected stripe.
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"scaffoldRefresh 1", "measuresRefresh 1,4"}));
    // A refresh passes no record, so the link must refill the one the kernel already points to.
    EXPECT_EQ(kernel.record->Stripe_No, 2);
    EXPECT_EQ(kernel.sent.size(), 13u);
    EXPECT_EQ(PresettingsDialogStripe(), 2);
    EXPECT_EQ(GetStripeListBlock().CurrentStripe, 2);

    // The document's current stripe changing while a dialog is open.
    kernel.calls.clear();
    doc->SetCurrentStripe(3);
    EXPECT_EQ(kernel.record->Stripe_No, 3);
    EXPECT_EQ(kernel.calls.front(), "scaffoldRefresh 1");

    // A null argument is refused.
    PresettingsCallback(0, 2, nullptr, &b);
    // The current stripe is still 3, so the refused call didn't switch to the 2 it named.
    EXPECT_EQ(PresettingsDialogStripe(), 3);

    // Settings deleted meanwhile: the dialog's result goes nowhere.
    doc->DeleteStripeSettings(3);
    kernel.record->Wall_Distance = 999;
    const std::string before = ProjectText(*doc);
    // The target is the dialog's own stripe, 3, not the mode 1 passed here, which only names the
    // undo step. As stripe 3 has no settings any more, the report changes nothing.
    Report(1, 1);
    EXPECT_EQ(ProjectText(*doc), before);
}

TEST_F(PresettingsTest, ClosingTheDocumentRefreshesTheOpenDialogsAndCutsThemOff) {
    ShowScaffoldSettingsDlg(*doc, 1);
    ShowExtensionSettingsDlg(*doc, 1);
    ShowMeasuresSettingsDlg(*doc, 1);
    kernel.calls.clear();
    doc->OnCloseDocument();
    // The value -1 tells the dialogs that no manufacturer or system is left. The scaffold dialog
    // gets it through its record, the other two as arguments.
    EXPECT_EQ(kernel.calls, (std::vector<std::string>{"scaffoldRefresh -1", "measuresRefresh -1,-1",
                                                      "extensionRefresh -1,-1"}));
    EXPECT_EQ(PresettingsDialogStripe(), -1);

    // The closed document gets nothing from a late report.
    OpenSample(*doc);
    // The sample is opened again in the same document object, so the document's address can't show
    // that the report belongs to the project closed before.
    const std::string before = ProjectText(*doc);
    kernel.record->Wall_Distance = 999;
    Report(1, 1);
    EXPECT_EQ(ProjectText(*doc), before);
}

TEST_F(PresettingsTest, ADialogAsksForAnotherDialogOrAnImport) {
    ShowScaffoldSettingsDlg(*doc, 1);
    // With mode -1, *a is the number of the dialog to open: 3 for the lengths, 2 for the
    // extensions.
    int32_t a = 3;
    int32_t b = 0;
    PresettingsCallback(-1, 2, &a, &b);
    EXPECT_TRUE(OpenPresettingsDialogs().measures);
    a = 2;
    PresettingsCallback(-1, 2, &a, &b);
    EXPECT_TRUE(OpenPresettingsDialogs().extension);

    // *a < 0: the stripe imports a presettings file first.
    std::string text = platform::ReadFile(SamplePath()).value();
    // The last three values are the manufacturer, system and wrench size the scaffold dialog shows
    // for the sample: 1, 2 and 19. The file to import gets system 4 and size 21, so imported
    // values can be told from the stripe's own.
    const std::string project = "0;0;-1;1;2;19;";
    ASSERT_NE(text.find(project), std::string::npos);
    text.replace(text.find(project), project.size(), "0;0;-1;1;4;21;");
    const auto file = Scratch("other.tkp");
    platform::WriteFileAtomic(file, text);
    // The headless backend hands this path to the file dialog which the import opens, so it has to
    // be queued before the callback runs.
    platform::Headless().QueueFileAnswer(file.string());
    a = -1;
    PresettingsCallback(0, 2, &a, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(doc->GetStripeSettings(2)->Wrench_Size, 21);
    // The import changes the selected stripe only; stripe 3 keeps system 2.
    EXPECT_EQ(doc->GetStripeSettings(3)->System_No, 2);
    EXPECT_EQ(LastUndoText(), "Rüstvorgaben importieren");
}

TEST_F(PresettingsTest, AFailedImportOfTheDialogsChangesNothing) {
    // The file exists and can be read but holds no project, so the import fails on its content. It
    // must leave neither a change nor an undo step.
    const auto file = Scratch("broken.tks");
    platform::WriteFileAtomic(file, "nothing of a project\n");
    const std::string before = ProjectText(*doc);
    const int undo = doc->GetUndoCount();
    platform::Headless().QueueFileAnswer(file.string());
    int32_t a = -1;
    int32_t b = 0;
    PresettingsCallback(0, 2, &a, &b);
    EXPECT_EQ(ProjectText(*doc), before);
    EXPECT_EQ(doc->GetUndoCount(), undo);
}

// ------------------------------------------------------------- pictures

TEST_F(PresettingsTest, PictureOutlineBecomesTheWallOfTheActiveFacadeEditor) {
    g_Log.Open(Scratch("VelmLog.txt").string(), "a");
    c_Wall* wall = doc->GetWall(1);
    // The link asks this source for the wall when a picture arrives. The lambda refers to the
    // local variable, so the source has to be cleared before the test returns.
    SetActiveFacadeWallSource([&] { return wall; });
    // The first two numbers of each corner are its place on the wall, 10 wide and 7 high, which is
    // why the facade's highest point is expected at 7 afterwards.
    const PictureVertex square[] = {{0, 7, 0, 1}, {10, 7, 1, 1}, {10, 0, 1, 0}, {0, 0, 0, 0}};
    const int undo = doc->GetUndoCount();

    // The count of 3 is what's wrong here, as the array does hold four corners. This case leads to
    // the "wrong num vertices" line looked for in the log.
    PictureRecord three{"south.jpg", 3, square};
    PictureWallCallback(&three);
    PictureRecord noPoints{"south.jpg", 4, nullptr};
    PictureWallCallback(&noPoints);
    // A NaN compares false with any number, so a check that only asks whether a value is too small
    // or too large would let it pass.
    const PictureVertex broken[] = {{0, 7, 0, 1},
                                    {10, std::numeric_limits<float>::quiet_NaN(), 1, 1},
                                    {10, 0, 1, 0},
                                    {0, 0, 0, 0}};
    PictureRecord nan{"south.jpg", 4, broken};
    PictureWallCallback(&nan);
    // The three refused pictures are checked together: the wall has no texture and the undo count
    // is the one from before the first.
    EXPECT_EQ(wall->m_hasTexture, 0);
    EXPECT_EQ(doc->GetUndoCount(), undo);

    PictureRecord picture{"south.jpg", 4, square};
    PictureWallCallback(&picture);
    EXPECT_EQ(wall->m_hasTexture, 1);
    EXPECT_EQ(wall->m_textureFileName, "south.jpg");
    EXPECT_EQ(wall->OuterCount(), 4);
    // The picture replaces the outer contour only; the second contour is the window.
    EXPECT_EQ(wall->ContourCount(), 2u) << "the window stays";
    EXPECT_EQ(wall->m_textureVertices.size(), 4u);
    EXPECT_NEAR(wall->m_facadeMax.y, 7.0, 1e-9);
    EXPECT_EQ(LastUndoText(), "Wand Süd aus Bild übernehmen");
    const int after = doc->GetUndoCount();
    // A picture equal to what the wall already has must not add an undo step that would undo
    // nothing.
    PictureWallCallback(&picture);  // the same picture again: nothing
    EXPECT_EQ(doc->GetUndoCount(), after);

    SetActiveFacadeWallSource(nullptr);
    g_Log.Close();
    const std::string log = platform::ReadFile(Scratch("VelmLog.txt")).value_or("");
    EXPECT_NE(log.find("wrong num vertices"), std::string::npos) << log;
}
