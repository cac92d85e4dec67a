#pragma once
// Events belong to the platform core; this name stays for the GUI code.
#include "platform/Event.h"
