#pragma once
// 2D textures: uploads queued by the loading thread are made on the main thread.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(Texture2D, void, Texture2DUploadQueuedTextures, ());
