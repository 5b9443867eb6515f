#pragma once
// The console log writer's native belongs to the scripting host, which also registers it for the
// core library's System.IO.OrvelLogWriter; the engine API's OrvelLogWriter binds the same function.

#include "Runtime/Mono/MonoRuntimeAdditions.h"
