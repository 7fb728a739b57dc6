#include "app/views/facade/facade_scaffold_drawing.h"

#include <cmath>

#include "app/model/scaffold/scaffold_grid.h"
#include "app/model/vector_math.h"

bool ScaffoldCellCentre(const TScaffold& scaffold, int column, int level, t_Point& world) {
    const TDepth* depth = scaffold.Depths.GetAt(0);
    if (!depth || column < 0 || column >= depth->Columns.GetSize()) return false;
    // The walk of the scaffold drawing: depth offset, then each column's.
    double x = depth->X_Rel;
    double z = -double(depth->Z_Rel);
    double turn = depth->Y_Turn_Rel;
    for (int c = 0; c <= column; ++c) {
        const TColumn* col = depth->Columns.GetAt(c);
        if (!col) continue;
        x += col->X_Rel;
        z -= col->Z_Rel;
        turn += col->Y_Turn_Rel;
    }
    const TColumn* col = depth->Columns.GetAt(column);
    if (!col || level < 0 || level >= col->Levels.GetSize()) return false;
    double y = scaffold.Y_Abs;
    for (int l = 0; l <= level; ++l) {
        const TLevel* lv = col->Levels.GetAt(l);
        if (!lv) return false;
        y += lv->Y_Rel;
    }
    const TLevel& lv = *col->Levels.GetAt(level);
    // Frames' panels sit on their post line, bays' panels span the bay
    // before it; a panel hangs from its level down by the level's height.
    const double across = column % 2 == 0 ? 0.0 : -double(col->Length) / 2.0;
    const double upright = lv.Height > 0.0f ? -double(lv.Height) / 2.0 : 0.0;
    const auto turnY = [](double degrees, double& px, double& pz) {
        const double a = degrees * M_PI / 180.0;
        const double nx = px * std::cos(a) + pz * std::sin(a);
        const double nz = -px * std::sin(a) + pz * std::cos(a);
        px = nx;
        pz = nz;
    };
    double px = across, pz = 0.0;
    turnY(turn, px, pz);
    px += x;
    pz += z;
    turnY(scaffold.Y_Turn_Abs, px, pz);
    px += scaffold.X_Abs;
    pz += -double(scaffold.Z_Abs);
    const double py = y + upright;
    // Scaffold space to the world: 90 degrees about x.
    world = t_Point{px, -pz, py};
    return true;
}
