#pragma once

// The process-wide cursor record: the current and the default cursor (mode, texture instance
// ID, hotspot), a changed flag and a map this player leaves empty. Created on first use.

#include <map>

#include "Runtime/BaseClasses/BaseObject.h"

struct CursorInfo
{
    SInt32 mode = 0;
    SInt32 textureInstanceID = 0;
    float hotspotX = 0.0f;
    float hotspotY = 0.0f;
};

struct CursorState
{
    CursorInfo current;
    CursorInfo defaultCursor;
    bool changed = false;
    std::map<SInt32, CursorInfo> cursors;

    // With a texture, the current and the default cursor become (mode 0, texture, hotspot) and
    // the changed flag is set; with null the record is only created.
    void SetDefaultCursor(const Object* texture, float hotspotX, float hotspotY);
};

CursorState& GetCursorState();
void DestroyCursorState();
