#pragma once
// The status sink belongs to the platform core; this name stays for callers.
#include "platform/StatusTextSink.h"
