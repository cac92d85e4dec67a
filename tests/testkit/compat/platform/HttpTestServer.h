#pragma once
// The old name of the test kit's HttpTestServer.h.
#include "testkit/HttpTestServer.h"
