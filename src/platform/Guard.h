#pragma once
// Exceptions never reach the GUI engine: every place where the platform
// dispatches an event into program code runs it through RunGuarded, which
// hands anything thrown to the application's unhandled-exception handler.
#include <exception>
#include <functional>

namespace Guard {
using UnhandledHandler = std::function<void(std::exception_ptr)>;
// Installed by the application object; tests may install their own.
void SetUnhandledExceptionHandler(UnhandledHandler h);
// Runs f; an exception that escapes it goes to the handler (or, with none
// installed, is reported on stderr) and RunGuarded returns false. The one
// exception passed on is a killed cooperative thread's ThreadEndException.
bool RunGuarded(const std::function<void()>& f);
// The same for a handler with a result: the fallback is returned on error.
template <class R, class F> R RunGuardedResult(F&& f, R fallback) {
    R result = fallback;
    if (!RunGuarded([&] { result = f(); }))
        return fallback;
    return result;
}
} // namespace Guard
