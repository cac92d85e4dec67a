#pragma once
// The old name of the test kit's GuiTestSupport.h.
#include "testkit/GuiTestSupport.h"
