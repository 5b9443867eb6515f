#include "Runtime/BaseClasses/CursorState.h"

namespace
{
    CursorState* gCursorState = nullptr;
}

CursorState& GetCursorState()
{
    if (gCursorState == nullptr)
        gCursorState = ORVEL_NEW(CursorState, kMemDefault)();
    return *gCursorState;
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
    ORVEL_DELETE(gCursorState, kMemDefault);
    gCursorState = nullptr;
}
