#pragma once
// The platform's touch table, as the player calls it.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(iPhoneInput, void, ResetTouches, ());
