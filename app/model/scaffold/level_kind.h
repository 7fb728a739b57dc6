#pragma once

// Amounts that depend on the level kind are held three times: [0] any kind
// other than 'Z' and 'G', [1] 'Z' (a level below the top), [2] 'G' (a level
// of the special height).
inline int KindIndex(char levelKind) {
    if (levelKind == 'Z') return 1;
    if (levelKind == 'G') return 2;
    return 0;
}
