#pragma once
// The compressed stored form of one rotation curve: key times in hundredths of a second (each the
// difference to the previous key's), key values as 32-bit packed unit quaternions, and the slopes
// as 6-bit quantised floats (in-slopes, then out-slopes only when some key's differ).
//
// Only clips written with "m_Compressed" use it; it is built at writing and turned back into a
// keyframed curve at reading, so nothing else ever sees it. Stored data that does not hold what
// its counts promise (times and values disagree, a short "m_Data", "m_BitSize" above 32) gives
// an empty curve and one logged error; nothing is read past the stored bytes.

#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/Utilities/PackedBitVector.h"

struct CompressedAnimationCurve
{
    EngineString m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    SInt32 m_PreInfinity = kInternalClamp;
    SInt32 m_PostInfinity = kInternalClamp;

    void CompressQuatCurve(const QuaternionCurve& curve);
    // False (the curve emptied, one error logged) when the stored form is inconsistent.
    bool DecompressQuatCurve(QuaternionCurve& curve) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.TransferWithTypeString(m_PreInfinity, "m_PreInfinity", "int");
        transfer.TransferWithTypeString(m_PostInfinity, "m_PostInfinity", "int");
    }
};
