#pragma once
// The managed side of fonts: the scripting face of Font and its texture-rebuild callbacks.

#include "Runtime/Utilities/EntryPoint.h"

class Font;

// Runs OrvelEngine.Font.InvokeFontTextureRebuildCallback_Internal on the font's managed object
// (created when the font has none), after an outermost rebuild of its texture.
ORVEL_ENTRY_POINT(FontBindings, void, InvokeFontTextureRebuildCallback, (Font& font));
