// Walls made through the document's new-wall operation, for fixtures that
// hold a document of their own.
#pragma once

#include <gtest/gtest.h>

#include "app/doc/document/document.h"

namespace wallbuild {

// A straight wall from a to b (plan), from z 0 up to `height`.  Null when
// the document refused it.
inline c_Wall* AddWall(CVELMDoc& doc, double ax, double ay, double bx, double by,
                       double height = 6.0) {
    doc.m_bNewWallCircular = false;
    doc.m_NewWallPoints = {t_Point{ax, ay, 0.0}, t_Point{ax, ay, height}, t_Point{bx, by, 0.0},
                           t_Point{bx, by, height}};
    if (!doc.NewWall(nullptr)) return nullptr;
    return doc.GetWall(doc.m_nEditorWall);
}

// 10 m by 8 m from (x0, y0), walls counter-clockwise seen from above, so
// that every front faces outward: 1 south, 2 east, 3 north, 4 west.
inline void BuildHouse(CVELMDoc& doc, double x0, double y0, double height = 6.0) {
    ASSERT_NE(AddWall(doc, x0, y0, x0 + 10, y0, height), nullptr);
    ASSERT_NE(AddWall(doc, x0 + 10, y0, x0 + 10, y0 + 8, height), nullptr);
    ASSERT_NE(AddWall(doc, x0 + 10, y0 + 8, x0, y0 + 8, height), nullptr);
    ASSERT_NE(AddWall(doc, x0, y0 + 8, x0, y0, height), nullptr);
}

// An L-shaped building whose south side (wall 1) is a circular wall
// bulging 2 m outward from its chord (0, 0)-(10, 0); then (10, 0),
// (10, 5), (5, 5), (5, 10), (0, 10) and back to (0, 0).
inline void BuildLShape(CVELMDoc& doc, double height = 6.0) {
    doc.m_bNewWallCircular = true;
    doc.m_NewWallPoints = {t_Point{0, 0, 0}, t_Point{0, 0, height}, t_Point{10, -2, 0},
                           t_Point{10, -2, height}};
    ASSERT_TRUE(doc.NewWall(nullptr));
    const double corners[][4] = {
        {10, 0, 10, 5}, {10, 5, 5, 5}, {5, 5, 5, 10}, {5, 10, 0, 10}, {0, 10, 0, 0}};
    for (const auto& c : corners)
        ASSERT_NE(AddWall(doc, c[0], c[1], c[2], c[3], height), nullptr);
}

}  // namespace wallbuild
