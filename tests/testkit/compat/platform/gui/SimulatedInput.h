#pragma once
// The old name of the test kit's SimulatedInput.h.
#include "testkit/SimulatedInput.h"
