#pragma once

// Small helpers that build scaffold grids by hand for the tests.

#include <memory>
#include <string>

#include "app/model/scaffold/scaffold_grid.h"

inline TLevel* AddLevel(TColumn& column, char kind, float height, bool withComponent = false,
                        bool selected = false) {
    auto level = std::make_unique<TLevel>();
    level->Level_Kind = kind;
    level->Height = height;
    level->sel = selected;
    if (withComponent) level->Components.Add(std::make_unique<TComponent>());
    return column.Levels.Add(std::move(level));
}

inline TColumn* AddColumn(TDepth& depth, float length, char lKind) {
    auto column = std::make_unique<TColumn>();
    column->Length = length;
    column->L_Kind = lKind;
    return depth.Columns.Add(std::move(column));
}

inline TDepth* AddDepth(TScaffold& scaffold) {
    return scaffold.Depths.Add(std::make_unique<TDepth>());
}

// The level kinds of a column, bottom first, as a string ('.' for none).
inline std::string KindsOf(const TColumn& column) {
    std::string kinds;
    for (const auto& level : column.Levels) kinds += level->Level_Kind ? level->Level_Kind : '.';
    return kinds;
}
