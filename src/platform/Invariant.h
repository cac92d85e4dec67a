#pragma once
// ORV_ASSERT(condition, why): a check of an invariant that guards data (a
// store's indexes, the line table, the undo stacks, the nesting of units of
// work). It is the standard assert: on in the Debug build, which the
// sanitizer suite runs, and compiled out where NDEBUG is defined (the
// RelWithDebInfo build the program ships as). The condition has no side
// effect, so the program does the same with and without it, and checks stay
// out of the loops that run per character or per cell: an edit, a row or a
// unit is checked once.
#include <cassert>

#define ORV_ASSERT(condition, why) assert((condition) && (why))
