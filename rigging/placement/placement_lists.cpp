#include "rigging/placement/placement_lists.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace bravik {

void CombineLevels(const std::vector<TMaszWertung>& heights, LevelCombination& c, int32_t start,
                   int32_t count, int32_t rest, int32_t sum) {
    if (start < 0) start = 0;
    for (size_t i = static_cast<size_t>(start); i < heights.size(); ++i) {
        const int32_t h = heights[i].Wert;
        if (h <= 0 || rest < h) continue;
        c.LevelPlan.push_back(TEbene{static_cast<int32_t>(i)});
        sum += h;
        ++count;
        if (c.BestSum < sum) {
            c.BestSum = sum;
            c.BestCount = count;
            const size_t n = std::min(static_cast<size_t>(count) + 1, c.LevelPlan.size());
            c.BestPlan.assign(c.LevelPlan.begin(), c.LevelPlan.begin() + static_cast<std::ptrdiff_t>(n));
        }
        rest -= h;
        const size_t keep = c.LevelPlan.size();
        CombineLevels(heights, c, static_cast<int32_t>(i), count, rest, sum);
        c.LevelPlan.resize(keep);
    }
}

BaySplit SplitBayLength(const LengthList& lengthsU, const LengthList& lengthsS, int32_t index,
                        bool system9, int32_t rest) {
    BaySplit s;
    s.Rest = rest;
    if (index < 0 || static_cast<size_t>(index) >= lengthsU.size()) {
        s.Valid = false;
        s.Index = index;
        return s;
    }
    const TMaszWertung& e = lengthsU[static_cast<size_t>(index)];
    s.Count = e.Ankerraster;
    const int32_t b = e.Wert;
    int32_t m = 0;
    if (system9) {
        switch (b) {
        case 3500: m = 2000; s.Rest = 1500; break;
        case 4000: m = 2000; s.Rest = 0; break;
        case 4500: case 7000: m = 2500; s.Rest = 2000; break;
        case 5000: case 7500: m = 2500; s.Rest = 0; break;
        case 5500: case 8500: m = 3000; s.Rest = 2500; break;
        case 6000: case 9000: m = 3000; s.Rest = 0; break;
        case 6500: m = 2000; s.Rest = 2500; break;
        case 8000: m = 2500; s.Rest = 3000; break;
        default: m = 0; break;
        }
    } else {
        // A count below one cannot divide the bay: no module length.
        m = s.Count >= 1 ? b / s.Count : 0;
        s.Rest = 0;
    }
    int32_t found = -1;
    for (size_t i = 0; i < lengthsS.size(); ++i) {
        if (lengthsS[i].Wert == m) {
            found = static_cast<int32_t>(i);
            break;
        }
    }
    if (found >= 0) {
        s.Index = found;
    } else {
        s.Index = 0;
        const int32_t first = lengthsS.empty() ? 0 : lengthsS.front().Wert;
        if (first > 0) {
            s.Count = b / first + 1;
            s.Rest = b % first;
        } else {
            s.Count = 1;
            s.Rest = b;
            s.Valid = !lengthsS.empty() && first > 0;
        }
    }
    s.Total = b;
    return s;
}

uint8_t FindLengthIndex(const LengthList& lengthsA, int32_t allowance, int32_t& length) {
    const int64_t l = static_cast<int64_t>(length) - allowance;
    length = static_cast<int32_t>(std::max<int64_t>(l, std::numeric_limits<int32_t>::min()));
    if (lengthsA.empty()) return 1;
    size_t i = lengthsA.size() - 1;
    while (i > 0 && length > lengthsA[i].Wert) --i;
    if (lengthsA[i].Wert < length) return 1;
    if (i == lengthsA.size() - 1) return 0;
    return static_cast<uint8_t>(std::min<size_t>(i + 1, 255));
}

void SetLevelEntry(std::vector<TEbene>& marks, int32_t& base, int32_t level, int32_t value) {
    const int64_t n = static_cast<int64_t>(level) + base;
    // Levels lie within a few hundred of each other; a mark further away is
    // a corrupt level number and would grow the list without bound.
    if (n > kMaxLevelMarks || n < -kMaxLevelMarks) return;
    if (n >= static_cast<int64_t>(marks.size())) {
        marks.resize(static_cast<size_t>(n), TEbene{});
        marks.push_back(TEbene{value});
        return;
    }
    while (static_cast<int64_t>(level) + base <= 0) {
        marks.insert(marks.begin(), TEbene{});
        ++base;
    }
    marks[static_cast<size_t>(static_cast<int64_t>(level) + base)].Ebene = value;
}

TEbene* LevelEntry(std::vector<TEbene>& marks, int32_t base, int32_t level) {
    const int64_t n = static_cast<int64_t>(level) + base;
    if (n < 0 || n >= static_cast<int64_t>(marks.size())) return nullptr;
    return &marks[static_cast<size_t>(n)];
}

void LoadFreeAreas(const TWall& wall, std::vector<TFrei>& areas, int32_t& count) {
    count = 0;
    areas.clear();
    areas.push_back(TFrei{0, 0});
    for (const TWallRect& r : wall.Rectangles) {
        if (r.Depth == -9) continue;
        count += 2;
        areas.push_back(TFrei{r.WRect.Left, r.WRect.Bottom});
        areas.push_back(TFrei{r.WRect.Right, r.WRect.Top});
    }
}

}  // namespace bravik
