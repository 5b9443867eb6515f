#pragma once
// Shaders: the default shader, the global shader state and the shaders' temporary render
// textures, as start-up and teardown call them.

#include "Runtime/Utilities/EntryPoint.h"

class Object;

ORVEL_ENTRY_POINT(Shader, Object*, ShaderGetDefault, ());
ORVEL_ENTRY_POINT(Shader, void, CreateGlobalShaderState, ());
ORVEL_ENTRY_POINT(Shader, void, CleanupGlobalShaderState, ());
ORVEL_ENTRY_POINT(Shader, void, ForgetTemporaryRenderTexturesOfShaders, ());
