// Manual edits of a rigged scaffold grid from the facade editor: field
// lengths, inserted or deleted fields, inserted or deleted layers, and the
// layer-selection test that decides whether a layer edit is possible.
//
// Every edit checks its indices against the grid before it touches
// anything: an edit that cannot be carried out completely changes nothing
// and answers false.  Components of changed fields are put back through the
// rigging link's PutComp with the document made the rigging callbacks'
// document, exactly as a rigging run stores them.
//
// Nothing here records undo states; the caller (the facade view) does, with
// its own description, after a successful edit.
#pragma once

#include <cstdint>
#include <vector>

#include "rigging/bravik.h"

class CVELMDoc;
class TScaffold;
class TLevel;

namespace facade_edits {

// Result of CheckLayerSelection: the level index shared by the selection,
// kNoSelection or kNotLayerEditable.
inline constexpr int kNoSelection = -1;
inline constexpr int kNotLayerEditable = -2;

// The system beep of the editors (no sound here); counted for the tests.
void Beep();
int BeepCount();

// The scaffold of stripe `stripe` of the document, or null.
TScaffold* StripeScaffold(const CVELMDoc& doc, int stripe);

// The level index all selected levels share, when every selected level is
// of kind 'Z' or 'G' (and no 'G' level sits directly below another 'G');
// gSelected tells whether a 'G' level is among them.
int CheckLayerSelection(const TScaffold& scaffold, bool& gSelected);

// Mm of a width in metres: value x 1000 + 0.5, truncated.
int32_t WidthToMm(float metres);

// The component records of one level as PutComp takes them back.
void AppendLevelRecords(std::vector<TCompRec>& records, int stripe, int depth, int column,
                        int levelIndex, const TLevel& level);

// Changes (length > 0) or deletes (length <= 0) the listed bay columns of
// every depth; anchor 'L', 'R' or 'r'.  False, and nothing changed, when a
// listed index is outside the first depth, a depth lacks a listed column, or
// the anchor is unknown.
bool ChangeFieldLength(CVELMDoc& doc, int stripe, const std::vector<int>& columns, float length,
                       char anchor);

// Inserts `count` copies of the bay at column `column` (with its frame) in
// every depth, then gives them the new length.  False, and nothing changed,
// for a column outside the grid or a depth with fewer columns.
bool InsertFields(CVELMDoc& doc, int stripe, int column, int count, float length, char anchor);

// Inserts or deletes `count` layers at level `level` of every column whose
// level `level` is selected.  False, and nothing changed, for a level index
// outside a column or a count below 1.
bool InsertDeleteLayers(CVELMDoc& doc, int stripe, int level, int count, bool remove);

// Puts the records through PutComp, loads new constructions, renews the
// level kinds and the scaffold's display list, and updates all views with
// hint 0.
void FinishComponentEdit(CVELMDoc& doc, int stripe, const std::vector<TCompRec>& records);
// Renews the display list of the stripe's scaffold and updates all views.
void FinishGridEdit(CVELMDoc& doc, int stripe);

}  // namespace facade_edits
