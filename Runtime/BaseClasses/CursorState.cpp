#include "Runtime/BaseClasses/CursorState.h"

namespace
{
    CursorState* g_CursorState = nullptr;
}

CursorState& GetCursorState()
{
    if (g_CursorState == nullptr)
        g_CursorState = ORVEL_NEW(CursorState, kMemDefault)();
    return *g_CursorState;
}

void CursorState::SetDefaultCursor(const Object* texture, float hotspotX, float hotspotY)
{
    if (texture == nullptr)
        return;
    CursorInfo info;
    info.mode = 0;
    info.textureInstanceID = texture->GetInstanceID();
    info.hotspotX = hotspotX;
    info.hotspotY = hotspotY;
    current = info;
    defaultCursor = info;
    changed = true;
}

void DestroyCursorState()
{
    GetCursorState();
    ORVEL_DELETE(g_CursorState, kMemDefault);
    g_CursorState = nullptr;
}
