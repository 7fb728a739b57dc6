// The kernel's exports behind the start-up's kernel port.
#include "app/frame/frame_services.h"
#include "rigging/bravik.h"

FrameServices g_FrameServices;

KernelPort DefaultKernelPort() {
    return KernelPort{
        [](const char* path, int32_t reserved) { return setMain_Path_Scaf(path, reserved); },
        [](int32_t kind, void* proc) { setRuestungCallback(kind, proc); },
    };
}
