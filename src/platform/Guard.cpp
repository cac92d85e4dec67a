#include "platform/Guard.h"

#include "platform/Exceptions.h"
#include "platform/Thread.h"
#include "platform/Yield.h"

#include <cstdio>

namespace Guard {
namespace {
UnhandledHandler& Handler() {
    static UnhandledHandler h;
    return h;
}
} // namespace

void SetUnhandledExceptionHandler(UnhandledHandler h) {
    Handler() = std::move(h);
}

bool RunGuarded(const std::function<void()>& f) {
    try {
        if (Thread::Current()) {
            f();
        } else {
            // A handler on the main thread: its yield points must not
            // dispatch further input inside it.
            Cooperative::NoEventLoopTurns noTurns;
            f();
        }
        return true;
    } catch (const ThreadEndException&) {
        // A killed thread unwinding through a guarded call: not an error,
        // and the thread must go on unwinding.
        throw;
    } catch (...) {
        std::exception_ptr e = std::current_exception();
        if (Handler()) {
            try {
                Handler()(e);
            } catch (...) {
                std::fprintf(stderr, "exception in the unhandled-exception handler\n");
            }
        } else {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                std::fprintf(stderr, "unhandled exception: %s\n", ex.what());
            } catch (...) {
                std::fprintf(stderr, "unhandled exception\n");
            }
        }
        return false;
    }
}
} // namespace Guard
