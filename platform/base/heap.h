// The C library's heap for a program that handles large transient data.
#pragma once

namespace platform {

// Fixes glibc's mmap and trim thresholds where its own adaptation would
// leave the cost of the same work to what the process freed before: blocks
// up to 32 MiB come from the heap, and up to 512 MiB of free heap top are
// kept while the program works.  glibc adapts both to the largest block
// freed so far: a labelled plan frame after frames without labels handed
// the top of the heap back to the system at its end and faulted every page
// in again in the next frame (1.7 times the frame's cost), and a served
// request of the design host for a large building handed back what its
// import freed and faulted it in again for the kernel's lists a moment
// later.  The memory goes back to the system at the end of such a job
// (ReleaseHeap), not in between.  Idempotent; false where the C library has
// no such settings (or a sanitizer's allocator stands in for it).
bool SettleHeap();

// Hands the heap's free memory back to the system: for the end of a large
// job (a served request, a closed project).
void ReleaseHeap();

}  // namespace platform
