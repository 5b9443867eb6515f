/*
 * Keeps one process-wide on/off flag without nesting: a single End undoes repeated Begins.
 */
#include "Runtime/Camera/VertexLitStageCaching.h"

namespace
{
bool gStageCaching = false;
}

void BeginVertexLitStageCaching()
{
    gStageCaching = true;
}

void EndVertexLitStageCaching()
{
    gStageCaching = false;
}

extern "C" bool IsVertexLitStageCachingOn()
{
    return gStageCaching;
}
