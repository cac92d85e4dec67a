#pragma once
// Events belong to the core layer; GUI code keeps including them from here.
#include "platform/Event.h"
