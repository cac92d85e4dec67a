/*
 * Keeps one list of reset callbacks that begins with the platform's own reset and grows as suites
 * register theirs. ResetAll walks it front to back, so the platform's hooks are cleared before
 * those a suite added. Entries are never taken out, so a registered callback must stay callable
 * until the program ends.
 */
#include "testkit/TestHooks.h"

#include "platform/FolderItem.h"
#include "platform/HttpClient.h"
#include "platform/NamedResources.h"
#include "platform/Thread.h"
#include "platform/Ticks.h"
#include "platform/Yield.h"

#include <vector>

namespace TestHooks {
namespace {
// The core platform's hooks, back to the program's own behaviour.
void ResetCoreHooks() {
    Ticks::SetClockForTesting(nullptr);
    Ticks::SetWaitHookForTesting(nullptr);
    Ticks::SetVirtualTimeForTesting(false);
    Cooperative::SetEveryYieldDueForTesting(false);
    Cooperative::SetSliceClocksForTesting(nullptr, nullptr);
    Cooperative::gYieldHook = nullptr;
    Files::SetTemporaryNameSourceForTesting(nullptr);
    SetExecutableFileForTesting(FolderItem());
    NamedResources::SetResourceFolderForTesting(FolderItem());
    HttpClient::SetExtraTrustedCertificatesForTesting("");
}

// Made on first use: fixture headers register from static initialisers.
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets{ResetCoreHooks};
    return resets;
}
} // namespace

// The answer lets a variable's initialiser make the call before main.
bool ResetAfterEachTest(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
    return true;
}

void ResetAll() {
    for (const auto& reset : Resets())
        reset();
}
} // namespace TestHooks
