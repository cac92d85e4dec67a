#pragma once
// The guard belongs to the core layer; GUI code keeps including it from here.
#include "platform/Guard.h"
