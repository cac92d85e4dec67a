#pragma once
// The old name of the test kit's TestSupport.h.
#include "testkit/TestSupport.h"
