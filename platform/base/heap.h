// The C library's heap for a program that handles large transient data.
#pragma once

namespace platform {

// Fixes glibc's mmap and trim thresholds where its own adaptation ends at
// most: blocks up to 32 MiB come from the heap, and up to 64 MiB of free
// heap top are kept.  glibc adapts both to the largest block freed so far,
// so the cost of the same work depended on what the process had freed
// before: a labelled plan frame after frames without labels handed the top
// of the heap back to the system at its end and faulted every page in
// again in the next frame (1.7 times the frame's cost), and every served
// request of the design host mapped its export's tens of megabytes afresh.
// Idempotent; false where the C library has no such settings (or a
// sanitizer's allocator stands in for it).
bool SettleHeap();

}  // namespace platform
