// OpenGL drawing of the scaffold model for the plan editor, the facade
// editor and the 3-D view: a rigged scaffold's field panels (with pick names
// for selecting fields), its components through the constructions, the
// field dimensions and level texts, a stripe's rectangle with its two end
// handles (with pick names for dragging), the staircase marks, the wall
// labels and the band of a stripe on a circular wall.
//
// Every function draws into the current context and leaves the matrix
// stack and the enabled state as it found them (the stripe outlines leave
// the colour black).  The render mode is the pass's: kRender, kSelect (the
// caller has set up the selection buffer and the name stack) or kFeedback.
//
// The model classes stay free of GL, so the operations the model names as
// members live here as free functions:
//   TStripe::Draw           -> DrawStripe
//   TStripe::DrawStaircases -> DrawStaircases
//   TConstruction::Draw     -> DrawConstruction
//   TArticle::DrawAt        -> DrawArticleAt
//   c_Wall slot 24 DrawLabels, slot 26 DrawStripe -> DrawLabels, DrawWallStripe
//
// Scaffold space: x along the scaffold, y up, z away from the wall (the
// caller turns it into the world: the 3-D view by +90 degrees about x, the
// facade editor into the wall's facade plane).  A scaffold lies at
// (X_Abs, 0, -Z_Abs) turned by Y_Turn_Abs degrees about y; depths, columns
// and levels accumulate their relative positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/scaffold/owning_array.h"
#include "app/views/wall_drawing.h"
#include "platform/gl/outline_font.h"

class CVELMDoc;
class c_Wall;
class TArticle;
class TArticleList;
class TConstruction;
class TConstructionList;
class TScaffold;
class TStripe;
struct TArticlePosition;
struct TStaircase;

namespace scaffolddraw {

using walldraw::GlMode;
using walldraw::kFeedback;
using walldraw::kRender;
using walldraw::kSelect;

// The outline font's first display list (character code 0).
inline constexpr uint32_t kFontListBase = 10000;

// ------------------------------------------------------------ font metrics

// The glyph metrics of the outline font at kFontListBase: one table for the
// screen, one made for a printing device.  The main frame registers its
// tables when it has built the font (tests register their own); without a
// table texts have no width.  The tables must outlive their registration.
void SetOutlineGlyphMetrics(bool printing, const std::vector<platform::GlyphMetrics>* metrics);
const std::vector<platform::GlyphMetrics>& OutlineGlyphMetrics(bool printing);
// The sum of the advances of the text's bytes (codes as unsigned bytes).
float TextWidth(std::string_view text, const std::vector<platform::GlyphMetrics>& metrics);
// The largest black-box height among the text's bytes.
float TextHeight(std::string_view text, const std::vector<platform::GlyphMetrics>& metrics);

// ---------------------------------------------------------- the scaffold

// The field panels: a translucent quad per level of every column (frames
// 0.24 wide, bays their length less 0.24), outlined red, black when the
// level is selected, filled only when selected.  In kSelect every panel is
// named column * 1000 + level.  Levels of H_Kind or Level_Kind 'X' are left
// out.
void DrawScaffold(GlMode mode, const TScaffold& scaffold);

// What a pick name of DrawScaffold stands for.
struct FieldPick {
    int column = 0;
    int level = 0;
};
FieldPick DecodeFieldPick(uint32_t name);

// The colours of the drawn parts (unlit): tubes (posts, ledgers, rails,
// diagonals, transoms) in galvanised steel, decks in timber brown, the
// small fittings (jacks, plates, anchors, brackets) dark; none of them
// near the walls' or the ground's default colours.
inline constexpr std::array<float, 3> kTubeColour{0.30f, 0.38f, 0.50f};
inline constexpr std::array<float, 3> kDeckColour{0.52f, 0.34f, 0.16f};
inline constexpr std::array<float, 3> kFittingColour{0.18f, 0.18f, 0.20f};
// Line width of the parts in pixels: a tube shows as a line from the 3-D
// view's home distance.
inline constexpr float kScaffoldLineWidth = 2.0f;

// The components: each through its construction's display list (view
// setting m_common.modeUseDrawLists) or DrawConstruction, in the part
// colours above, unlit, with lines kScaffoldLineWidth wide; colour,
// lighting and line width are restored afterwards.  Components without a
// construction, or whose construction has no display list, are not drawn.
void DrawScaffoldComponents(const TScaffold& scaffold, const TConstructionList& constructions,
                            const TArticleList& articles);

// Dimension texts and ticks with the outline font (lists at kFontListBase):
// in the facade (plan off) the level texts at the first and the last column
// (mode 1 heights, 2 level heights, 3 level counts), and for every standard
// bay ('S') its field length under it; in the plan only the field lengths.
// `printing` picks the printing glyph metrics; `scale` sizes the texts.
void DrawDimensions(const TScaffold& scaffold, bool plan, bool printing, int mode, float scale);

// ----------------------------------------------------------- the stripes

// The stripe's rectangle in the current colour (carrying the caller's pick
// name), then its two end handles: in kSelect named 2 (left) and 1 (right);
// in kRender textured with the locked or open texture when the stripe is
// longer than twice its width, then the outline in black.  Nothing when the
// ends have crossed or coincide.
void DrawStripe(const TStripe& stripe, GlMode mode, uint32_t openTexture, uint32_t lockedTexture);
// Pick names of the stripe's handles.
inline constexpr uint32_t kLeftHandleName = 2;
inline constexpr uint32_t kRightHandleName = 1;

// The stripe's line at its top height plus `heightOffset` (mm) and a
// vertical mark per staircase at its Wall_Offset along the wall; in kSelect
// each mark is named its index + 1 (from the last to the first).  The mark
// numbered `selected` (index + 1) is drawn in `highlight`, the others in
// `normal` (packed RGBA bytes as the view settings hold them).
void DrawStaircases(const TStripe& stripe, GlMode mode, double heightOffset, const c_Wall& wall,
                    const OwningArray<TStaircase>& staircases, int selected, uint32_t highlight,
                    uint32_t normal);

// The stripe of a wall (slot 26): a straight wall's DrawStripe, a circular
// wall's band along its circle with end handles (named 2 start, 1 end).
// After a circular band is drawn the stripe's Length is the length of its
// wall side.  Nothing for a wall without a stripe.
void DrawWallStripe(c_Wall& wall, GlMode mode, uint32_t openTexture, uint32_t lockedTexture);

// ------------------------------------------------ constructions, articles

// Every article position whose article the list holds, through
// DrawArticleAt.  Positions are the catalogue's (x along the scaffold, y
// away from the wall, z up), turned here into scaffold space.
void DrawConstruction(const TConstruction& construction, const TArticleList& articles);
// One article at its position: the position's offset and turns, then the
// article's shape in the construction's sizes (see the source for the
// shapes by extension kind).
void DrawArticleAt(const TArticle& article, const TArticlePosition& position,
                   const TConstruction& construction);

// ------------------------------------------------------------ wall labels

// The wall's label (its name, or its layer number when the document shows
// level numbers) along the wall just above its top, in the outline font,
// readable from the front; `metrics` are the glyph metrics of the device
// (screen or printing).  `scale` sizes the text; a text that does not fit
// the wall is shrunk, or drawn at `fallbackScale` when it is far too long
// (circular walls: 0.2).
void DrawLabels(const c_Wall& wall, const std::vector<platform::GlyphMetrics>& metrics, float scale,
                float fallbackScale);
// The same with the frame's registered glyph metrics of the device kind.
void DrawLabels(const c_Wall& wall, bool printing, float scale, float fallbackScale);
// The text DrawLabels writes.
std::string LabelText(const c_Wall& wall);

// ---------------------------------------------------------- display lists

// Compiles DrawScaffoldComponents of the scaffold into a new list (a
// context must be current); 0 when no list name could be had.
uint32_t CompileScaffoldList(const TScaffold& scaffold, const TConstructionList& constructions,
                             const TArticleList& articles);
// The components of a stripe's scaffold through its 'D' list; a scaffold
// without a list yet (rigged or loaded while no view had a context) gets
// it compiled first through the document's scaffold-list hook, and is drawn
// directly when that fails.  A context must be current.
void CallScaffoldList(CVELMDoc& doc, const TStripe& stripe);

// Compiles DrawConstruction into a new list; 0 when none could be had.
uint32_t CompileConstructionList(const TConstruction& construction, const TArticleList& articles);

}  // namespace scaffolddraw
