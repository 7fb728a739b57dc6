// The plan editor's coordinate form (in the frame's coordinates bar): the
// start edge and the end edge of one wall, each with its plan position, its
// height H and its base height h0.  In new-wall mode it shows and edits the
// document's new-wall record (the points of the next wall); in edit mode an
// existing wall, changed at once with one undo step per change.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "app/model/vector_math.h"
#include "app/views/bars/form_bar.h"
#include "platform/ui/form_view.h"

class CVELMDoc;
class c_Wall;

// Registers dialog template 163 (once).
void RegisterCoordFormTemplate();

class c_CoordForm : public platform::FormView {
public:
    enum Mode { kNone = 0, kNewWall = 1, kEdit = 2 };
    // Control ids.
    static constexpr int kStartH = 1401, kStartH0 = 1402, kStartX = 1403, kStartY = 1404;
    static constexpr int kEndH = 1405, kEndH0 = 1406, kEndX = 1407, kEndY = 1408;
    static constexpr int kStartLabelX = 1413, kStartLabelY = 1414;
    static constexpr int kEndLabelX = 1417, kEndLabelY = 1418;
    static constexpr int kStartRel = 1431, kStartPol = 1432, kEndRel = 1433, kEndPol = 1434;
    static constexpr int kPrevButton = 1435, kNextButton = 1436;
    static constexpr int kMouse = 1441, kScaffold = 1448;
    static constexpr int kRise = 1459, kThickness = 1460, kLayer = 1461, kDormer = 1462;

    c_CoordForm();
    ~c_CoordForm() override;

    // Texts of the fields.
    std::string m_startX, m_startY, m_endX, m_endY;
    std::string m_startH, m_startH0, m_endH, m_endH0;
    std::string m_riseText, m_thicknessText, m_layerText, m_dormerText;
    std::string m_labelStartX, m_labelStartY, m_labelEndX, m_labelEndY;
    // Check boxes.
    int m_mouse = 1;
    int m_endRel = 1;
    int m_endPol = 0;
    int m_startRel = 1;
    int m_startPol = 0;
    int m_scaffold = 0;

    Mode m_mode = kNone;
    int m_currentWall = 0;
    bool m_startCapture = false;
    int m_reentry = 0;
    double m_rise = 0.0;
    // The form's copy of the wall's edges: start bottom, start top, end
    // bottom, end top.
    std::array<t_Point, 4> m_pts{};
    c_Resizer m_resizer;

    CVELMDoc* GetDoc() const;

    int OnCreate(const platform::CreateStruct& cs) override;
    void OnSize(unsigned, int, int) override {}
    void DoDataExchange(platform::DataExchange& dx) override;
    void OnInitialUpdate() override;
    void OnUpdate(platform::View* sender, long hintNumber, void* hintObject) override;
    // The form's keys (P, R, F12, Esc, Enter) while none of Shift, Ctrl and
    // Alt is held; true when the key was used up.
    bool PreTranslateKey(unsigned key, unsigned modifiers);

    void SetMode(Mode mode);
    bool ShowWall(int n, bool relative);
    void FillPointFields(bool start, bool labels);
    void FillWallFields();
    void EnableControls(bool enable);
    void SetMouseEntry(bool on);

    // Edits (Part of the form's handlers, public for the frame and tests).
    void OnStartPointEdit(int id);
    void OnEndPointEdit(int id);
    void OnHeightEdit(bool start);
    void OnBaseEdit(bool start);
    void OnLayerEdit();
    void OnNormalise(int id);
    void OnScaffoldClick();
    void OnPrevButton();
    void OnNextButton();
    void NewWallAction();
    void ConnectAction();
    void StepWall(int direction);
    void MoveWallPoints(const t_Point& oldPoint, const t_Point& newPoint, bool defer);
    bool MoveWallEnd(t_Point p, const t_Point& q, int direction, int wallNumber);

    // Writes the fields without the writing counting as an edit.
    void WriteFields();
    bool ReadFields() { return UpdateData(true); }

private:
    // The number in a field's text; nothing (after the message) when it is
    // no finite number or too large a length (`TypedNumber`).
    std::optional<double> FieldNumber(const std::string& text) const;
    // The point group's coordinates into an edge; false when refused.
    bool ReadGroup(bool start, int changedId, t_Point& bottom, t_Point& top);
    void StartRefresh();
    void EndRefresh();
    void FocusField(int id, bool onlyWhenElsewhere, int firstOwn, int lastOwn);
    std::string LabelOf(int fieldId) const;
    bool writing_ = false;
};
