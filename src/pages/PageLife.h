#pragma once
// How a page's work keeps the page, or learns that it has gone. A page is a
// control that its tab and window own through shared pointers, and the last
// of them may let it go while the page's own code is on the stack: a load or
// run yields on the page's cooperative thread, the event loop turns, and the
// tab closes. Both pages of the library use these two, and nothing else:
// - Hold, for the length of a handler or function that may yield or call
//   out: the page does not go before the hold does (a page that no shared
//   pointer owns yet gets an empty hold and is its creator's to keep);
// - Watch, for what may run after the page went (the unwinding of its
//   thread, which the page's destructor kills, and the callbacks the page
//   hands to others): Gone is true from the moment the page's destructor
//   begins, so nothing of the page is touched then.
#include "platform/Variant.h"

#include <memory>

namespace PageLife {

using Hold = std::shared_ptr<const Object>;
using Watch = std::weak_ptr<const Object>;

inline Hold HoldOf(const Object& page) {
    return page.weak_from_this().lock();
}

inline Watch WatchOf(const Object& page) {
    return page.weak_from_this();
}

inline bool Gone(const Watch& page) {
    return page.expired();
}

} // namespace PageLife
