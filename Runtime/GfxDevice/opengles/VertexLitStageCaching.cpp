/*
 * Holds one flag, initially off; calls do not nest, so one End clears it.
 */
#include "Runtime/GfxDevice/opengles/VertexLitStageCaching.h"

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

bool IsVertexLitStageCachingOn()
{
    return gStageCaching;
}
