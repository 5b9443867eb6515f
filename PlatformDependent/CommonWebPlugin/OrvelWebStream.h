#pragma once
// Web streams: downloads integrate what they received once per frame.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(OrvelWebStream, void, UpdateWebStreams, ());
