// The field-length and level dialogs on the sample house, driven through
// their controls as a planner would.
#include "app/dialogs/length_settings_dlg.h"

#include "app/frame/stand_in_views.h"
#include "tests/app/dialogs/dialogs_fixture.h"

namespace {

using LDlg = LengthSettingsDlg;

// Stripe 1 with a rigged depth of a frame and two standard bays.
TScaffold& GiveStripeBays(CVELMDoc& d) {
    // Replaces whatever scaffold stripe 1 had with one that has a single depth, so column indexes
    // in the tests are known.
    TStripe& stripe = *d.GetStripe(1);
    stripe.Scaffold = std::make_unique<TScaffold>();
    TDepth& depth = *stripe.Scaffold->Depths.Add(std::make_unique<TDepth>());
    // The columns land at indexes 0 to 2: the frame of length 0, then bays of 2.572 and 3.072. A
    // dialog opened with column 1 therefore stands on the 2.572 bay.
    for (const auto& [kind, length] : {std::pair{'X', 0.0f}, {'S', 2.572f}, {'S', 3.072f}}) {
        TColumn& c = *depth.Columns.Add(std::make_unique<TColumn>());
        c.L_Kind = kind;
        c.Length = length;
    }
    return *stripe.Scaffold;
}

std::vector<std::string> LengthItems(platform::Dialog& d, int id) {
    return d.GetDlgItem(id)->Items();
}

bool IsOn(platform::Dialog& d, int id) {
    return d.GetDlgItem(id)->IsWindowEnabled();
}

}  // namespace

// The dialog finds its stripe through the wall its owner view reports, so the facade is set to
// wall 1, the stripe GiveStripeBays fills. The last constructor argument of the dialog is the
// selected column, with -1 for none.
class LengthDialogTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        facade.SetCurrentWall(1);
    }
    CStandInFacadeView facade;
};

TEST_F(LengthDialogTest, OpensOnTheSelectedBayAndCollectsTheAnswer) {
    GiveStripeBays(*doc);
    // Taken after the bays are added, so the comparison at the end sees only changes made while
    // the dialog ran.
    const std::string before = ProjectText(*doc);
    LDlg dlg(&facade, doc.get(), 1);
    // The script has to be queued before DoModal, which runs it against the open dialog; the
    // answers are then read from dlg once it has closed.
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Feldlängen");
        EXPECT_EQ(LengthItems(d, LDlg::kLengthKinds),
                  (std::vector<std::string>{"", "Standard", "Einstieg", "Rundung"}));
        EXPECT_EQ(d.GetDlgItem(LDlg::kLengthKinds)->GetCurSel(), 1) << "the bay's kind";
        // Standard lengths of the system from the catalogue, by priority.
        EXPECT_EQ(LengthItems(d, LDlg::kLengths),
                  (std::vector<std::string>{"3072", "2572", "2072"}));
        // The bay stores metres and the list shows millimetres: 2.572 becomes 2572, which is index
        // 1 of 3072, 2572, 2072.
        EXPECT_EQ(d.GetDlgItem(LDlg::kLengths)->GetCurSel(), 1) << "the bay's 2.572 m";
        EXPECT_TRUE(IsOn(d, LDlg::kModeInsert));
        EXPECT_FALSE(IsOn(d, LDlg::kCount));
        EXPECT_FALSE(IsOn(d, LDlg::kNewFieldDivision));

        // Another kind: its lengths, the bay's length chosen where it is.
        d.GetDlgItem(LDlg::kLengthKinds)->UserSelect(3);
        EXPECT_EQ(LengthItems(d, LDlg::kLengths),
                  (std::vector<std::string>{"2572", "1572", "732"}));
        // The bay's 2572 also exists in this kind, but at index 0, so the selection follows the
        // length and not the old position.
        EXPECT_EQ(d.GetDlgItem(LDlg::kLengths)->GetCurSel(), 0);
        // The empty kind: no lengths, the length stays.
        d.GetDlgItem(LDlg::kLengthKinds)->UserSelect(0);
        EXPECT_TRUE(LengthItems(d, LDlg::kLengths).empty());
        EXPECT_EQ(static_cast<LDlg&>(d).Length, 2572);

        // The modes switch the lists and the count.
        d.GetDlgItem(LDlg::kModeDelete)->UserClick();
        EXPECT_FALSE(IsOn(d, LDlg::kLengthKinds));
        EXPECT_FALSE(IsOn(d, LDlg::kLengths));
        EXPECT_FALSE(IsOn(d, LDlg::kCount));
        d.GetDlgItem(LDlg::kModeChange)->UserClick();
        EXPECT_TRUE(IsOn(d, LDlg::kLengthKinds));
        EXPECT_TRUE(IsOn(d, LDlg::kLengths));
        EXPECT_FALSE(IsOn(d, LDlg::kCount));
        d.GetDlgItem(LDlg::kModeInsert)->UserClick();
        EXPECT_TRUE(IsOn(d, LDlg::kCount));

        // Back to Standard, whose index 2 is 2072; that is the Length expected after OK.
        d.GetDlgItem(LDlg::kLengthKinds)->UserSelect(1);
        d.GetDlgItem(LDlg::kLengths)->UserSelect(2);
        d.GetDlgItem(LDlg::kCount)->UserType("3");
        d.GetDlgItem(LDlg::kAlignRight)->UserClick();
        // This click comes first because the new field division was disabled when the dialog
        // opened and becomes available through it.
        d.GetDlgItem(LDlg::kReRigVertically)->UserClick();
        EXPECT_TRUE(IsOn(d, LDlg::kNewFieldDivision)) << "with a vertical re-rigging";
        d.GetDlgItem(LDlg::kNewFieldDivision)->UserClick();
        d.ClickButton(platform::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(dlg.Mode, LDlg::ModeInsert);
    EXPECT_EQ(dlg.Length, 2072);
    EXPECT_EQ(dlg.Count, 3);
    EXPECT_EQ(dlg.Align, 1);
    EXPECT_TRUE(dlg.ReRigVertically);
    EXPECT_TRUE(dlg.NewFieldDivision);
    // Column 1, as passed to the constructor: the lists changed the answer, not which bay is
    // selected.
    EXPECT_EQ(dlg.SelectedColumn(), doc->GetStripe(1)->Scaffold->Depths[0]->Columns[1]);
    EXPECT_EQ(ProjectText(*doc), before) << "the dialog changes no settings";
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(LengthDialogTest, KindListFollowsTheStripesLengthKinds) {
    // Kinds S, U, R: U is not offered; a kind the catalogue has no lengths
    // of gives an empty list and no length.
    TStripeSettings& s = *doc->GetStripeSettings(1);
    s.LengthKinds.Clear();
    // Leaving out U shifts the later kinds up: after the empty entry come S at 1, R at 2 and Q at
    // 3, so UserSelect(3) below picks Q. Q is listed by its bare letter.
    for (char k : {'S', 'U', 'R', 'Q'}) s.LengthKinds.Add(std::make_unique<TLengthKind>(k));
    LDlg dlg(&facade, doc.get(), -1);
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        EXPECT_EQ(LengthItems(d, LDlg::kLengthKinds),
                  (std::vector<std::string>{"", "Standard", "Rundung", "Q"}));
        EXPECT_EQ(d.GetDlgItem(LDlg::kLengthKinds)->GetCurSel(), 0) << "no bay selected";
        EXPECT_FALSE(IsOn(d, LDlg::kModeInsert)) << "no single bay to insert at";
        d.GetDlgItem(LDlg::kLengthKinds)->UserSelect(3);
        EXPECT_TRUE(LengthItems(d, LDlg::kLengths).empty());
        // No bay was selected, so there is no earlier length to keep, and -1 stands for none.
        EXPECT_EQ(static_cast<LDlg&>(d).Length, -1);
        d.ClickButton(platform::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
}

TEST_F(LengthDialogTest, WithoutTheCatalogueTheStripesOwnLengthsAreOffered) {
    SetRiggingCatalogueFolder(std::filesystem::current_path() / "no-catalogue");
    // The first standard length is changed to 3000 to tell the sources apart: the catalogue offers
    // 3072 there, so 3000 in the list can only come from the stripe.
    doc->GetStripeSettings(1)->FindLengthKind('S')->Lengths.GetAt(0)->Measurement = 3000;
    LDlg dlg(&facade, doc.get(), 1);
    platform::Headless().QueueDialogScript([](platform::Dialog& d) {
        d.GetDlgItem(LDlg::kLengthKinds)->UserSelect(1);
        EXPECT_EQ(LengthItems(d, LDlg::kLengths),
                  (std::vector<std::string>{"3000", "2572", "2072"}));
        d.ClickButton(platform::IDCANCEL);
    });
    dlg.DoModal();
    // Exactly one message is expected for the whole run, although a kind is also chosen while the
    // dialog is open.
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Fehler beim Öffnen der Datei  'DB table - Measur'"});
    EXPECT_EQ(platform::Headless().ShownDialogs().size(), 1u);
}

// Covers two ways of having no settings to show: a plan view, although its wall 1 does have a
// stripe, and a facade view on wall 9. Either way the dialog must still open, with an empty kind
// list, and be cancellable.
TEST_F(LengthDialogTest, OpensEmptyForAnotherViewOrAStripeWithoutSettings) {
    CStandInPlanView plan;
    plan.SetCurrentWall(1);
    CStandInFacadeView noStripe;
    noStripe.SetCurrentWall(9);
    // The element type is spelled out because the two addresses have different pointer types, from
    // which no common one would be deduced.
    for (platform::View* owner : std::initializer_list<platform::View*>{&plan, &noStripe}) {
        LDlg dlg(owner, doc.get(), 1);
        platform::Headless().QueueDialogScript([](platform::Dialog& d) {
            EXPECT_TRUE(LengthItems(d, LDlg::kLengthKinds).empty());
            d.ClickButton(platform::IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    }
    EXPECT_EQ(platform::Headless().ShownDialogs().size(), 2u);
}

TEST_F(LengthDialogTest, CountMustBeAWholeNumberOfBays) {
    for (const char* typed : {"0", "abc", "1000"}) {
        SCOPED_TRACE(typed);
        // Clearing in each round makes the count of one below apply to this input alone.
        boxes->Clear();
        LDlg dlg(&facade, doc.get(), 1);
        platform::Headless().QueueDialogScript([&](platform::Dialog& d) {
            // The count field is disabled until the insert mode is clicked.
            d.GetDlgItem(LDlg::kModeInsert)->UserClick();
            d.GetDlgItem(LDlg::kCount)->UserType(typed);
            d.ClickButton(platform::IDOK);
            // A refused count must leave the dialog open after OK; the cancel that follows is what
            // ends DoModal.
            EXPECT_FALSE(d.IsEnded());
            d.ClickButton(platform::IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
        EXPECT_EQ(boxes->Shown().size(), 1u);
    }
}

TEST_F(DialogsTest, LevelDialogOffersDeletingOnlyWhenAllowed) {
    for (bool noDelete : {true, false}) {
        HeightSettingsDlg dlg(nullptr, noDelete);
        platform::Headless().QueueDialogScript([&](platform::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Lagen");
            EXPECT_EQ(IsOn(d, HeightSettingsDlg::kModeDelete), !noDelete);
            // Clicked in both rounds on purpose: with noDelete the button is disabled and the
            // click must have no effect, so Mode stays ModeInsert; otherwise it becomes
            // ModeDelete. The count of 2 is accepted in either mode.
            d.GetDlgItem(HeightSettingsDlg::kModeDelete)->UserClick();
            d.GetDlgItem(HeightSettingsDlg::kCount)->UserType("2");
            d.ClickButton(platform::IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), platform::IDOK);
        EXPECT_EQ(dlg.Mode,
                  noDelete ? HeightSettingsDlg::ModeInsert : HeightSettingsDlg::ModeDelete);
        EXPECT_EQ(dlg.Count, 2);
    }
}
