// The facade view: one wall of the project seen perpendicularly to its
// facade with an orthographic projection.  It shows the other walls, the
// current wall with its contour and selection, the rigged scaffold of the
// wall's stripe, the stripes with their ladder accesses, the grid, axes and
// rulers; it edits the wall's contour (points, vertical edges, openings),
// the stripe's eaves distance and ladder accesses, and, after rigging, the
// scaffold's sections and fields through the bars of its frame.
//
// Coordinate frames:
//   window  pixels, y downward (mouse events);
//   view    x_v = left + x * uppX, y_v = bottom + (client height - y) * uppY,
//           the eye coordinates of M in metres;
//   world   the wall points; a view difference (dx, dy) is dx * M^-1 col 0
//           + dy * M^-1 col 1;
//   facade  the wall's own plane coordinates (world-to-facade matrix);
//   facade grid  x_v - Mt_x + origin x, y_v - Mt_y + origin y.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/frame/project_view.h"
#include "app/model/vector_math.h"
#include "app/views/ogl_view_base.h"

class CVELMDoc;
class c_Wall;
class c_SideFrm;
class TScaffold;
class TStripe;
class TStripeSettings;

class c_SideView : public c_OglViewBase, public IProjectView {
public:
    // Edit modes; the odd ones from 11 on are the dragging twins.
    enum Mode : int {
        kSelect = 0,
        kInsertPoint = 1,
        kInsertEdge = 2,
        kInsertRelease = 3,
        kReleaseBand = 4,
        kInsertLadder = 5,
        kDragLine = 6,
        kDragVertex = 7,
        kDragStripe = 8,
        kDragLadder = 9,
        kPanArmed = 10,
        kPanning = 11,
        kZoomArmed = 12,
        kZooming = 13,
        kSections = 14,
        kSectionsBand = 15,
        kManual = 16,
        kManualBand = 17,
    };
    // Commands of the view (routed to it by its frame).
    enum : platform::CommandId {
        kCmdInsertEdge = 32786,
        kCmdInsertPoint = 32787,
        kCmdInsertRelease = 32788,
        kCmdZoomIn = 32793,
        kCmdZoomOut = 32794,
        kCmdPan = 32795,
        kCmdDelete = 32797,
        kCmdFreeZoom = 32798,
        kCmdSideScaffold = 32808,
        kCmdSideStripe = 32809,
        kCmdStripes = 32810,
        kCmdWallPhotos = 32818,
        kCmdWalls = 32819,
        kCmdPrevWall = 32842,
        kCmdNextWall = 32843,
        kCmdInsertLadder = 32855,
        kCmdSections = 32864,
        kCmdManual = 32866,
    };
    // Application cursors.
    enum : int {
        kCursorPan = 104,
        kCursorZoom = 105,
        kCursorInsertPoint = 143,
        kCursorInsertEdge = 145,
        kCursorRelease = 146,
        kCursorScaffold = 190,
    };

    c_SideView();
    ~c_SideView() override;

    // The display switches the document's commands set are those of the
    // project view; the GL base's copies only seed them.
    using IProjectView::m_showStripes;
    using IProjectView::m_showWallPhotos;
    using IProjectView::m_showWalls3D;
    using IProjectView::m_showWallsFacade;

    // IProjectView
    ProjectViewKind ProjectKind() const override { return ProjectViewKind::Facade; }
    int CurrentWall() const override { return m_currentWall; }
    void SetCurrentWall(int wall) override;  // the frame's setter
    void ShowWall(int wall) override { SetWall(wall); }
    void StepWall(int count) override;
    void EditGridSettings(platform::Point screen) override;

    // ---------------------------------------------------------- showing
    void SetWall(int wall);
    void RebuildViewMatrices();
    void FitToWall();
    void SetProjection(int cx, int cy) override;
    // The shown area of the scene window on a client of cx x cy pixels,
    // without GL or scroll bars.
    void FitWindow(int cx, int cy);
    void UpdateScrollBars();
    // A page shows the area the window shows, widened to the page's
    // proportions.
    bool DrawPrintPage(int width, int height, int dpi) override;
    void ZoomIn(double factor, int steps);
    void ZoomOut(double factor, int steps);
    // The steps of the zoom commands: the document's redraw-time step count
    // with animated zoom (the view is redrawn once to measure), else 1.
    int ZoomSteps();
    void TogglePanMode() override;
    void ToggleZoomMode() override;
    // The window's scroll bars (SB_* codes: 0 line left/up, 1 line
    // right/down, 2 and 3 pages, 4 and 5 thumb, 6 and 7 ends); the keys
    // send them too.
    void OnHScroll(unsigned code, int position) override;
    void OnVScroll(unsigned code, int position) override;
    void SnapToGrid(double& x, double& y) const;
    void ShowCoordinates(int pane, double x, double y);
    double CalcGridStep(double upp) const;
    // The grid spacing in x and y as drawn for the automatic `step`: the own
    // spacings when the own grid is on (both non-zero), each doubled until
    // it covers at least 3 pixels; else `step` for both.
    std::array<double, 2> DrawnGridSpacing(double step) const;
    // The distance of the rulers' major lines in x and y for the view as it
    // stands: ten drawn grid spacings.
    std::array<double, 2> RulerSpacing() const;
    // The pointer in view and facade coordinates.
    t_Point ToView(platform::Point window) const;
    t_Point ToFacade(platform::Point window) const;
    // A world point in window coordinates (y downward).
    platform::Point WorldToWindow(const t_Point& world) const;

    // ------------------------------------------------------ geometry edits
    bool PickAt(int x, int y, bool currentWallOnly, bool snap);
    void Select(int wall, int line, int vertex, long hint);
    void DeleteSelected();
    bool IsDeleteEnabled() const;
    bool InsertToolEnabled() const;

    // ------------------------------------------------------ scaffold edits
    void ToggleSectionsMode();
    void ToggleManualMode();
    void ToggleSideScaffold();
    void ToggleSideStripe();
    bool ScaffoldModesEnabled() const;
    int PickScaffold(const TScaffold& scaffold, const platform::Rect& rect,
                     std::vector<uint32_t>& hits);
    bool SelectScaffoldAt(unsigned flags, const platform::Rect& rect);
    bool IsScaffoldLevelSelectedAt(const platform::Rect& rect);
    bool SelectScaffoldInRect(unsigned flags, platform::Rect rect);

    // ------------------------------------------------------------ window
    void OnInitialUpdate() override;
    void OnActivateView(bool activate, platform::View* activated,
                        platform::View* deactivated) override;
    void OnUpdate(platform::View* sender, long hint, void* object) override;
    void OnPaint() override;
    bool PreCreateWindow(platform::CreateStruct& cs) override;
    int OnCreate(const platform::CreateStruct& cs) override;
    void OnDestroy() override;
    void OnSize(unsigned type, int cx, int cy) override;
    bool OnMouseWheel(unsigned flags, int delta, platform::Point p) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnMouseMove(unsigned flags, platform::Point p) override;
    void OnLButtonDown(unsigned flags, platform::Point p) override;
    void OnLButtonUp(unsigned flags, platform::Point p) override;
    void OnLButtonDblClk(unsigned flags, platform::Point p) override;
    void OnRButtonDown(unsigned flags, platform::Point p) override;
    void OnRButtonUp(unsigned flags, platform::Point p) override;

    CVELMDoc* Doc() const;
    c_SideFrm* Frame();
    c_Wall* CurrentWallObject() const;
    TStripe* CurrentStripe() const;
    TScaffold* CurrentScaffold() const;
    TStripeSettings* CurrentSettings() const;
    bool ProjectShowsScaffold() const;
    int Paints() const { return m_paints; }

    // ------------------------------------------------------------ fields
    int m_editMode = kSelect;
    bool m_arcRotationActive = false;
    bool m_dragAllowed = true;
    int m_currentWall = -1;
    float m_arcAngle = 0.0f;
    c_SideFrm* m_frame = nullptr;
    int m_cx = 0;
    int m_cy = 0;
    // While a page is drawn: white background, the page's resolution in
    // the label sizes, the printing glyph table.
    bool m_printing = false;
    int m_printerRes = 0;
    Matrix4d m_M;                                      // viewing matrix, OpenGL column order
    Matrix4d m_Minv;                                   // its inverse
    Matrix4d m_Rinv;                                   // the inverse without translation
    std::array<double, 6> m_window{0, 1, 1, 0, 1, 1};  // left, right, uppX, bottom, top, uppY
    double m_near = -100.0;
    double m_far = 100.0;
    double m_aspect = 1.0;
    int m_selWall = 0;
    int m_selLine = 0;
    int m_selVertex = 0;
    int m_selLadder = 0;
    bool m_ladderPick = false;
    bool m_lButtonDown = false;
    bool m_rButtonDown = false;
    c_Wall* m_pickedWall = nullptr;
    // Drag bookkeeping.
    int m_partner = -1;
    bool m_partnerSameX = false;
    bool m_partnerSameY = false;
    t_Point m_savedFirst;
    t_Point m_savedSecond;
    int32_t m_savedEaves = 0;
    int32_t m_savedLadder = 0;
    double m_savedBaseLength = 0.0;
    double m_savedRadius = 0.0;
    t_Point m_facadeOrigin;
    std::array<double, 4> m_band{0, 0, 0, 0};  // x1, y1, x2, y2
    platform::Point m_pointer;                 // x and flipped y
    platform::Point m_press;
    double m_sceneW = 50.0;
    double m_sceneH = 50.0;
    double m_originX = -1.0;
    double m_originY = -1.0;
    double m_savedOriginX = 0.0;
    double m_savedOriginY = 0.0;
    int m_notifyDepth = 0;
    bool m_sideScaffoldOff = false;
    bool m_sideStripeShown = false;
    // Scroll bars: minimum, maximum, page, position.
    struct ScrollInfo {
        int min = 0;
        int max = 0;
        int page = 0;
        int pos = 0;
        bool shown = false;
    };
    ScrollInfo m_hScroll;
    ScrollInfo m_vScroll;
    // The texts of the status panes 101, 102, 103 as last shown.
    std::array<std::string, 3> m_paneTexts;

private:
    void MapCommands();
    void UpdateSelectionFromDocument();
    void StartDrag(platform::Point p);
    void DragLine(unsigned flags);
    void DragVertex(unsigned flags);
    void AdjustCircularWall(bool baseWritten, bool endWritten);
    void FinishGeometryDrag();
    void InsertAtPick();
    void FinishRelease();
    void ScaffoldPress(bool right, unsigned flags, platform::Point p);
    void ScaffoldRelease(bool right, platform::Point p);
    void ManualDialogs();
    void Redraw(bool erase = true);
    void SetBarsForMode(int from, int to);
    // Drawing passes.
    void DrawWalls();
    void DrawScaffold();
    void DrawStripes();
    void DrawLadderLevels(const TStripe& stripe, int selected, const uint8_t* colorA,
                          const uint8_t* colorB, const c_Wall& wall);
    void DrawRubberBand();
    void DrawGridAndAxes();
    void DrawRulers();
    void DrawForPicking(bool currentWallOnly);
    void ApplyArcRotation();
    void LoadProjection();
    bool m_counted = false;
    int m_paints = 0;
};

// The pick of a scaffold level: column index x 1000 + level index.
inline constexpr uint32_t ScaffoldPickName(int column, int level) {
    return static_cast<uint32_t>(column) * 1000u + static_cast<uint32_t>(level);
}
