// The level cells of a rigged scaffold as the facade view picks and marks
// them: one quad per level of every column of the first depth, in scaffold
// coordinates (y up; the caller turns them into the world by 90 degrees
// about x).  Bays span their length; frames are drawn 0.1 m wide about their
// position.  In select mode each cell carries the name column x 1000 +
// level; otherwise, with `selectedOnly`, only the selected cells are drawn
// (blended), else every cell's outline.
//
// The components themselves are drawn by the scaffold drawing of the views
// (its display list); these cells are what a click in the facade view hits.
#pragma once

class TScaffold;

void DrawScaffoldCells(const TScaffold& scaffold, bool select, bool selectedOnly);

struct t_Point;
// The centre of a level cell of the first depth in world coordinates (the
// same placement DrawScaffoldCells uses); false without such a cell.
bool ScaffoldCellCentre(const TScaffold& scaffold, int column, int level, t_Point& world);
