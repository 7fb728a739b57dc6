// The sections panel of the facade editor: the erection and dismantlement
// sections of the project, the begin date and lock of the chosen one, new
// and deleted sections, and the levels of the shown wall's scaffold that
// belong to the chosen section.
#pragma once

#include <cstdint>
#include <string>

#include "app/model/scaffold/section.h"
#include "app/views/bars/form_bar.h"
#include "platform/ui/form_view.h"

class CVELMDoc;
class TScaffold;
class c_SideView;

// A section's lock: new sections are locked until the planner unlocks them.
inline bool IsSectionLocked(const TSection& s) {
    return s.FlagA != 0;
}
inline void SetSectionLocked(TSection& s, bool locked) {
    s.FlagA = locked ? 1 : 0;
}

class c_SectionsBar : public platform::FormView {
public:
    enum : int {
        kDialogId = 191,
        kGroup = 1421,
        kLabel = 1484,
        kErection = 1442,
        kDismantlement = 1443,
        kList = 1465,
        kDate = 1466,
        kSettings = 1435,
        kLocked = 1431,
        kNew = 1436,
        kDelete = 1437,
    };
    static platform::DialogTemplate Template();

    c_SectionsBar();
    ~c_SectionsBar() override;

    void DoDataExchange(platform::DataExchange& dx) override;
    int OnCreate(const platform::CreateStruct& cs) override;
    void OnInitialUpdate() override;
    void OnUpdate(platform::View* sender, long hint, void* object) override;
    void OnRButtonDown(unsigned flags, platform::Point p) override;

    void FillSectionList();
    // Fills the list again from the document and keeps the section of the
    // same number chosen (else the first), without touching the levels'
    // selection: after another editor or an undo may have deleted the
    // sections the list and the bar held.
    void ResyncSectionList();
    void OnSelectSection();
    void ShowSectionLevels();
    void NewSection();
    void DeleteSection();
    // Gives the selected levels of the shown wall's scaffold to the current
    // section; true when a level changed (one undo state then).
    bool AssignSelectedLevels();
    void EditSectionSettings();

    TSection* CurrentSection() const { return m_section; }
    int Kind() const { return m_kind; }

private:
    c_Resizer m_resizer;  // the base layout, taken at creation
    CVELMDoc* Doc() const;
    c_SideView* FacadeView() const;
    SectionsArray* KindList() const;
    // The scaffold of the wall shown by the facade view, or null.
    TScaffold* AffectedScaffold() const;
    void DateChanged();
    void LockClicked();
    void KindClicked();

    // Valid only until the document's section lists change: every hint
    // that may follow a deletion (0, 19, 20) fills the list again.
    TSection* m_section = nullptr;
    // The number of m_section, read while it was valid.
    int32_t m_sectionNo = 0;
    int m_kind = -1;  // 0 erection, 1 dismantlement
    int m_locked = 0;
    int64_t m_date = 0;
    bool m_filling = false;
};

// Levels of a scaffold given to a section (see the sections panel): selected
// levels whose present section is unlocked join it, unselected levels of the
// section go to the next unlocked section above (else below).  False, and
// nothing changed, for a locked section.  Shows the notice of locked
// sections met and of levels without a free section.
bool AssignLevelsToSection(TScaffold& scaffold, const TSection& section, const SectionsArray& list);
