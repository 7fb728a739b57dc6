#include "app/model/scaffold/component_placement.h"

#include <optional>

#include "app/model/scaffold/scaffold_grid.h"

namespace {

// How far below a level's top a post part's foot stands: on an adjusting
// level its base; on the level right above one (where the rigging reports
// the base node of a post line) the adjusting level's base too, so base
// jacks stand on their post line under the lowest frame; nothing for any
// other level.
std::optional<double> PostFootDrop(const TLevel& level, const TLevel* below) {
    if (level.H_Kind == 'A') return double(level.Y_Rel);
    if (below != nullptr && below->H_Kind == 'A') return double(level.Y_Rel) + below->Y_Rel;
    return std::nullopt;
}

}  // namespace

ComponentOrigin PlaceComponentOrigin(const TComponent& component, const TColumn& column,
                                     const TLevel& level, const TLevel* below) {
    const double L = column.Length;
    const double H = level.Height;
    switch (component.Ext_Kind) {
        case 'B':
        case 'H':
        case 'D':
        case 'd':
        case 'E':
            return {-L, -H, true};
        case 'V':
            return {0.0, -H, true};
        case 'G':
        case 'g':
        case 'U':
        case 'u':
            return {-L, 0.0, true};
        case 'L':
        case 'M':
        case 'l':
        case 'm':
            if (const auto drop = PostFootDrop(level, below)) return {0.0, -*drop, true};
            // A guard-rail post stands on its post line, where the level's
            // position is.
            return {0.0, 0.0, false};
        case 'Y':
            if (const auto drop = PostFootDrop(level, below)) return {0.0, -*drop, true};
            return {0.0, 0.0, true};
        default:
            return {0.0, 0.0, true};
    }
}
