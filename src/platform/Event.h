#pragma once
// Events: a control or window raises named events that its owner handles.
// Each event has at most one handler, attached per instance; an event with
// no handler does nothing and yields its default result (false, 0, none).
#include <functional>
#include <utility>

template <class Signature> class Event;

template <class R, class... Args> class Event<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;

    Event() = default;
    Event& operator=(Handler h) {
        mHandler = std::move(h);
        return *this;
    }
    void Attach(Handler h) { mHandler = std::move(h); }
    void Detach() { mHandler = nullptr; }
    bool IsHandled() const { return bool(mHandler); }

    R Raise(Args... args) const {
        if (!mHandler) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R();
        }
        return mHandler(std::forward<Args>(args)...);
    }
    R operator()(Args... args) const { return Raise(std::forward<Args>(args)...); }

private:
    Handler mHandler;
};
