#pragma once
// The texts of the message boxes shown under the script (MessageBox's test
// seam), in order.
#include "platform/gui/MessageBox.h"

#include <string>
#include <vector>

namespace TestSupport {
inline std::vector<std::string> ShownMessageTexts() {
    std::vector<std::string> out;
    for (const auto& m : MessageBox::ShownMessages())
        out.push_back(m.message);
    return out;
}
} // namespace TestSupport
