/*
 * Drives the panel on which a planner picks an erection or dismantlement section, edits its date
 * and lock, adds or deletes sections and hands over scaffold levels. The kind in m_kind picks one
 * of the document's two lists, the combo box mirrors that list with raw pointers, and a choice
 * loads m_section, m_date and m_locked before its levels are marked in the facade view. m_filling
 * is up while code writes to the controls, so that handlers set off by those writes return at
 * once. Adding and deleting save an undo state and then notify the other views, whose bars may
 * hold stale pointers.
 */
#include "app/views/facade/sections_bar.h"

#include <algorithm>
#include <ctime>

#include "app/dialogs/section_settings_dlg.h"
#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"

using platform::ControlKind;
using platform::WS_GROUP;
using platform::WS_VISIBLE;

namespace {

// The list position of a section in its list, or -1.
int IndexOfSection(const SectionsArray& list, const TSection* section) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == section) return i;
    return -1;
}

// The two reserved numbers get a translated name, each in its own kind only: an erection section
// numbered kLastDismantlementNo still shows as a plain number.
std::string SectionLabel(const TSection& s) {
    if (s.IsErection && s.Section_No == TSection::kFirstErectionNo)
        return GetTranslatedString(170, "First Errection");
    if (!s.IsErection && s.Section_No == TSection::kLastDismantlementNo)
        return GetTranslatedString(171, "Last Dismantlement");
    return std::to_string(s.Section_No);
}

}  // namespace

// Visits each level once and moves it one of two ways: selected levels into the section,
// unselected ones out of it to the receiver. The section's kind decides whether Erection_No or
// Dismantlement_No is written, so the list must be of that same kind. The result tells of changed
// levels only; a notice can appear although it is false.
bool AssignLevelsToSection(TScaffold& scaffold, const TSection& section,
                           const SectionsArray& list) {
    if (IsSectionLocked(section)) return false;
    const auto find = [&](int32_t number) -> const TSection* {
        for (const auto& s : list)
            if (s && s->Section_No == number) return s.get();
        return nullptr;
    };
    // The first unlocked section above, else the last unlocked one below.
    const auto receiver = [&]() -> const TSection* {
        // The scan relies on ascending numbers in the list. With sections 1 to 4 and section 2 as
        // the target, a locked 3 makes 4 the receiver; with 3 and 4 both locked the candidate
        // stays at 1. Null means that no other unlocked section exists.
        const TSection* candidate = nullptr;
        for (const auto& s : list) {
            if (!s || s.get() == &section || s->Section_No == section.Section_No) continue;
            if (IsSectionLocked(*s)) continue;
            candidate = s.get();
            if (s->Section_No > section.Section_No) break;
        }
        return candidate;
    }();
    std::vector<std::string> lockedMet;
    bool noneFree = false;
    bool changed = false;
    for (const auto& depth : scaffold.Depths) {
        if (!depth) continue;
        for (const auto& column : depth->Columns) {
            if (!column) continue;
            for (const auto& level : column->Levels) {
                if (!level) continue;
                // This is a reference, so the assignments further down write straight into the
                // level.
                int32_t& number = section.IsErection ? level->Erection_No : level->Dismantlement_No;
                if (level->sel) {
                    if (number == section.Section_No) continue;
                    const TSection* present = find(number);
                    // A level can carry the reserved last number without a list entry of that
                    // number. The last entry then stands in for it, so that its lock still counts.
                    // Any other number without an entry leaves the level free to be taken.
                    if (!present && !section.IsErection && number == TSection::kLastDismantlementNo)
                        present = list.GetSize() > 0 ? list[list.GetSize() - 1] : nullptr;
                    if (present && IsSectionLocked(*present)) {
                        const std::string label = SectionLabel(*present);
                        // Each label is kept once: a hundred levels of a locked section 3 put a
                        // single "3" into the notice.
                        if (std::find(lockedMet.begin(), lockedMet.end(), label) == lockedMet.end())
                            lockedMet.push_back(label);
                        continue;
                    }
                    number = section.Section_No;
                    changed = true;
                } else if (number == section.Section_No) {
                    // Without a receiver the level keeps its number, and the notice reports this
                    // once for all such levels.
                    if (!receiver) {
                        noneFree = true;
                        continue;
                    }
                    number = receiver->Section_No;
                    changed = true;
                }
            }
        }
    }
    // Both reasons share one message box after the loop, so the user is not asked to confirm per
    // level. Locked sections 2 and 3 read "section locked: 2, 3", and a missing receiver follows
    // on its own line.
    if (!lockedMet.empty() || noneFree) {
        std::string text;
        if (!lockedMet.empty()) {
            text = GetTranslatedString(262, "section locked:") + " ";
            for (size_t i = 0; i < lockedMet.size(); ++i) text += (i ? ", " : "") + lockedMet[i];
        }
        if (noneFree) {
            if (!text.empty()) text += "\n";
            text += GetTranslatedString(261, "no other section free");
        }
        platform::MessageBoxService::Show(text, GetTranslatedString(263, "notice:"),
                                          platform::MB_OK);
    }
    return changed;
}

platform::DialogTemplate c_SectionsBar::Template() {
    // WS_GROUP on kErection opens the radio group and the one on kList ends it, so the exchange
    // yields 0 for erection and 1 for dismantlement. Another radio button between them would shift
    // the meaning of m_kind.
    return platform::DialogTemplate{
        kDialogId,
        "",
        {0, 0, 250, 26},
        {
            {ControlKind::GroupBox, kGroup, "", {1, 0, 248, 25}},
            {ControlKind::Static, kLabel, "Bauabschnitt:", {5, 4, 50, 10}},
            {ControlKind::RadioButton, kErection, "+", {52, 3, 68, 10}, WS_VISIBLE | WS_GROUP},
            {ControlKind::RadioButton, kDismantlement, "--", {70, 3, 87, 10}},
            {ControlKind::ComboBox, kList, "", {90, 3, 175, 60}, WS_VISIBLE | WS_GROUP},
            {ControlKind::DateTimePicker, kDate, "", {177, 3, 245, 11}},
            {ControlKind::PushButton, kSettings, "Vorgaben...", {5, 14, 56, 22}},
            {ControlKind::CheckBox, kLocked, "gesperrt", {60, 14, 106, 22}},
            {ControlKind::PushButton, kNew, "Neu", {110, 14, 156, 22}},
            {ControlKind::PushButton, kDelete, "Löschen", {160, 14, 206, 22}},
        }};
}

int c_SectionsBar::OnCreate(const platform::CreateStruct& cs) {
    // Returning -1 makes the creation of the window fail.
    if (FormView::OnCreate(cs) == -1) return -1;
    const platform::Size base = RecordBaseLayout(m_resizer, *this);
    // The bar keeps the form's width; its height may shrink (scroll bars).
    if (auto* bar = dynamic_cast<platform::SizingControlBar*>(GetParent()))
        bar->SetMinSize({base.cx, 10});
    return 0;
}

c_SectionsBar::c_SectionsBar() : FormView(Template()) {
    // Both radio buttons share one handler, because KindClicked reads from the controls which of
    // them is on.
    MapNotify(kErection, platform::BN_CLICKED, [this] { KindClicked(); });
    MapNotify(kDismantlement, platform::BN_CLICKED, [this] { KindClicked(); });
    MapNotify(kList, platform::CBN_SELCHANGE, [this] { OnSelectSection(); });
    MapNotify(kDate, platform::DTN_DATETIMECHANGE, [this] { DateChanged(); });
    MapNotify(kLocked, platform::BN_CLICKED, [this] { LockClicked(); });
    MapNotify(kSettings, platform::BN_CLICKED, [this] { EditSectionSettings(); });
    MapNotify(kNew, platform::BN_CLICKED, [this] { NewSection(); });
    MapNotify(kDelete, platform::BN_CLICKED, [this] { DeleteSection(); });
}

c_SectionsBar::~c_SectionsBar() = default;

CVELMDoc* c_SectionsBar::Doc() const {
    return dynamic_cast<CVELMDoc*>(GetDocument());
}

// Null outside a c_SideFrm and while the frame has no view yet, so callers have to test it.
c_SideView* c_SectionsBar::FacadeView() const {
    c_SideFrm* frame = dynamic_cast<c_SideFrm*>(GetParentFrame());
    return frame ? frame->m_view : nullptr;
}

// Until OnInitialUpdate sets the kind it is -1 and there is no list. The result points into the
// document and is not a copy.
SectionsArray* c_SectionsBar::KindList() const {
    CVELMDoc* doc = Doc();
    if (!doc || m_kind < 0) return nullptr;
    return m_kind == 0 ? &doc->m_Erections : &doc->m_Dismantlements;
}

// Also null when the stripe has no scaffold; marking and assigning levels are then skipped.
TScaffold* c_SectionsBar::AffectedScaffold() const {
    const c_SideView* view = FacadeView();
    CVELMDoc* doc = Doc();
    if (!view || !doc || view->CurrentWall() < 0) return nullptr;
    const TStripe* stripe = doc->GetStripe(view->CurrentWall());
    return stripe ? stripe->Scaffold.get() : nullptr;
}

// UpdateData(true) copies the three controls into the members, UpdateData(false) does the reverse.
// The combo box takes no part: its choice is read and set by hand through the item pointers.
void c_SectionsBar::DoDataExchange(platform::DataExchange& dx) {
    platform::DDX_Radio(dx, kErection, m_kind);
    platform::DDX_Check(dx, kLocked, m_locked);
    platform::DDX_DateTimeCtrl(dx, kDate, m_date);
}

void c_SectionsBar::OnInitialUpdate() {
    FormView::OnInitialUpdate();
    if (platform::Control* date = GetDlgItem(kDate)) date->SetFormat("dd-MMM-yyyy");
    // The kind has to be set before the fill, since KindList returns null for -1.
    m_kind = 0;
    FillSectionList();
    UpdateData(false);
}

void c_SectionsBar::OnUpdate(platform::View* /*sender*/, long hint, void* /*object*/) {
    // Sections go away with an undo or redo (20) and with a deletion in
    // another editor's bar, which announces it with hint 0: the list's
    // entries and the current section may point at freed sections then.
    if (hint == 20) {
        // The fill overwrites m_section without following the old pointer, which may be freed. It
        // goes back to the first section and marks its levels, while hints 0 and 19 try to keep
        // the choice.
        FillSectionList();
        return;
    }
    if (hint == 0 || hint == 19) ResyncSectionList();
    if (hint == 11) ShowSectionLevels();
}

void c_SectionsBar::OnRButtonDown(unsigned /*flags*/, platform::Point /*p*/) {
    EditSectionSettings();
}

void c_SectionsBar::KindClicked() {
    if (m_filling) return;
    // The new kind must be read first, as the fill picks its list by m_kind.
    UpdateData(true);
    FillSectionList();
}

void c_SectionsBar::FillSectionList() {
    platform::Control* list = GetDlgItem(kList);
    if (!list) return;
    m_filling = true;
    list->ResetContent();
    if (SectionsArray* sections = KindList()) {
        for (const auto& s : *sections) {
            if (!s) continue;
            const int i = list->AddString(s->Section_Name);
            // The entry keeps the address of a section that the document's list owns, so it goes
            // stale when that section is removed.
            list->SetItemDataPtr(i, s.get());
        }
    }
    list->SetCurSel(list->GetCount() > 0 ? 0 : -1);
    // OnSelectSection returns at once while the flag is up, so it is lowered before the call that
    // loads the chosen section.
    m_filling = false;
    OnSelectSection();
}

void c_SectionsBar::ResyncSectionList() {
    platform::Control* list = GetDlgItem(kList);
    if (!list) return;
    // The old pointer is only compared with null, never followed; the remembered number finds the
    // section again. If the bar showed 3 and the list now holds 1, 2 and 4, nothing matches and
    // section 1 is chosen.
    const bool had = m_section != nullptr;
    const int32_t number = m_sectionNo;
    m_section = nullptr;
    m_filling = true;
    list->ResetContent();
    int chosen = -1;
    if (SectionsArray* sections = KindList()) {
        for (const auto& s : *sections) {
            if (!s) continue;
            const int i = list->AddString(s->Section_Name);
            list->SetItemDataPtr(i, s.get());
            if (had && chosen < 0 && s->Section_No == number) chosen = i;
        }
    }
    if (chosen < 0 && list->GetCount() > 0) chosen = 0;
    list->SetCurSel(chosen);
    m_section = chosen >= 0 ? static_cast<TSection*>(list->GetItemDataPtr(chosen)) : nullptr;
    if (m_section) {
        m_sectionNo = m_section->Section_No;
        m_date = m_section->Begin_Date;
        m_locked = IsSectionLocked(*m_section) ? 1 : 0;
    }
    if (platform::Control* c = GetDlgItem(kLocked)) c->EnableWindow(m_section != nullptr);
    if (platform::Control* c = GetDlgItem(kDelete)) c->EnableWindow(m_section != nullptr);
    // The flag is still up here, so a date or lock notification set off by this write does not
    // reach the section.
    UpdateData(false);
    m_filling = false;
}

void c_SectionsBar::OnSelectSection() {
    if (m_filling) return;
    platform::Control* list = GetDlgItem(kList);
    const int sel = list ? list->GetCurSel() : -1;
    m_section = sel >= 0 ? static_cast<TSection*>(list->GetItemDataPtr(sel)) : nullptr;
    if (m_section) {
        m_sectionNo = m_section->Section_No;
        m_date = m_section->Begin_Date;
        m_locked = IsSectionLocked(*m_section) ? 1 : 0;
    }
    // With no section chosen there is nothing to lock or delete, so both controls are disabled.
    if (platform::Control* c = GetDlgItem(kLocked)) c->EnableWindow(m_section != nullptr);
    if (platform::Control* c = GetDlgItem(kDelete)) c->EnableWindow(m_section != nullptr);
    m_filling = true;
    UpdateData(false);
    m_filling = false;
    ShowSectionLevels();
}

void c_SectionsBar::ShowSectionLevels() {
    c_SideView* view = FacadeView();
    TScaffold* scaffold = AffectedScaffold();
    if (!view || !scaffold || !m_section) return;
    scaffold->SelectSectionLevels(*m_section);
    view->Invalidate(false);
}

// The m_filling test keeps a date written by the bar itself from marking the project as modified.
void c_SectionsBar::DateChanged() {
    if (m_filling) return;
    UpdateData(true);
    if (!m_section) return;
    m_section->Begin_Date = m_date;
    // A changed date is a change of the project: it must reach the file.
    if (CVELMDoc* doc = Doc()) doc->SetModifiedFlag(true);
}

// The lock takes effect wherever IsSectionLocked is asked: a locked section takes no levels, gives
// none up and cannot be deleted from this bar.
void c_SectionsBar::LockClicked() {
    if (m_filling) return;
    UpdateData(true);
    if (!m_section) return;
    SetSectionLocked(*m_section, m_locked != 0);
    if (CVELMDoc* doc = Doc()) doc->SetModifiedFlag(true);
}

// Erection sections are appended at the end, while dismantlement sections go in just before the
// final entry, which stays last.
void c_SectionsBar::NewSection() {
    CVELMDoc* doc = Doc();
    SectionsArray* list = KindList();
    if (!doc || !list) return;
    const bool erection = m_kind == 0;
    int32_t number;
    std::string name;
    std::unique_ptr<TSection> section;
    TSection* created;
    if (erection) {
        const TSection* last = list->GetSize() > 0 ? (*list)[list->GetSize() - 1] : nullptr;
        // The number follows the last entry: after 1, 2, 3 comes 4, and an empty list starts at 1.
        number = (last ? last->Section_No : 0) + 1;
        name = std::to_string(number) + ". " + GetTranslatedString(167, "erection");
        created = list->Add(std::make_unique<TSection>(name, true));
    } else {
        if (list->GetSize() <= 1) {
            number = 1;
        } else {
            // The entry before the final one supplies the number: with 1, 2 and the final entry,
            // the new section gets 3 and lands at index 2. The reserved number is stepped over,
            // because it denotes the last dismantlement.
            number = (*list)[list->GetSize() - 2]->Section_No + 1;
            if (number == TSection::kLastDismantlementNo)
                number = TSection::kLastDismantlementNo + 1;
        }
        name = std::to_string(number) + ". " + GetTranslatedString(168, "dismantlement");
        created = list->InsertAt(std::max(0, list->GetSize() - 1),
                                 std::make_unique<TSection>(name, false));
    }
    // 86400 seconds make one day; both dates move by the same step, so the span between them
    // stays.
    created->Begin_Date += 86400;
    created->End_Date += 86400;
    if (const TSection* first = (*list)[0]; first && first != created)
        created->CopySettings(*first);
    // Number and lock are set after CopySettings, so they hold whatever the copy brought along.
    created->Section_No = number;
    SetSectionLocked(*created, false);
    // The refill chooses the first entry. The new section is then chosen in the box, and the later
    // OnSelectSection call loads it into the bar.
    FillSectionList();
    if (platform::Control* box = GetDlgItem(kList)) {
        box->SetCurSel(IndexOfSection(*list, created));
    }
    doc->SetModifiedFlag(true);
    doc->SaveUndoState(name + GetTranslatedString(313, " New"));
    OnSelectSection();
    // The other editors' bars list the new section too.
    doc->UpdateAllViews(this, 0, nullptr);
}

// A locked section, the first erection and the last dismantlement are refused, and the bar just
// refills. Otherwise the levels are handed over while both sections still exist, and only then is
// the section removed.
void c_SectionsBar::DeleteSection() {
    CVELMDoc* doc = Doc();
    SectionsArray* list = KindList();
    TSection* section = m_section;
    if (!doc || !list || !section) return;
    if (!IsSectionLocked(*section) && !section->IsFirstErection() &&
        !section->IsLastDismantlement()) {
        const TSection* receiver = nullptr;
        for (const auto& s : *list) {
            // Same search as in AssignLevelsToSection: out of 1 to 4, all unlocked, deleting 2
            // gives its levels to 3, and so does deleting 4.
            if (!s || s->Section_No == section->Section_No || IsSectionLocked(*s)) continue;
            receiver = s.get();
            if (s->Section_No > section->Section_No) break;
        }
        // Every stripe's scaffold may carry levels of the section: all of
        // them go to the receiving section, not only the shown wall's.
        bool anyScaffold = false;
        for (const TStripe* stripe : doc->m_Stripes.Elements())
            if (stripe && stripe->Scaffold) anyScaffold = true;
        // Without any scaffold no level needs a new section, so the deletion goes ahead even when
        // no receiver is left.
        if (anyScaffold && !receiver) {
            platform::MessageBoxService::Show(GetTranslatedString(261, "no other section free"), "",
                                              platform::MB_OK);
        } else {
            if (receiver)
                for (TStripe* stripe : doc->m_Stripes.Elements())
                    if (stripe && stripe->Scaffold)
                        stripe->Scaffold->ReassignSection(*section, *receiver);
            // The undo text needs the name after the section is gone, so it is copied now.
            const std::string name = section->Section_Name;
            m_section = nullptr;
            list->RemoveAt(IndexOfSection(*list, section));
            doc->SetModifiedFlag(true);
            doc->SaveUndoState(name + GetTranslatedString(314, " Delete"));
            FillSectionList();
            // Other editors' bars may hold the deleted section.
            doc->UpdateAllViews(this, 0, nullptr);
            return;
        }
    }
    FillSectionList();
}

bool c_SectionsBar::AssignSelectedLevels() {
    CVELMDoc* doc = Doc();
    TScaffold* scaffold = AffectedScaffold();
    SectionsArray* list = KindList();
    if (!doc || !scaffold || !list || !m_section) return false;
    // When no level changed, neither the modified flag nor an undo state is touched.
    if (!AssignLevelsToSection(*scaffold, *m_section, *list)) return false;
    doc->SetModifiedFlag(true);
    doc->m_bScaffoldKept = true;
    doc->SaveUndoState(GetTranslatedString(312, "Material in section: ") + m_section->Section_Name);
    return true;
}

void c_SectionsBar::EditSectionSettings() {
    CVELMDoc* doc = Doc();
    if (!doc) return;
    SectionSettingsDlg dlg(this, doc, m_section);
    // Shows the date the dialog stored. The raised flag keeps DateChanged from storing it a second
    // time.
    dlg.onBeginDateStored = [this](int64_t date) {
        m_date = date;
        m_filling = true;
        UpdateData(false);
        m_filling = false;
    };
    dlg.DoModal();
}
