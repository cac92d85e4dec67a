#include "platform/Yield.h"

namespace Cooperative {
YieldHook gYieldHook = nullptr;
}
