#pragma once
// What animation playback (below the Posarin core) calls of the human pose.

#include "Runtime/Utilities/EntryPoint.h"

namespace posarin
{
struct HumanPose;
}

// Sets the pose to the zero pose (posarin::ZeroInitPose); used for a default clip constant's
// delta pose.
ORVEL_ENTRY_POINT(HumanPose, void, PosarinZeroInitPose, (posarin::HumanPose& pose));
