// The window model on its own: scroll bar values.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/ui/window.h"

namespace {

using namespace platform;

// Range, page and position are kept within each other as the window system
// keeps them, for either bar, whatever the window's style shows.
TEST(WindowScrollBars, RangePageAndPositionAreKeptWithinTheRange) {
    Window w;
    CreateStruct cs;
    cs.rect = {0, 0, 200, 100};
    cs.style = WS_HSCROLL;
    ASSERT_TRUE(w.Create(cs));
    EXPECT_TRUE(w.HasScrollBar(SB_HORZ));
    EXPECT_FALSE(w.HasScrollBar(SB_VERT));
    // Without a toolkit the bars take no room.
    EXPECT_EQ(w.GetClientRect(), (Rect{0, 0, 200, 100}));

    struct Case {
        ScrollBarInfo in;
        ScrollBarInfo kept;
    };
    const Case cases[] = {
        {{0, 99, 10, 50}, {0, 99, 10, 50}},
        {{0, 99, 10, 95}, {0, 99, 10, 90}},  // the thumb's last place: max - page + 1
        {{0, 99, 10, -5}, {0, 99, 10, 0}},
        {{0, 99, 500, 7}, {0, 99, 100, 0}},  // a page over the range shows all of it
        {{0, 99, -3, 120}, {0, 99, 0, 99}},
        {{10, 5, 1, 8}, {10, 10, 1, 10}},  // a maximum below the minimum: one place
        {{INT_MIN, INT_MAX, 1000, INT_MAX}, {INT_MIN, INT_MAX, 1000, INT_MAX - 999}},
    };
    for (const int bar : {SB_HORZ, SB_VERT}) {
        for (const Case& c : cases) {
            EXPECT_EQ(w.SetScrollInfo(bar, c.in), c.kept.pos) << bar << " " << c.in.pos;
            const ScrollBarInfo got = w.GetScrollInfo(bar);
            EXPECT_EQ((std::vector<int>{got.min, got.max, got.page, got.pos}),
                      (std::vector<int>{c.kept.min, c.kept.max, c.kept.page, c.kept.pos}));
        }
    }
    // No third bar.
    EXPECT_EQ(w.SetScrollInfo(2, {0, 9, 1, 5}), 0);
    EXPECT_EQ(w.GetScrollInfo(2), ScrollBarInfo{});
    w.DestroyWindow();
}

}  // namespace
