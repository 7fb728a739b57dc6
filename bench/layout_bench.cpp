// The bay sequence search of the stripe layout: a stretch of a plain wall
// (every length up to the 25 m from which standard bays are laid without
// search), a long stripe with staircases, and the inner search over windows.
#include <benchmark/benchmark.h>

#include <vector>

#include "rigging/layout/bay_sequence.h"

namespace {

using bravik::BaySearch;
using bravik::LengthList;
using bravik::SearchSetup;
using bravik::StretchTarget;
using bravik::TKante;

// Pairs values with ratings by position; there must be at least as many ratings as values, since
// only the values are counted.
LengthList Rated(std::initializer_list<int32_t> values, std::initializer_list<uint8_t> ratings) {
    LengthList list;
    auto r = ratings.begin();
    for (const int32_t v : values) list.emplace_back(v, 1, *r++);
    return list;
}

// The shipped system's lengths on a straight stripe.
struct Stripe {
    LengthList s = Rated({3072, 2572, 2072, 1572}, {1, 5, 2, 1});
    LengthList e = Rated({3072, 2572, 2072}, {1, 5, 2});
    LengthList r;
    LengthList u = Rated({6144, 5144, 4144}, {0, 0, 0});
    LengthList a = Rated({3072, 2572, 2072, 1572, 1088, 732}, {0, 0, 0, 0, 0, 0});
    // Holds pointers to the lists above, so a Stripe must stay in place, uncopied, while a search
    // uses its setup.
    SearchSetup setup;

    Stripe(int32_t length, int32_t stairStart, int32_t stairSpacing) {
        setup.S = &s;
        setup.E = &e;
        setup.R = &r;
        setup.U = &u;
        setup.A = &a;
        setup.Bays.StandardLength = 3072;
        setup.Bays.MinStandardLength = 1572;
        setup.Bays.FirstELength = 3072;
        setup.Bays.BridgeLength = 3072;
        setup.Bays.MaxELength = 2572;
        setup.Bays.MaxEIndex = 1;
        setup.Bays.AccessStart = stairStart;
        setup.Bays.AccessSpacing = stairSpacing;
        setup.MinALength = 3072;
        setup.SysWidthKey = 200;
        setup.SysValue2 = 10;
        setup.SysValue3 = 500;
        setup.LineLength = length;
    }
};

// The stair values must be those given to the Stripe, as they go both into the setup and into the
// first access position.
void Stretch(benchmark::State& state, int32_t stairStart, int32_t stairSpacing) {
    const int32_t length = static_cast<int32_t>(state.range(0));
    Stripe stripe(length, stairStart, stairSpacing);
    for (auto _ : state) {
        // A new search each round keeps results of one round from shortening the next; its
        // construction is part of the measured time.
        BaySearch search(stripe.setup);
        search.StartPlanning();
        search.ResetSearch();
        search.SetBay(0, ' ', 0, 0);
        // For a length of 10000 the target is 10000, 9800 and 13144.
        search.SearchBaysPieces(1, bravik::NextAccessPosition(0, stairStart, stairSpacing), 0,
                                StretchTarget{length, length - 200, length + 3144});
        // Keeps the compiler from dropping a search whose result is not used.
        benchmark::DoNotOptimize(search.stretch.Value);
    }
}

void BM_StretchPlainWall(benchmark::State& state) {
    Stretch(state, bravik::kMaxInt, 0x3FFFFFFF);
}
BENCHMARK(BM_StretchPlainWall)->Arg(10000)->Arg(24700)->Arg(60000)->Arg(250000);

void BM_StretchWithStaircases(benchmark::State& state) {
    // Here the access start of 4000 lies within both measured lengths.
    Stretch(state, 4000, 15000);
}
BENCHMARK(BM_StretchWithStaircases)->Arg(24700)->Arg(60000);

// Windows every 6 m along the stretch: two edges each.
void BM_InnerSearchOverWindows(benchmark::State& state) {
    const int32_t windows = static_cast<int32_t>(state.range(0));
    Stripe stripe(windows * 6000 + 6000, bravik::kMaxInt, 0x3FFFFFFF);
    // Two blank edges lead the list and one closes it.
    std::vector<TKante> edges(2);
    for (int32_t w = 0; w < windows; ++w) {
        // For two windows the stripe is 18000 long and the windows begin at 3000 and 9000; the
        // first one's edges lie at 2900 and 4300.
        const int32_t left = 3000 + w * 6000;
        edges.push_back(TKante{0, w + 1, left - 100, 1500, 100, 300});
        edges.push_back(TKante{0, w + 1, left + 1300, 1500, 300, 100});
    }
    edges.push_back(TKante{});
    // Leaves out the closing blank edge: two windows give 2 + 4 + 1 = 7 entries and a count of 6.
    const int32_t edgeCount = static_cast<int32_t>(edges.size()) - 1;
    for (auto _ : state) {
        // Each round gets its own copy, so whatever the search does to the edges cannot reach the
        // next round. The copying is timed too.
        std::vector<TKante> work = edges;
        BaySearch search(stripe.setup);
        search.StartPlanning();
        search.SearchInner(work, edgeCount);
        benchmark::DoNotOptimize(search.inner.Value);
    }
}
BENCHMARK(BM_InnerSearchOverWindows)->Arg(2)->Arg(4)->Arg(6)->Arg(8);

}  // namespace
