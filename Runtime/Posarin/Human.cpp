/*
 * Reduces a posed humanoid to one body frame. Each bone present contributes its mass at an
 * estimated segment centre, which gives the translation; the hip and shoulder joints give the
 * rotation, taken relative to the human's root. Poses passed in must hold global transforms, since
 * joint positions are compared directly.
 */
#include "Runtime/Posarin/Human.h"

namespace posarin
{

// Rows follow HumanBone, and each of the 52 muscles occurs once. The left upper leg's {18, 19, 20}
// puts muscle 18 on z, 19 on y and 20 on x.
const SInt32 kBoneMuscleIndex[kHumanBoneCount][3] = {
    {-1, -1, -1}, {18, 19, 20}, {26, 27, 28}, {21, -1, 22}, {29, -1, 30}, {23, 24, -1}, {31, 32, -1},
    {0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11},
    {34, 35, -1}, {43, 44, -1}, {36, 37, 38}, {45, 46, 47}, {39, -1, 40}, {48, -1, 49}, {41, 42, -1}, {50, 51, -1},
    {25, -1, -1}, {33, -1, -1}, {12, 13, -1}, {14, 15, -1}, {16, 17, -1},
};

const SInt32 kGoalChain[kHumanGoalCount][4] = {{5, 1, 3, 5}, {6, 2, 4, 6}, {17, 13, 15, 17}, {18, 14, 16, 18}};

namespace
{
const float4 kGoalOrientationOffset[kHumanGoalCount] = {
    float4(0.5f, -0.5f, 0.5f, 0.5f), float4(0.5f, -0.5f, 0.5f, 0.5f),
    float4(0.70710701f, 0, 0.70710701f, 0), float4(0, 0.70710701f, 0, 0.70710701f),
};

inline bool Has(const Human* human, int bone) { return human->m_HumanBoneIndex[bone] >= 0; }
// Needs the bone to be present: an index of -1 would address the element before m_X.
inline float4 Joint(const Human* human, const SkeletonPose* pose, int bone)
{
    return pose->m_X[human->m_HumanBoneIndex[bone]].t;
}
inline float4 Mid(const float4& a, const float4& b) { return 0.5f * (a + b); }
}

float4 LoadConstant4(int goal)
{
    return goal >= 0 && goal < kHumanGoalCount ? kGoalOrientationOffset[goal] : quatIdentity();
}

float4 HumanBoneCenter(const Human* human, const SkeletonPose* pose, int bone)
{
    auto joint = [&](int b) { return Joint(human, pose, b); };
    switch (bone)
    {
        case kHips: return (1.f / 3.f) * (joint(kLeftUpperLeg) + joint(kRightUpperLeg) + joint(kSpine));
        case kLeftUpperLeg: return Mid(joint(kLeftUpperLeg), joint(kLeftLowerLeg));
        case kRightUpperLeg: return Mid(joint(kRightUpperLeg), joint(kRightLowerLeg));
        case kLeftLowerLeg: return Mid(joint(kLeftLowerLeg), joint(kLeftFoot));
        case kRightLowerLeg: return Mid(joint(kRightLowerLeg), joint(kRightFoot));
        case kSpine:
            // Without a chest the spine segment reaches up to the shoulders, so the upper arms
            // carry most of the centre; 0.1 + 0.45 + 0.45 still adds up to 1.
            if (!Has(human, kChest))
                return 0.1f * joint(kSpine) + 0.45f * (joint(kLeftUpperArm) + joint(kRightUpperArm));
            return Mid(joint(kSpine), joint(kChest));
        case kChest:
            if (Has(human, kNeck) && Has(human, kLeftShoulder) && Has(human, kRightShoulder))
                return 0.25f * (joint(kChest) + joint(kNeck) + joint(kLeftShoulder) + joint(kRightShoulder));
            return (1.f / 3.f) * (joint(kChest) + joint(kLeftUpperArm) + joint(kRightUpperArm));
        case kNeck: return Mid(joint(kNeck), joint(kHead));
        case kLeftShoulder: return Mid(joint(kLeftShoulder), joint(kLeftUpperArm));
        case kRightShoulder: return Mid(joint(kRightShoulder), joint(kRightUpperArm));
        case kLeftUpperArm: return Mid(joint(kLeftUpperArm), joint(kLeftLowerArm));
        case kRightUpperArm: return Mid(joint(kRightUpperArm), joint(kRightLowerArm));
        case kLeftLowerArm: return Mid(joint(kLeftLowerArm), joint(kLeftHand));
        case kRightLowerArm: return Mid(joint(kRightLowerArm), joint(kRightHand));
        default: return joint(bone);
    }
}

float4 HumanBodyRotation(const Human* human, const SkeletonPose* pose)
{
    const float4 l1 = Joint(human, pose, kLeftUpperLeg), r1 = Joint(human, pose, kRightUpperLeg);
    const float4 l2 = Joint(human, pose, kLeftUpperArm), r2 = Joint(human, pose, kRightUpperArm);
    // x runs from left to right across hips and shoulders, y from the hips' middle to the
    // shoulders'. They need not be perpendicular, so Z comes from both and X is rebuilt from y and
    // Z.
    const float4 x = normalize3((r1 - l1) + (r2 - l2));
    const float4 y = normalize3(0.5f * (l2 + r2) - 0.5f * (l1 + r1));
    const float4 Z = cross3(x, y);
    const float4 X = cross3(y, Z);
    // Columns X, y, Z; m_rc = row r of column c.
    const float m00 = X.x, m10 = X.y, m20 = X.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = Z.x, m12 = Z.y, m22 = Z.z;
    float4 q;
    // The branch taken is one whose pivot sum is at least 1, so the quaternion normalised below is
    // never near zero. Identity axes give (0, 0, 0, 4) in the first branch, a half turn about y
    // gives (0, 4, 0, 0) in the third.
    if (m00 >= 0 && m11 + m22 >= 0)
        q = float4(m21 - m12, m02 - m20, m10 - m01, 1 + m00 + m11 + m22);
    else if (m00 >= 0)
        q = float4(1 + m00 - m11 - m22, m01 + m10, m20 + m02, m21 - m12);
    else if (m11 - m22 >= 0)
        q = float4(m01 + m10, 1 - m00 + m11 - m22, m12 + m21, m02 - m20);
    else
        q = float4(m20 + m02, m12 + m21, 1 - m00 - m11 + m22, m10 - m01);
    q = quatNormalize(q);
    // A pose whose joint frame equals m_RootX.q yields the identity.
    return quatMul(q, quatConj(human->m_RootX.q));
}

xform HumanBodyX(const Human* human, const SkeletonPose* pose)
{
    float4 sum;
    float mass = 0;
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
    {
        if (!Has(human, bone))
            continue;
        mass += human->m_HumanBoneMass[bone];
        sum += human->m_HumanBoneMass[bone] * HumanBoneCenter(human, pose, bone);
    }
    xform body;
    // Dividing by the mass of the bones present keeps absent ones from pulling the centre toward
    // the origin; zero mass gives the zero position.
    body.t = mass != 0 ? xyz(sum) * (1.f / mass) : float4();
    body.q = HumanBodyRotation(human, pose);
    return body;
}

} // namespace posarin
