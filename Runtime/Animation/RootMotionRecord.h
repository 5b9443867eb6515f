#pragma once

// The record an animator hands with "OnAnimatorMoveBuiltin" (payload kind 100006, by address): the
// root's motion of this evaluation. The first receiver that applies it sets the handled flag, so a
// game object with several receivers moves once.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include <cstdint>

struct RootMotionRecord
{
    Vector3f positionDelta;
    Quaternionf rotation;
    float gravityWeight;
    std::uint8_t handled;
};
