// Where the facade view finds a level of a rigged scaffold: the centre of
// the level's field panel as the scaffold drawing places it (scaffold space
// turned into the world by 90 degrees about x).
#pragma once

class TScaffold;
struct t_Point;

// The centre of the panel of level `level` of column `column` of the first
// depth, in world coordinates; false without such a level.
bool ScaffoldCellCentre(const TScaffold& scaffold, int column, int level, t_Point& world);
