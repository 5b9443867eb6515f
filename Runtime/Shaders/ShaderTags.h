#pragma once
// Shader tags: tag keys ("Queue", "LightMode", ...) and tag values ("Transparent", ...) share one
// registry that turns each text into a small integer, compared without regard to ASCII letter
// case. The n-th distinct text registered gets n - 1. Main thread only.

#include <string>

// The text's ID, registering it with the next number when it is new. Never fails.
int GetShaderTagID(const std::string& text);
// The first-registered text form of an ID, or "<unknown tag>".
std::string GetShaderTagName(int id);
// Number of registered texts.
int GetShaderTagCount();
// Empties the registry (shader-language shutdown); IDs handed out before are void afterwards.
void ClearShaderTags();
