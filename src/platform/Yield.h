#pragma once
// The cooperative yield point that every long loop carries. It costs almost
// nothing when no thread switch is due; the thread scheduler installs the
// switch when cooperative threads exist.
namespace Cooperative {
using YieldHook = void (*)();
extern YieldHook gYieldHook;
inline void YieldPoint() {
    if (gYieldHook)
        gYieldHook();
}
} // namespace Cooperative
