#pragma once
// The managed side of fonts: the scripting face of Font and its texture-rebuild callbacks.

class Font;

// Runs OrvelEngine.Font.InvokeFontTextureRebuildCallback_Internal on the font's managed object
// (created when the font has none), after an outermost rebuild of its texture.
void InvokeFontTextureRebuildCallback(Font& font);
