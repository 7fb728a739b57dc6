// The section costing presettings dialog on the sections of the sample
// house: loading, number and time fields, the all-or-nothing store, the
// spreading of the first erection and the last dismantlement.
#include "app/dialogs/section_settings_dlg.h"

#include <cmath>

#include "app/dialogs/section_fields.h"
#include "tests/app/dialogs/dialogs_fixture.h"

namespace {

using SDlg = SectionSettingsDlg;

// Goes through the control's UserType, so a script enters text the way a planner would instead of
// setting the section directly.
void TypeInto(platform::Dialog& d, int id, const char* text) {
    d.GetDlgItem(id)->UserType(text);
}

// Reads the text back from the dialog and not from the section, so a check shows what the planner
// sees, even where the stored value differs.
std::string FieldText(platform::Dialog& d, int id) {
    return d.GetDlgItemText(id);
}

// The costing values of a section, as the project file carries them.
std::string Values(const TSection& s) {
    // Ample for eleven numbers, and snprintf cuts off rather than overruns if it ever is not.
    char text[256];
    // One string holds the values, so a single comparison covers them all and a failure prints
    // both sets. %g keeps six significant digits, so smaller differences do not show. The cast
    // makes Begin_Date fit %lld whatever integer type it has. End_Date is not part of the string.
    std::snprintf(text, sizeof text, "%d %g %g %g %d %d %d %d %d %d %lld", s.Distance_in_km,
                  s.Travelling_time, s.V_average_capacity_in_t, s.Horizontal_time_per_t,
                  s.Carrier_persons, s.Assembly_persons, s.Lift_erections, s.Lift_dismantlements,
                  s.Lift_No, s.Lift_persons, static_cast<long long>(s.Begin_Date));
    return text;
}

// Compared literally with the box the dialog shows, so a change of wording there, line break
// included, must be made here too.
const std::string kConfirmFirst =
    "Eine Änderung der Vorgaben des Erstaufbaus gilt für alle Montagen!\nWeiter?";
const std::string kBadFields = "Es gibt unzulässige Feldangaben!";

}  // namespace

class SectionDialogTest : public DialogsTest {
protected:
    // Element 0 is the first erection, the section whose values the dialog spreads to the other
    // erections after a question.
    TSection& First() { return *doc->m_Erections.GetAt(0); }
    // Appends a section behind the project's own, so element 0 keeps its role. The list takes
    // ownership and the reference points to the section it holds. The constructor knows nothing of
    // the number, which is therefore set afterwards.
    TSection& AddSection(bool erection, int32_t number) {
        SectionsArray& list = erection ? doc->m_Erections : doc->m_Dismantlements;
        TSection& s = *list.Add(std::make_unique<TSection>("Abschnitt", erection));
        s.Section_No = number;
        return s;
    }
};

TEST(SectionFields, NumbersAndTimesAsThePlannerTypesThem) {
    // Comma and point both count as the decimal separator. A second separator or a blank after the
    // digits ends the reading, so "1.000,5" gives 1 and "12 5" gives 12, while a letter or a minus
    // sign refuses the whole text. Empty text reads as 0, not as an error.
    const std::pair<const char*, std::optional<double>> numbers[] = {
        {"12,5", 12.5},        {"12.5", 12.5},       {"", 0.0},        {"  7", 7.0},
        {"7 t", std::nullopt}, {"-3", std::nullopt}, {"1.000,5", 1.0}, {". ,", 0.0},
        {"4x", std::nullopt},  {"0,75", 0.75},       {"12 5", 12.0}};
    for (const auto& [text, value] : numbers) EXPECT_EQ(ReadSectionNumber(text), value) << text;

    // Hours and minutes become decimal hours: 2:06 is 2 + 6/60 = 2.1. Both parts must be there,
    // minutes end at 59, blanks around the parts are accepted, and an hour count too long for an
    // integer is refused instead of wrapping round.
    const std::pair<const char*, std::optional<double>> times[] = {
        {"1:30", 1.5},           {"0:00", 0.0},
        {" 2 : 06 ", 2.1},       {"1:60", std::nullopt},
        {"1", std::nullopt},     {"-1:30", std::nullopt},
        {":30", std::nullopt},   {"1:", std::nullopt},
        {"1:3.5", std::nullopt}, {"99999999999999999999:00", std::nullopt}};
    for (const auto& [text, value] : times) {
        const auto read = ReadSectionTime(text);
        // Must be an ASSERT: if one side is empty the test ends here, before *read is dereferenced
        // below.
        ASSERT_EQ(read.has_value(), value.has_value()) << text;
        if (value) {
            // Sixtieths such as 6/60 have no exact binary form, hence a tolerance instead of
            // equality.
            EXPECT_NEAR(*read, *value, 1e-12) << text;
        }
    }
}

TEST_F(SectionDialogTest, OpensWithTheSectionsValues) {
    SDlg dlg(nullptr, doc.get(), &First());
    // The expectations sit inside the script, so a script that did not run would pass unnoticed.
    // This flag, checked after DoModal, rules that out.
    bool shown = false;
    // The script has to be queued before DoModal, which runs it while the dialog is open. The
    // captured local is still alive then.
    platform::Headless().QueueDialogScript([&shown](platform::Dialog& d) {
        shown = true;
        EXPECT_EQ(d.GetWindowText(), "Kalkulationsvorgaben (Erstaufbau-1)");
        EXPECT_EQ(d.GetDlgItem(SDlg::kBeginDate)->GetDateText(), "25.03.2024");
        EXPECT_EQ(d.GetDlgItem(SDlg::kEndDate)->GetDateText(), " ") << "same dates: no completion";
        EXPECT_FALSE(d.GetDlgItem(SDlg::kEndDate)->IsWindowEnabled());
        EXPECT_EQ(FieldText(d, SDlg::kDistance), "0");
        EXPECT_EQ(FieldText(d, SDlg::kTravellingTime), "0:00");
        EXPECT_EQ(FieldText(d, SDlg::kCapacity), "4.00");
        EXPECT_EQ(FieldText(d, SDlg::kHorizontalTime), "0:20");  // 20 minutes a tonne
        EXPECT_EQ(FieldText(d, SDlg::kAssemblyPersons), "3");
        EXPECT_EQ(FieldText(d, SDlg::kLiftErections), "1");
        EXPECT_EQ(FieldText(d, SDlg::kLiftPersons), "") << "no lift crew: empty";
        EXPECT_EQ(FieldText(d, SDlg::kRailCount), "");
        const platform::Control* lifts = d.GetDlgItem(SDlg::kLift);
        // The list has four lifts, and index 0 stands for lift number 1: choosing index 1 in a
        // later test stores Lift_No 2.
        ASSERT_EQ(lifts->GetCount(), 4);
        EXPECT_EQ(lifts->GetCurSel(), 0);
        EXPECT_EQ(lifts->GetWindowText(), "Handtransport");
        d.ClickButton(platform::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(shown);
}

// The completion date shows once the costing has worked one out, and goes
// again when the dialog is opened on a section without one.
TEST_F(SectionDialogTest, TheCompletionDateShowsOnlyWhenItDiffersFromTheBegin) {
    // Taken before the loop, because both rows are worked out from the same begin. Two days are 2
    // * 86400 = 172800 seconds, which leads from the 25th to the 27th.
    const int64_t begin = First().Begin_Date;
    for (const auto& [end, shown] :
         {std::pair<int64_t, const char*>{begin + 2 * 86400, "27.03.2024"}, {begin, " "}}) {
        First().End_Date = end;
        SDlg dlg(nullptr, doc.get(), &First());
        // A start value the dialog does not produce, so a script that did not run differs from a
        // blank date.
        std::string text = "not shown";
        platform::Headless().QueueDialogScript([&text](platform::Dialog& d) {
            text = d.GetDlgItem(SDlg::kEndDate)->GetDateText();
            d.ClickButton(platform::IDCANCEL);
        });
        dlg.DoModal();
        EXPECT_EQ(text, shown);
    }
}

TEST_F(SectionDialogTest, TypedValuesAreStoredOnOkAndSaved) {
    SDlg dlg(nullptr, doc.get(), &First());
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        // The field accepts a fraction but the section keeps whole kilometres, so 12,5 is stored
        // as 12.
        TypeInto(d, SDlg::kDistance, "12,5");
        // Typed as the time one way and stored doubled: 1:30 is 1.5 hours, so the section gets
        // 3.0, and the next opening halves it again for the field.
        TypeInto(d, SDlg::kTravellingTime, "1:30");
        TypeInto(d, SDlg::kCapacity, "4,5");
        TypeInto(d, SDlg::kCarrierPersons, "2");
        TypeInto(d, SDlg::kHorizontalTime, "0:45");
        TypeInto(d, SDlg::kAssemblyPersons, "4");
        TypeInto(d, SDlg::kLiftErections, "2");
        TypeInto(d, SDlg::kLiftDismantlements, "3");
        // Index 1 is lift number 2. Selecting it fills the crew field at once, before OK, and OK
        // then stores that crew of 2.
        d.GetDlgItem(SDlg::kLift)->UserSelect(1);
        EXPECT_EQ(FieldText(d, SDlg::kLiftPersons), "2") << "the chosen lift's crew";
        d.ClickButton(platform::IDOK);
    });
    // OK on the first erection asks before it stores, so the answer must be waiting before DoModal
    // starts.
    boxes->QueueAnswer(platform::IDYES);
    ASSERT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kConfirmFirst});
    const TSection& s = First();
    EXPECT_EQ(s.Distance_in_km, 12);
    EXPECT_FLOAT_EQ(s.Travelling_time, 3.0f) << "there and back";
    EXPECT_FLOAT_EQ(s.V_average_capacity_in_t, 4.5f);
    EXPECT_EQ(s.Carrier_persons, 2);
    EXPECT_FLOAT_EQ(s.Horizontal_time_per_t, 0.75f);
    EXPECT_EQ(s.Assembly_persons, 4);
    EXPECT_EQ(s.Lift_erections, 2);
    EXPECT_EQ(s.Lift_dismantlements, 3);
    EXPECT_EQ(s.Lift_No, 2);
    EXPECT_EQ(s.Lift_persons, 2);
    EXPECT_TRUE(doc->IsModified());

    // The saved file has to carry the same values, so a field that reaches the section but is not
    // written shows up here.
    const auto reopened = SavedAndReopened();
    EXPECT_EQ(Values(*reopened->m_Erections.GetAt(0)), Values(s));

    // Opened again, the one-way time reads as typed.
    SDlg again(nullptr, doc.get(), &First());
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        EXPECT_EQ(FieldText(d, SDlg::kTravellingTime), "1:30");
        EXPECT_EQ(FieldText(d, SDlg::kCapacity), "4.50");
        d.ClickButton(platform::IDCANCEL);
    });
    again.DoModal();
}

TEST_F(SectionDialogTest, OneBadFieldStoresNothing) {
    // One wrong field in each row: minutes past 59, a missing colon, a minus sign, a letter after
    // the number, letters for a time, and a count that is all digits but exceeds a 32-bit integer
    // (2147483647).
    const std::pair<int, const char*> bad[] = {
        {SDlg::kTravellingTime, "1:60"}, {SDlg::kTravellingTime, "1"},
        {SDlg::kDistance, "-3"},         {SDlg::kCapacity, "4 t"},
        {SDlg::kHorizontalTime, "a:b"},  {SDlg::kAssemblyPersons, "99999999999"}};
    for (const auto& [id, typed] : bad) {
        SCOPED_TRACE(typed);
        boxes->Clear();
        const std::string before = Values(First());
        SDlg dlg(nullptr, doc.get(), &First());
        // Structured bindings cannot be captured by a plain [&] in C++17, so id and typed get
        // copies of their own.
        platform::Headless().QueueDialogScript([&, id = id, typed = typed](platform::Dialog& d) {
            TypeInto(d, SDlg::kLiftErections, "5");  // good, and not stored either
            // A valid date moved on by one day. Begin_Date is part of Values, so the comparison
            // below would notice if it were stored despite the bad field.
            d.GetDlgItem(SDlg::kBeginDate)->UserSetTime(First().Begin_Date + 86400);
            TypeInto(d, id, typed);
            d.ClickButton(platform::IDOK);
            // A refused OK leaves the dialog open with its text, so the planner can correct the
            // one field.
            EXPECT_FALSE(d.IsEnded());
            EXPECT_EQ(FieldText(d, id), typed) << "OK keeps what was typed";
            // "&Setzen" shows the section's values again.
            d.ClickButton(SDlg::kSet);
            EXPECT_EQ(FieldText(d, SDlg::kLiftErections), "1");
            d.ClickButton(platform::IDCANCEL);
        });
        // Two answers, one for OK and one for "&Setzen", since both buttons try to store and ask
        // first.
        for (int i = 0; i < 2; ++i) boxes->QueueAnswer(platform::IDYES);
        EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
        EXPECT_EQ(Values(First()), before);
        // The order shows that the question comes before the check of the fields: even input that
        // is then refused has been confirmed.
        EXPECT_EQ(BoxTexts(),
                  (std::vector<std::string>{kConfirmFirst, kBadFields, kConfirmFirst, kBadFields}));
    }
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(SectionDialogTest, FirstErectionSpeaksForEveryErection) {
    TSection& second = AddSection(true, 2);
    TSection& third = AddSection(true, 3);
    // No comes first on purpose: the sections are still unchanged, so the field falls back to 4.00
    // and the others stay at 0. Yes then brings all three to 6.
    for (platform::MessageBoxAnswer answer : {platform::IDNO, platform::IDYES}) {
        SDlg dlg(nullptr, doc.get(), &First());
        platform::Headless().QueueDialogScript([answer](platform::Dialog& d) {
            TypeInto(d, SDlg::kCapacity, "6");
            d.ClickButton(SDlg::kSet);
            // Refused or stored, the fields show the section afterwards.
            EXPECT_EQ(FieldText(d, SDlg::kCapacity), answer == platform::IDYES ? "6.00" : "4.00");
            d.ClickButton(platform::IDCANCEL);
        });
        boxes->QueueAnswer(answer);
        dlg.DoModal();
        // Sections from AddSection start with a capacity of 0, so 0 here means that nothing was
        // spread.
        const float expected = answer == platform::IDYES ? 6.0f : 0.0f;
        EXPECT_FLOAT_EQ(second.V_average_capacity_in_t, expected);
        EXPECT_FLOAT_EQ(third.V_average_capacity_in_t, expected);
    }
    EXPECT_FLOAT_EQ(First().V_average_capacity_in_t, 6.0f);
    EXPECT_EQ(second.Section_No, 2) << "number, name and dates stay";
}

TEST_F(SectionDialogTest, LastDismantlementSpeaksForEveryDismantlement) {
    TSection& other = AddSection(false, 2);
    TSection& last = *doc->m_Dismantlements.GetAt(0);
    // Guards the set-up: the project's own dismantlement must still count as the last one after
    // another was appended behind it.
    ASSERT_TRUE(last.IsLastDismantlement());
    SDlg dlg(nullptr, doc.get(), &last);
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        TypeInto(d, SDlg::kCarrierPersons, "5");
        d.ClickButton(platform::IDOK);
    });
    boxes->QueueAnswer(platform::IDYES);
    ASSERT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(other.Carrier_persons, 5);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Eine Änderung der Vorgaben des Schlussabbaus gilt für alle "
                              "Demontagen!\nWeiter?"}));

    // Another section asks nothing and spreads nothing.
    SDlg plain(nullptr, doc.get(), &other);
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        // Index 2 is lift number 3, whose crew of 2 is stored along with it.
        d.GetDlgItem(SDlg::kLift)->UserSelect(2);
        d.ClickButton(platform::IDOK);
    });
    ASSERT_EQ(plain.DoModal(), platform::IDOK);
    EXPECT_EQ(other.Lift_No, 3);
    EXPECT_EQ(other.Lift_persons, 2);
    EXPECT_EQ(last.Lift_No, 1);
    // The boxes are counted over both dialogs, so the one shown belongs to the first. No answer
    // was queued for the second.
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

TEST_F(SectionDialogTest, WithoutASectionTheFieldsAreEmpty) {
    // A null section is allowed: the fields stay empty, the lift list gets no entries, and OK
    // closes the dialog without a question.
    SDlg dlg(nullptr, doc.get(), nullptr);
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        EXPECT_EQ(FieldText(d, SDlg::kDistance), "");
        EXPECT_EQ(d.GetDlgItem(SDlg::kLift)->GetCount(), 0);
        d.ClickButton(platform::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_FALSE(doc->IsModified()) << "an empty dialog stores nothing";
}
