#pragma once
// The settings layer's record cache is emptied after every test of a program
// that includes this (TestHooks), so no test finds another's records in it.
#include "settingsdb/DBObject.h"
#include "testkit/TestHooks.h"

inline const bool kSettingsCacheReset =
    TestHooks::ResetAfterEachTest([] { Vantor::DBObject::ClearCacheForTesting(); });
