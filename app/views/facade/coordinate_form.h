// The facade editor's coordinate form: the selected contour point and its
// neighbour (Cartesian or polar, absolute or relative), the roof overstands
// of an outline point, the depth and flags of an opening, or the eaves
// distance and ladder access of the wall's stripe.  Every typed value is
// applied at once and recorded as one undo step.
#pragma once

#include <string>

#include "app/model/vector_math.h"
#include "app/views/bars/form_bar.h"
#include "platform/ui/form_view.h"

class CVELMDoc;
class c_Wall;
class c_SideFrm;

class c_SideCoord : public platform::FormView {
public:
    enum : int {
        kDialogId = 164,
        kGroupRoof = 1451,
        kLabel1 = 1411,
        kLabel2 = 1412,
        kField1 = 1401,
        kField2 = 1402,
        kLabelLeft = 1415,
        kLabelRight = 1416,
        kLeft = 1405,
        kRight = 1406,
        kConsidered = 1448,
        kTolerant = 1453,
        kGroupNeighbour = 1421,
        kLabelNX = 1413,
        kLabelNY = 1414,
        kNeighbourX = 1403,
        kNeighbourY = 1404,
        kNeighbourRel = 1431,
        kNeighbourPolar = 1432,
        kGroupSelected = 1422,
        kLabelSX = 1417,
        kLabelSY = 1418,
        kSelectedX = 1407,
        kSelectedY = 1408,
        kSelectedRel = 1433,
        kSelectedPolar = 1434,
        kMouse = 1441,
        kPrev = 1435,
        kNext = 1436,
    };
    enum Mode : int { kModeNone = 0, kModeOpening = 1, kModeRoof = 2, kModeStripe = 3 };
    static platform::DialogTemplate Template();

    c_SideCoord();
    ~c_SideCoord() override;

    void SetWall(int number);
    void SetSideScaffoldOff(bool off) { m_sideScaffoldOff = off; }
    void FillFields();
    void NextPoint();
    void PrevPoint();
    void NotifySelection();
    // A key of the form's pre-translation; true when it was used up.
    bool PreTranslateKey(unsigned key);

    void DoDataExchange(platform::DataExchange& dx) override;
    int OnCreate(const platform::CreateStruct& cs) override;
    void OnInitialUpdate() override;
    void OnUpdate(platform::View* sender, long hint, void* object) override;

    int Mode() const { return m_mode; }
    int FirstPoint() const { return m_firstPoint; }
    int SecondPoint() const { return m_secondPoint; }
    int Staircase() const { return m_staircase; }
    int StripeNumber() const { return m_stripeNumber; }

    // Members exchanged with the controls.
    std::string m_text[8];  // 1401 .. 1408
    int m_selectedRelative = 1;
    int m_selectedPolar = 0;
    int m_neighbourPolar = 0;
    int m_mouseEntry = 1;
    int m_considered = 0;
    int m_tolerant = 0;

private:
    c_Resizer m_resizer;  // the base layout, taken at creation
    CVELMDoc* Doc() const;
    c_SideFrm* Frame() const;
    void SetMode(int mode);
    void SetLabels();
    void WriteControls();
    void ReadControls();
    void ResetSelection();
    // m_wall := the document's wall of the shown number (the form never
    // trusts a kept wall across a change); true when that changed it.
    bool ResolveWall();
    bool PointsAB(int& a, int& b) const;
    void MouseClicked();
    // Edits.
    void MoveSelectedPoint(int field);
    void RoofValue(int field);
    void OpeningDepth();
    void OpeningFlag(int field);
    void EavesDistance();
    void LadderOffset();
    void Changed();
    void EnableEditing();

    int m_mode = kModeNone;
    int m_opening = -1;
    c_Wall* m_wall = nullptr;
    int m_notifyLock = 0;
    int m_stripeNumber = 0;
    int m_firstPoint = 0;
    int m_secondPoint = 0;
    int m_staircase = -1;
    bool m_sideScaffoldOff = false;
    bool m_writing = false;
    // The controls hold the members only after the initial update.
    bool m_initialized = false;
    std::string m_savedCaption1411;
    std::string m_savedCaption1451;
    bool m_captionsSaved = false;
};

// (r, angle in degrees 0..360) of a vector; angle 0 for r <= 0.0001.
t_Point SideToPolar(double x, double y);
