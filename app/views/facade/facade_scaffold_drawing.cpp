#include "app/views/facade/facade_scaffold_drawing.h"

#include <GL/gl.h>

#include <cmath>

#include "app/model/vector_math.h"

#include "app/model/scaffold/scaffold_grid.h"
#include "app/views/facade/side_view.h"

void DrawScaffoldCells(const TScaffold& scaffold, bool select, bool selectedOnly) {
    const TDepth* depth = scaffold.Depths.GetAt(0);
    if (!depth) return;
    glPushMatrix();
    glTranslatef(scaffold.X_Abs, 0.0f, scaffold.Z_Abs);
    glRotatef(360.0f - scaffold.Y_Turn_Abs, 0.0f, 1.0f, 0.0f);
    float x = depth->X_Rel;
    const float z = depth->Z_Rel;
    for (int c = 0; c < depth->Columns.GetSize(); ++c) {
        const TColumn* column = depth->Columns.GetAt(c);
        if (!column) continue;
        x += column->X_Rel;
        const bool frame = !(column->Length > 0.0f);
        const float x0 = frame ? x - 0.05f : x - column->Length;
        const float x1 = frame ? x + 0.05f : x;
        float h = scaffold.Y_Abs;
        for (int l = 0; l < column->Levels.GetSize(); ++l) {
            const TLevel* level = column->Levels.GetAt(l);
            if (!level) continue;
            const float y0 = h;
            h += level->Y_Rel;
            const float y1 = h > y0 ? h : y0 + (level->Height > 0 ? level->Height : 0.01f);
            if (select) {
                glLoadName(ScaffoldPickName(c, l));
                glBegin(GL_QUADS);
            } else if (selectedOnly) {
                if (!level->sel) continue;
                glBegin(GL_QUADS);
            } else {
                glBegin(GL_LINE_LOOP);
            }
            glVertex3f(x0, y0, z);
            glVertex3f(x1, y0, z);
            glVertex3f(x1, y1, z);
            glVertex3f(x0, y1, z);
            glEnd();
        }
    }
    glPopMatrix();
}

bool ScaffoldCellCentre(const TScaffold& scaffold, int column, int level, t_Point& world) {
    const TDepth* depth = scaffold.Depths.GetAt(0);
    if (!depth || column < 0 || column >= depth->Columns.GetSize()) return false;
    float x = depth->X_Rel;
    for (int c = 0; c <= column; ++c)
        if (const TColumn* col = depth->Columns.GetAt(c)) x += col->X_Rel;
    const TColumn* col = depth->Columns.GetAt(column);
    if (!col || level < 0 || level >= col->Levels.GetSize()) return false;
    const float x0 = col->Length > 0.0f ? x - col->Length : x - 0.05f;
    const float x1 = col->Length > 0.0f ? x : x + 0.05f;
    float h = scaffold.Y_Abs;
    float y0 = h, y1 = h;
    for (int l = 0; l <= level; ++l) {
        const TLevel* lv = col->Levels.GetAt(l);
        if (!lv) return false;
        y0 = h;
        h += lv->Y_Rel;
        y1 = h > y0 ? h : y0 + (lv->Height > 0 ? lv->Height : 0.01f);
    }
    // Scaffold coordinates: turned about y, moved to the origin, then turned
    // by 90 degrees about x into the world (x, -z, y).
    const double sx = (x0 + x1) / 2.0, sy = (y0 + y1) / 2.0, sz = depth->Z_Rel;
    const double a = (360.0 - scaffold.Y_Turn_Abs) * M_PI / 180.0;
    const double rx = sx * std::cos(a) + sz * std::sin(a);
    const double rz = -sx * std::sin(a) + sz * std::cos(a);
    const double tx = rx + scaffold.X_Abs, ty = sy, tz = rz + scaffold.Z_Abs;
    world = t_Point{tx, -tz, ty};
    return true;
}
