#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/heap.h"

namespace {

// What a frame or a served request does: many blocks of tens of kilobytes
// and a few of megabytes, used and freed.  After settling, the large block
// comes from the heap (no mapping of its own) and freeing everything hands
// no part of the heap back to the system, so the next use faults nothing in,
// until the job's end hands it back.
TEST(Heap, AfterSettlingFreedBlocksStayWithTheProcess) {
    if (!platform::SettleHeap()) GTEST_SKIP() << "no settings of the C library's heap here";
    EXPECT_TRUE(platform::SettleHeap());  // again: no harm
    const struct mallinfo2 before = mallinfo2();
    struct mallinfo2 during {};
    {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 128; ++i) {
            blocks.push_back(std::make_unique<char[]>(64 << 10));
            std::memset(blocks.back().get(), i, 64 << 10);
        }
        blocks.push_back(std::make_unique<char[]>(4 << 20));
        std::memset(blocks.back().get(), 1, 4 << 20);
        during = mallinfo2();
    }
    const struct mallinfo2 after = mallinfo2();
    EXPECT_EQ(during.hblks, before.hblks);
    EXPECT_GE(during.arena, before.arena + (12u << 20));
    EXPECT_EQ(after.arena, during.arena);
    // At the end of the job the free memory goes back to the system.
    platform::ReleaseHeap();
    EXPECT_LT(mallinfo2().arena, during.arena);
}

}  // namespace
