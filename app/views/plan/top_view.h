// The plan view: the ground-plan editor's OpenGL view.  It shows the
// document's walls from above with their stripes, the grid and the rulers,
// and is where the planner draws new walls (straight and circular) and
// changes existing ones with the mouse: move, turn, lengthen, bend, drag and
// fix stripe ends, delete, reverse the facade side, convert the kind.
//
// Every mouse and key event goes through one mode machine (m_mode, values
// below).  Everything the view remembers of the model is a number (current
// wall, picked stripe, snap target), looked up again when used, so undo,
// delete or a rebuild never leave it pointing at a wall that is gone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/project_view.h"
#include "app/model/vector_math.h"
#include "app/views/label_batch.h"
#include "app/views/ogl_view_base.h"
#include "app/views/plan/plan_batches.h"
#include "app/views/view_textures.h"

class CVELMDoc;
class c_CircWall;
class c_TopFrm;
class c_Wall;

// Commands of the plan editor.
namespace plancmd {
inline constexpr platform::CommandId kRotateX = 32771;
inline constexpr platform::CommandId kRotateY = 32772;
inline constexpr platform::CommandId kRotateZ = 32773;
inline constexpr platform::CommandId kWall = 32774;
inline constexpr platform::CommandId kReverseFacade = 32775;
inline constexpr platform::CommandId kDeleteWall = 32778;
inline constexpr platform::CommandId kZoomIn = 32793;
inline constexpr platform::CommandId kZoomOut = 32794;
inline constexpr platform::CommandId kPan = 32795;
inline constexpr platform::CommandId kFreeZoom = 32798;
inline constexpr platform::CommandId kStripes = 32810;
inline constexpr platform::CommandId kCoordinateBar = 32826;
inline constexpr platform::CommandId kGrid = 32828;
inline constexpr platform::CommandId kCircularWall = 32845;
}  // namespace plancmd

// Update hints between the views of a project.
namespace hint {
inline constexpr long kRedraw = 0;
inline constexpr long kToolStarted = 1;
inline constexpr long kStartMoved = 2;
inline constexpr long kStartSet = 3;
inline constexpr long kEndMoved = 4;
inline constexpr long kWallAdded = 5;
inline constexpr long kStartTyped = 6;
inline constexpr long kEndTyped = 7;
inline constexpr long kStartHeightsTyped = 8;
inline constexpr long kEndHeightsTyped = 9;
inline constexpr long kToolEnded = 10;
inline constexpr long kCurrentWall = 11;
inline constexpr long kFacadeSelected = 12;
inline constexpr long kAfterUndo = 20;
}  // namespace hint

// Status-bar panes of the plan view.
inline constexpr platform::CommandId kPaneCursor = 101;
inline constexpr platform::CommandId kPaneOffset = 102;
inline constexpr platform::CommandId kPaneAngle = 103;
void SetPaneValue(platform::CommandId pane, double value);
void SetPanePoint(platform::CommandId pane, double x, double y);
void ClearPane(platform::CommandId pane);
// "%0.2f" and "(%0.2f, %0.2f)" without the locale's influence.
std::string FormatPaneValue(double value);
std::string FormatPanePoint(double x, double y);

// The grid step for a scale (model units per pixel).
double GridStepForScale(double unitsPerPixel);

// The result of a selection pass: the hit with the smallest minimum depth
// (the first of equal ones); second name: the last name of the last record
// with that first name when it holds more than one, else -1.
struct SelectHit {
    int name = 0;
    int second = -1;
};
SelectHit ParseSelectHits(int hits, const uint32_t* buffer, int bufferSize);

// The vertices of an arc through the chord (x0, yc)-(x1, yc) with its apex
// at ya, 10-degree steps, both ends excluded; heights from z0 to z1.
std::vector<t_Point> ArcVertices(double x0, double x1, double yc, double ya, double z0, double z1);

// Modes of the plan view.
enum TopMode : int {
    kModeIdle = 0,
    kModeHand = 1,
    kModePanning = 2,
    kModeFreeZoom = 3,
    kModeZooming = 4,
    kModeSelectRect = 6,
    kModeWallFirstPoint = 7,
    kModeWallRubberBand = 8,
    kModeMoveWall = 9,
    kModeTurnWall = 10,
    kModeWallLength = 11,
    kModeStripeEnd = 12,
    kModeRadius = 13,
};

// Cursors of the modes (the application's resources).
inline constexpr int kCursorHand = 104;
inline constexpr int kCursorZoom = 105;

class c_TopView : public c_OglViewBase, public IProjectView {
public:
    c_TopView();
    ~c_TopView() override;

    // --------------------------------------------------- IProjectView
    ProjectViewKind ProjectKind() const override { return ProjectViewKind::Plan; }
    int CurrentWall() const override { return m_currentWall; }
    void SetCurrentWall(int wall) override { SetCurrentWall(wall, true); }
    void StepWall(int /*direction*/) override {}
    bool TurnOnIdle() override;
    void EditGridSettings(platform::Point screen) override;

    CVELMDoc* GetDoc() const;
    c_TopFrm* GetTopFrm();
    // The frame goes first: the view stops talking to it.
    void ForgetFrame() { frame_ = nullptr; }

    // ------------------------------------------------------ interaction
    int m_mode = kModeIdle;
    int m_currentWall = -1;
    int m_pickedStripe = -1;
    int m_pickPart = -1;
    uint8_t m_newWallKind = 0;  // 0 straight, 1 circular
    bool m_lDrag = false;
    bool m_rDrag = false;
    bool m_mDrag = false;
    platform::Point m_downPoint;  // pixels, y counted upward
    platform::Point m_curPoint;
    std::array<double, 2> m_rubberStart{};
    std::array<double, 2> m_rubberEnd{};
    int m_notifyGuard = 0;
    std::array<float, 3> m_angles{};  // degrees about x, y, z

    // ----------------------------------------------------------- drags
    Matrix4d m_dragMatrix;
    t_Point m_anchor;
    double m_reference = 0.0;
    std::array<double, 2> m_startDir{};
    t_Point m_chordMid;
    t_Point m_arcStart;
    t_Point m_arcEnd;
    t_Point m_arcCentre;
    double m_rise = 0.0;
    double m_radius = 0.0;
    double m_startAngle = 0.0;
    double m_endAngle = 0.0;
    double m_chordLength2 = 0.0;  // L² of the radius change

    // ------------------------------------------------------ window
    double m_w = 20.0;
    double m_h = 20.0;
    double m_x0 = -1.0;
    double m_y0 = -1.0;
    std::array<double, 2> m_panStart{};
    double m_left = 0.0;
    double m_right = 0.0;
    double m_bottom = 0.0;
    double m_top = 0.0;
    double m_uppX = 0.0;
    double m_uppY = 0.0;
    double m_near = -300.0;
    double m_far = 300.0;
    int m_cx = 0;
    int m_cy = 0;
    double m_aspect = 1.0;
    int m_resX = 0;
    int m_resY = 0;
    int m_printerRes = 0;
    bool m_printing = false;
    bool m_projected = false;  // a projection was set up (a size above 0 came)
    struct ScrollBar {
        int min = 0;
        int max = 0;
        int page = 0;
        int pos = 0;
        bool set = false;
    };
    ScrollBar m_hScroll;
    ScrollBar m_vScroll;

    // --------------------------------------------------- grid and snap
    float m_gridStep = 0.0f;
    // The snap target as wall number and point (kStart, kEnd, or a world
    // contour index), looked up again when drawn.
    struct SnapTarget {
        enum Kind { kStart = -1, kEnd = -2 };
        int wall = 0;
        int point = 0;
    };
    std::optional<SnapTarget> m_snapTarget;
    std::optional<t_Point> SnapTargetPoint() const;

    // -------------------------------------------------- entry points
    void SetCurrentWall(int wall, bool notify);
    void OnWallTool(bool fromKeyboard, bool rightButtonHeld, bool circular);
    void TogglePanMode() override;
    void ToggleZoomMode() override;
    void StartNewWall(unsigned flags, const platform::Point* point);
    void FinishNewWall();
    void UpdateWallToolButton(platform::CmdUI& ui, int kind) const;
    void UpdatePanButton(platform::CmdUI& ui) const;
    void UpdateZoomButton(platform::CmdUI& ui) const;
    bool WallsLocked() const;

    // Wall edits.
    void DeleteCurrentWall();
    void ReverseFacade();
    void ShowStripeMenu(platform::Point client);
    // The kind conversion of the wall tools (right button held on the tool
    // bar); true when the wall was converted.
    bool ConvertCurrentWall(bool circular);

    // Drawing, picking, snapping.
    void OnPaint() override;
    void OnDraw();
    void DrawScene(bool select);
    // The modelview of the scene: turned about the model centre.
    void ApplySceneMatrix() const;
    // Walls whose plan box misses the box (left, right, bottom, top) are
    // skipped by the next drawing; none while the plan is turned.
    void SetCullBox(double left, double right, double bottom, double top);
    bool InCullBox(const c_Wall& wall) const;
    void DrawStripes(bool select);
    void DrawGrid();
    void DrawSelectionRect();
    void DrawRulers();
    bool PickWall(int x, int y);
    bool PickStripe(int x, int y);
    void SnapPoint(unsigned flags, double& x, double& y);
    bool SnapToGrid(double& x, double& y) const;
    // The spacing of the grid as drawn (own spacing doubled up to 3 pixels).
    std::array<double, 2> DrawnGridSpacing(double step) const;

    // Window, projection, navigation.
    void SetProjection(int cx, int cy) override;
    // The shown area of the model window on a client of cx x cy pixels
    // (bounds, units per pixel, grid step), without GL or scroll bars.
    void FitWindow(int cx, int cy);
    void UpdateScrollBars();
    // A page shows the area the window shows, widened to the page's
    // proportions.
    bool DrawPrintPage(int width, int height, int dpi) override;
    void OnSize(unsigned type, int cx, int cy) override;
    // The window's scroll bars (SB_* codes); also sent by the view itself.
    void OnHScroll(unsigned code, int position) override;
    void OnVScroll(unsigned code, int position) override;
    void ZoomIn(double factor, int steps);
    void ZoomOut(double factor, int steps);
    void OnZoomInCommand();
    void OnZoomOutCommand();
    void OnInitialUpdate() override;
    void OnActivateView(bool activate, platform::View* activated,
                        platform::View* deactivated) override;
    bool PreCreateWindow(platform::CreateStruct& cs) override;
    int OnCreate(const platform::CreateStruct& cs) override;
    void OnDestroy() override;
    // Model point of a client pixel (y counted from the top, as events give it).
    t_Point ClientToModel(platform::Point p) const;
    // Client pixel (y from the top) of a model point.
    platform::Point ModelToClient(double x, double y) const;

    // Events.
    void OnLButtonDown(unsigned flags, platform::Point p) override;
    void OnLButtonUp(unsigned flags, platform::Point p) override;
    void OnRButtonDown(unsigned flags, platform::Point p) override;
    void OnRButtonUp(unsigned flags, platform::Point p) override;
    void OnMButtonDown(unsigned flags, platform::Point p) override;
    void OnMButtonUp(unsigned flags, platform::Point p) override;
    void OnMouseMove(unsigned flags, platform::Point p) override;
    bool OnMouseWheel(unsigned flags, int delta, platform::Point p) override;
    void OnLButtonDblClk(unsigned flags, platform::Point p) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnUpdate(platform::View* sender, long hintNumber, void* hintObject) override;

    int Paints() const { return paints_; }

private:
    // Sends a hint to the other views with the frame as hint object.
    void Notify(long hintNumber, void* object = nullptr);
    void Redraw();
    void SetModeCursor();
    // The grid points' image key; false when the grid is not drawn as points
    // an image can stand for.
    bool GridImageKey(planbatch::GridImage::Key& key) const;
    // Finds the grid points' pixels when the view or the grid changed; at
    // the start of a frame, right after the colour buffer was cleared with
    // `clear`.
    void PrepareGridImage(const float clear[4]);
    // Pixel with y counted upward.
    platform::Point Upward(platform::Point p) const { return {p.x, m_cy - p.y}; }
    t_Point UpwardToModel(platform::Point up) const;
    void MovePointerTo(const t_Point& model);
    void ArmRightDrag(const t_Point& click);
    void ArmMiddleDrag(const t_Point& click);
    void TrackDrag(unsigned flags, const t_Point& cursor);
    void TrackRadius(const t_Point& cursor);
    void FinishLeftDrag();
    void FinishRightDrag();
    void FinishMiddleDrag();
    void MiddlePress(unsigned flags, platform::Point p);
    void TrackNewWall(unsigned flags, platform::Point p);
    void ChainFromKeyboard(int previousWall);
    // Keyboard entry after an undo or redo: the next wall continues from
    // the walls the document now has.
    void ChainAfterUndo();
    // The stripe end actions of a right or middle press: true when a stripe
    // was hit (handled or not).
    bool StripeEndPress(platform::Point p, bool middle);
    void ToggleNeighbourEnd(c_Wall& wall, int e);
    void ApplyDragMatrix(int undoText, const char* english);
    void RecordUndo(int number, const char* english);
    int ZoomSteps();
    void ClampWindowX();
    void ClampWindowY();

    c_TopFrm* frame_ = nullptr;
    std::optional<std::array<double, 4>> m_cull;
    // The straight walls' drawing, kept between frames.
    planbatch::WallCache m_wallCache;
    // The helper textures of the drawing below, kept between frames.
    ViewTextures m_textures;
    // The walls' labels of a plan seen from above, drawn together.
    scaffolddraw::LabelBatch m_labelBatch;
    // The grid's points as an image, while the view and the grid stay.
    planbatch::GridImage m_gridImage;
    bool counted_ = false;
    int paints_ = 0;
};
