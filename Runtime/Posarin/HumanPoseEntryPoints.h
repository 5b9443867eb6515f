#pragma once
// What animation playback (below the Posarin core) calls of the human pose.

namespace posarin
{
struct HumanPose;
}

// Sets the pose to the zero pose (posarin::ZeroInitPose); used for a default clip constant's
// delta pose.
void PosarinZeroInitPose(posarin::HumanPose& pose);
