// Scaffold editing in the facade view: the sections mode (levels given to
// the current section of the sections panel) and the manual mode (levels
// selected for the extensions panel, field-length and layer dialogs), the
// two per-side switches, and the picking of scaffold levels.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "app/dialogs/length_settings_dlg.h"
#include "app/doc/document/document.h"
#include "app/doc/messages.h"
#include "app/model/gl_settings.h"
#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/stripes/stripe.h"
#include "app/rigging/link/rigging_link.h"
#include "app/views/facade/coordinate_form.h"
#include "app/views/facade/extensions_bar.h"
#include "app/views/facade/scaffold_grid_edits.h"
#include "app/views/facade/sections_bar.h"
#include "app/views/facade/side_frame.h"
#include "app/views/facade/side_view.h"
#include "app/views/scaffold_drawing.h"

namespace {

// Entries a select buffer needs for every level of every column of every
// depth to be hit at once (four per record: count, two depths, one name).
size_t ScaffoldSelectSize(const TScaffold& scaffold) {
    size_t levels = 0;
    for (const auto& d : scaffold.Depths)
        if (d)
            for (const auto& c : d->Columns)
                if (c) levels += static_cast<size_t>(c->Levels.GetSize());
    // The floor of 64 covers small scaffolds: 10 levels would need 56 entries and get 64, while
    // 100 levels get 416.
    return std::max<size_t>(64, 4 * levels + 16);
}

}  // namespace

// ----------------------------------------------------------------- modes

bool c_SideView::ScaffoldModesEnabled() const {
    // The scaffold must exist, be shown in the view and not be switched off for this side; one
    // failing condition is enough to refuse the modes.
    return CurrentScaffold() != nullptr && m_showScaffold && !m_sideScaffoldOff;
}

// Swaps the panels for a change of mode but leaves m_editMode alone, so callers set that
// themselves and must pass in the old mode. Without a frame it does nothing.
void c_SideView::SetBarsForMode(int from, int to) {
    c_SideFrm* frame = Frame();
    if (!frame) return;
    const bool keyboard = g_GLSettings.m_common.modeKeyboardInput != 0;
    const auto group = [](int m) {
        // A band mode shares the group of its base mode, so starting or ending a band counts as no
        // change and no panel flickers. Modes that belong to neither pair fall into group 0.
        if (m == kSections || m == kSectionsBand) return 1;
        if (m == kManual || m == kManualBand) return 2;
        return 0;
    };
    const int before = group(from);
    const int after = group(to);
    // Panels of the old group are hidden before those of the new one are shown. Going from
    // kSections to kManual (1 to 2) hides the sections bar and shows the extensions bar; the
    // coordinates bar is touched only when group 0 is entered or left, and only with keyboard
    // input switched on.
    if (before == 1 && after != 1) frame->ShowSectionsBar(false);
    if (before == 2 && after != 2) frame->ShowExtensionsBar(false);
    if (before == 0 && after != 0 && keyboard) frame->ShowCoordinatesBar(false);
    if (after == 1 && before != 1) frame->ShowSectionsBar(true);
    if (after == 2 && before != 2) frame->ShowExtensionsBar(true);
    if (after == 0 && before != 0 && keyboard) frame->ShowCoordinatesBar(true);
}

// Enters sections mode from selection or from manual mode, and goes back to selection from
// sections mode or its band. In other modes, such as panning, the mode stays as it is, yet the
// views are still notified.
void c_SideView::ToggleSectionsMode() {
    const int from = m_editMode;
    int to = from;
    if (from == kSelect || from == kManual || from == kManualBand)
        to = kSections;
    else if (from == kSections || from == kSectionsBand)
        to = kSelect;
    if (to != from) {
        m_editMode = to;
        SetBarsForMode(from, to);
    }
    if (CVELMDoc* doc = Doc()) doc->UpdateAllViews(this, 11, nullptr);
}

// Mirror of ToggleSectionsMode: a direct switch from sections to manual is allowed, without
// passing through kSelect.
void c_SideView::ToggleManualMode() {
    const int from = m_editMode;
    int to = from;
    if (from == kSelect || from == kSections || from == kSectionsBand)
        to = kManual;
    else if (from == kManual || from == kManualBand)
        to = kSelect;
    if (to != from) {
        m_editMode = to;
        SetBarsForMode(from, to);
    }
    if (CVELMDoc* doc = Doc()) doc->UpdateAllViews(this, 11, nullptr);
}

void c_SideView::ToggleSideScaffold() {
    m_sideScaffoldOff = !m_sideScaffoldOff;
    c_SideFrm* frame = Frame();
    if (frame && frame->Coord()) frame->Coord()->SetSideScaffoldOff(m_sideScaffoldOff);
    // Switching the scaffold back on also clears the stripe flag that ToggleSideStripe flips.
    if (!m_sideScaffoldOff) m_sideStripeShown = false;
    // This has to run before m_editMode is reset, because the old mode decides which panel gets
    // hidden.
    if (m_sideScaffoldOff) SetBarsForMode(m_editMode, kSelect);
    m_editMode = kSelect;
    Invalidate();
}

void c_SideView::ToggleSideStripe() {
    m_sideStripeShown = !m_sideStripeShown;
    m_editMode = kSelect;
    Invalidate();
}

// --------------------------------------------------------------- picking

int c_SideView::PickScaffold(const TScaffold& scaffold, const platform::Rect& rect,
                             std::vector<uint32_t>& hits) {
    // Fills hits with level names, each being column * 1000 + level, and returns how many there
    // are. The current m_editMode decides the result: a band mode yields the name of every hit
    // record, other modes at most the nearest one. Callers must therefore have the right mode set
    // before calling.
    hits.clear();
    if (scaffold.Depths.IsEmpty() || !MakeCurrent()) return 0;
    size_t size = ScaffoldSelectSize(scaffold);
    std::vector<GLuint> buffer;
    // A negative count means that no pass has succeeded yet; glRenderMode returns -1 when the
    // select buffer overflowed. A start size of 64 is thus tried as 64, 128, 256 and 512 before
    // giving up.
    int count = -1;
    // A buffer too small for the hits is grown and the pick repeated, so no
    // hit is lost on a large scaffold.
    for (int attempt = 0; attempt < 4 && count < 0; ++attempt, size *= 2) {
        buffer.assign(size, 0);
        // OpenGL refuses a new select buffer while in GL_SELECT mode, so it is set first. It is
        // set again on each pass because assign may have moved the storage.
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        // glLoadName is an error on an empty name stack, so one placeholder entry is pushed before
        // drawing.
        glPushName(0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        GLint viewport[4] = {0, 0, m_cx, m_cy};
        const double cx = (rect.left + rect.right) / 2.0;
        const double cy = (rect.top + rect.bottom) / 2.0;
        // Mouse y runs downwards and OpenGL's upwards, hence m_cy - cy. With m_cy = 600, the
        // rectangle {100, 50, 101, 51} is centred at (100.5, 549.5). The size is kept at 1 or
        // more, as a pick region of zero size is unusable. The pick matrix must come before
        // glOrtho so that it narrows the finished projection.
        gluPickMatrix(cx, m_cy - cy, std::max(1, std::abs(rect.right - rect.left)),
                      std::max(1, std::abs(rect.bottom - rect.top)), viewport);
        glOrtho(m_window[0], m_window[1], m_window[3], m_window[4], m_near, m_far);
        glMultMatrixd(m_M.m);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        ApplyArcRotation();
        glRotated(90.0, 1.0, 0.0, 0.0);
        scaffolddraw::DrawScaffold(scaffolddraw::kSelect, scaffold);
        count = glRenderMode(GL_RENDER);
    }
    // The passes leave the pick matrix in GL_PROJECTION, so the projection is reloaded before the
    // context is released, also when nothing was hit.
    LoadProjection();
    ReleaseGLContext();
    if (count <= 0) return 0;
    const bool band = m_editMode == kSectionsBand || m_editMode == kManualBand;
    const GLuint* chosen = nullptr;
    const GLuint* p = buffer.data();
    const GLuint* end = buffer.data() + buffer.size();
    // Records vary in length: name count, nearest depth, farthest depth, then the names. Each step
    // is therefore 3 + names entries, and both bounds checks stop the walk before it reads past
    // the buffer.
    for (int h = 0; h < count && p + 3 <= end; ++h) {
        const GLuint names = p[0];
        if (p + 3 + names > end) break;
        if (names > 0) {
            // In a band every record counts. In a single pick the smallest near depth wins, so a
            // record at depth 300 replaces one at 500, and on a tie the earlier record stays. A
            // record with the same first name but a deeper name stack also replaces the chosen
            // one.
            if (band) {
                hits.push_back(p[3]);
            } else if (!chosen || p[1] < chosen[1] ||
                       (chosen[0] > 0 && p[3] == chosen[3] && names > chosen[0])) {
                chosen = p;
            }
        }
        p += 3 + names;
    }
    // In a band mode chosen is still null here, so nothing is added twice.
    if (chosen) hits.push_back(chosen[3]);
    return static_cast<int>(hits.size());
}

// Selects the level under a small rectangle and returns whether something was hit; ScaffoldPress
// starts a band when it returns false. Ctrl toggles the level and keeps the rest, while a plain
// click clears the selection first, even if it then hits nothing.
bool c_SideView::SelectScaffoldAt(unsigned flags, const platform::Rect& rect) {
    TScaffold* scaffold = CurrentScaffold();
    if (!scaffold || scaffold->Depths.IsEmpty()) return false;
    const bool ctrl = (flags & platform::MK_CONTROL) != 0;
    if (!ctrl) scaffold->SelectAll(false);
    std::vector<uint32_t> hits;
    PickScaffold(*scaffold, rect, hits);
    if (hits.size() > 1024) hits.resize(1024);
    // Name 3002 stands for column 3, level 2, looked up in depth 0. A name without a level is
    // skipped.
    for (const uint32_t name : hits) {
        if (TLevel* level =
                scaffold->GetLevel(0, static_cast<int>(name / 1000), static_cast<int>(name % 1000)))
            level->sel = ctrl ? !level->sel : true;
    }
    Invalidate();
    return !hits.empty();
}

// Only queries: neither the selection nor the mode changes.
bool c_SideView::IsScaffoldLevelSelectedAt(const platform::Rect& rect) {
    TScaffold* scaffold = CurrentScaffold();
    if (!scaffold) return false;
    std::vector<uint32_t> hits;
    if (PickScaffold(*scaffold, rect, hits) == 0) return false;
    const TLevel* level =
        scaffold->GetLevel(0, static_cast<int>(hits[0] / 1000), static_cast<int>(hits[0] % 1000));
    return level && level->sel;
}

// Selects the levels lying within a dragged rectangle and leaves out those its border cuts. It
// must run while the band mode is still set, since PickScaffold would otherwise return only one
// level per call. Levels are only added to the selection, never removed.
bool c_SideView::SelectScaffoldInRect(unsigned /*flags*/, platform::Rect r) {
    if (m_editMode != kSectionsBand && m_editMode != kManualBand) return false;
    TScaffold* scaffold = CurrentScaffold();
    if (!scaffold || scaffold->Depths.IsEmpty()) return false;
    // A drag may go in any direction, so the corners are put in order first. Rectangles narrower
    // or lower than 2 pixels count as a click and select nothing.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return false;
    std::vector<uint32_t> a, b, c, d, inside;
    // Four strips one pixel wide, along the bottom, right, top and left, find what the border
    // crosses; the fifth pick finds everything the rectangle touches.
    PickScaffold(*scaffold, {r.left, r.bottom, r.right, r.bottom + 1}, a);
    PickScaffold(*scaffold, {r.right, r.top, r.right + 1, r.bottom}, b);
    PickScaffold(*scaffold, {r.left, r.top - 1, r.right, r.top}, c);
    PickScaffold(*scaffold, {r.left - 1, r.top, r.left, r.bottom}, d);
    PickScaffold(*scaffold, r, inside);
    // A hit on the left or right strip rules out its whole column: b[0] = 7003 gives column 7, and
    // names 7000 to 7999 are skipped. The -1 for an empty strip matches no column.
    const int columnB = b.empty() ? -1 : static_cast<int>(b[0] / 1000);
    const int columnD = d.empty() ? -1 : static_cast<int>(d[0] / 1000);
    for (const uint32_t name : inside) {
        const int column = static_cast<int>(name / 1000);
        if (column == columnB || column == columnD) continue;
        // The top and bottom strips rule out single levels, so the other levels of the same column
        // can still be selected.
        if (std::find(a.begin(), a.end(), name) != a.end()) continue;
        if (std::find(c.begin(), c.end(), name) != c.end()) continue;
        if (TLevel* level = scaffold->GetLevel(0, column, static_cast<int>(name % 1000)))
            level->sel = true;
    }
    Invalidate();
    return true;
}

// --------------------------------------------------------- mouse in 14-17

void c_SideView::ScaffoldPress(bool right, unsigned flags, platform::Point p) {
    c_SideFrm* frame = Frame();
    (right ? m_rButtonDown : m_lButtonDown) = true;
    // The band is kept in view coordinates and starts with no extent, while m_press keeps the
    // pixel position that ScaffoldRelease needs for picking.
    const t_Point v = ToView(p);
    m_band = {v.x, v.y, v.x, v.y};
    m_press = p;
    const platform::Rect point{p.x, p.y, p.x + 1, p.y + 1};
    if (m_editMode == kSections) {
        c_SectionsBar* sections = frame ? frame->Sections() : nullptr;
        if (sections) sections->UpdateData(true);
        // With the lock checked, the press ends before picking, so the selection and the mode stay
        // as they were.
        if (sections && sections->GetDlgItem(c_SectionsBar::kLocked)->GetCheck()) {
            facade_edits::Beep();
            return;
        }
        // The right button starts a band without calling SelectScaffoldAt, so the existing
        // selection survives and the band adds to it. A left press does so only when it misses the
        // levels.
        if (right || !SelectScaffoldAt(flags, point)) m_editMode = kSectionsBand;
        return;
    }
    // Manual mode.
    c_ExtentionsBar* extensions = frame ? frame->Extensions() : nullptr;
    if (!extensions) return;
    if (!right) {
        if (!SelectScaffoldAt(flags, point)) m_editMode = kManualBand;
        return;
    }
    // A right press on a selected level opens the dialogs; elsewhere it starts a band and keeps
    // the selection.
    if (!IsScaffoldLevelSelectedAt(point)) {
        m_editMode = kManualBand;
        return;
    }
    ManualDialogs();
    // The toolkit does not deliver the release of a press whose handler ran
    // a modal dialog, so the press ends here: the panel learns at once what
    // is left of the selection after the edit freed or moved levels.
    m_rButtonDown = false;
    extensions->OnFieldsSelected();
}

// Runs one modal dialog and applies its result: the layer dialog when no column is selected, the
// field-length dialog otherwise. The undo text doubles as the success flag and stays empty when
// the dialog is cancelled or the edit fails.
void c_SideView::ManualDialogs() {
    c_SideFrm* frame = Frame();
    c_ExtentionsBar* extensions = frame ? frame->Extensions() : nullptr;
    CVELMDoc* doc = Doc();
    TScaffold* scaffold = CurrentScaffold();
    if (!extensions || !doc || !scaffold) return;
    std::string undo;
    std::vector<int> columns;
    scaffold->CollectSelectedColumns(columns);
    if (columns.empty()) {
        bool g = false;
        const int r = extensions->CheckLayerSelection(&g);
        // A negative result means there is no layer to work on, and no dialog opens.
        if (r >= 0) {
            HeightSettingsDlg dlg(this, g);
            if (dlg.DoModal() == platform::IDOK && dlg.Count > 0) {
                const bool remove = dlg.Mode == HeightSettingsDlg::ModeDelete;
                if (extensions->InsertDeleteLayers(r, dlg.Count, remove)) {
                    undo = GetTranslatedString(336, "%d layer%s", dlg.Count,
                                               dlg.Count >= 2 ? GetTranslatedString(335, "") : "");
                    undo += remove ? GetTranslatedString(314, " Delete")
                                   : GetTranslatedString(337, " Insert");
                }
            }
        }
    } else {
        // The dialog gets the column when exactly one is selected, and -1 for several.
        LengthSettingsDlg dlg(this, doc, columns.size() == 1 ? columns[0] : -1);
        if (dlg.DoModal() == platform::IDOK) {
            char side = dlg.Align > 0 ? 'R' : 'L';
            // The dialog's length is divided by 1000 for the scaffold, so 2500 becomes 2.5.
            const float length = dlg.Length / 1000.0f;
            bool done = false;
            if (dlg.Mode == LengthSettingsDlg::ModeChange) {
                // A change on the right side is passed as 'r', whereas deleting and inserting use
                // 'R'; the left side is 'L' in all three.
                if (side == 'R') side = 'r';
                // Lengths below 1 are ignored, since a length of 0 is what the delete branch
                // passes to the same method.
                if (dlg.Length >= 1) {
                    done = extensions->ChangeFieldLength(columns, length, side);
                    if (done) undo = GetTranslatedString(331, "Change field length");
                }
            } else if (dlg.Mode == LengthSettingsDlg::ModeDelete) {
                done = extensions->ChangeFieldLength(columns, 0.0f, side);
                if (done) undo = GetTranslatedString(332, "Delete field length");
            } else if (columns.size() == 1 && dlg.Count != 0) {
                // Inserting needs one definite column as its reference, so it is skipped when
                // several are selected.
                done = extensions->InsertFields(columns[0], dlg.Count, length, side);
                if (done) undo = GetTranslatedString(333, "Insert field length");
            }
            if (done && dlg.ReRigVertically) {
                // The global flag is raised only for this run and lowered straight after, so that
                // later rigging runs don't pick it up.
                g_NewFieldDivision = dlg.NewFieldDivision;
                RunRigging(*doc, m_currentWall);
                g_NewFieldDivision = false;
                // The new text replaces the one for the field edit, because a single undo state
                // covers both steps.
                undo = GetTranslatedString(334, "Scaffold vertically new %d", m_currentWall);
            }
        }
    }
    if (!undo.empty()) doc->SaveUndoState(undo);
}

// Ends a press of either button. A band is resolved into a selection first and then handled just
// like a click, through the fallthrough to its base mode.
void c_SideView::ScaffoldRelease(bool right, platform::Point p) {
    (right ? m_rButtonDown : m_lButtonDown) = false;
    c_SideFrm* frame = Frame();
    c_SectionsBar* sections = frame ? frame->Sections() : nullptr;
    c_ExtentionsBar* extensions = frame ? frame->Extensions() : nullptr;
    switch (m_editMode) {
        case kSectionsBand:
            // The selection has to come before the mode is reset, because SelectScaffoldInRect
            // returns at once outside the band modes.
            SelectScaffoldInRect(0, {m_press.x, m_press.y, p.x, p.y});
            m_editMode = kSections;
            [[fallthrough]];
        case kSections:
            if (sections) {
                // The levels are assigned to the section before the panel lists them, so the list
                // shows the new state.
                sections->AssignSelectedLevels();
                sections->ShowSectionLevels();
            }
            break;
        case kManualBand:
            SelectScaffoldInRect(0, {m_press.x, m_press.y, p.x, p.y});
            m_editMode = kManual;
            [[fallthrough]];
        case kManual:
            if (extensions) extensions->OnFieldsSelected();
            break;
        default:
            break;
    }
    Invalidate();
}

void c_SideView::OnRButtonDown(unsigned flags, platform::Point p) {
    m_pointer = {p.x, m_cy - p.y};
    if (m_editMode == kPanArmed) {
        // The origin and the press point are remembered as the starting values of the pan.
        m_savedOriginX = m_originX;
        m_savedOriginY = m_originY;
        m_press = p;
        m_editMode = kPanning;
        m_rButtonDown = true;
        SetCursor(kCursorZoom);
        return;
    }
    // The band modes are left out, so a right press during a running band does not start a second
    // one.
    if (m_editMode == kSections || m_editMode == kManual) ScaffoldPress(true, flags, p);
}

void c_SideView::OnRButtonUp(unsigned /*flags*/, platform::Point p) {
    m_pointer = {p.x, m_cy - p.y};
    if (m_editMode == kPanning) {
        m_rButtonDown = false;
        // Going back to kPanArmed instead of kSelect lets the next right drag pan again.
        m_editMode = kPanArmed;
        return;
    }
    // The range test relies on the two modes and their bands having consecutive values, from
    // kSections to kManualBand.
    if (m_editMode >= kSections && m_editMode <= kManualBand) ScaffoldRelease(true, p);
}
