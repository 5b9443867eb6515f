#pragma once
// The master-server client's entry point for the class list of the engine core. Kept apart from
// MasterServerInterface.h, which brings the networking layer's headers.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(MasterServerInterface, void, RegisterClass_MasterServerInterface, ());
