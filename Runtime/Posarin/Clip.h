#pragma once
// Clip sampling: a clip's float curves, stored as a streamed clip (piecewise cubic keys in one
// time-ordered stream, read forward with a cursor) or as a dense clip (every curve sampled at a
// fixed rate), sampled at a time into the float pool of the clip's output value array.
//
// The streamed cursor and the per-curve cache live in the clip memory, one per playing clip;
// sampling at a later time reads only the frames passed since the last sample, an earlier time
// rereads the stream from its start, and the same time reads nothing. The cache is zeroed at
// creation (a curve whose first key has not been read yet gives 0), and the seek stops at the end
// of the stream's words as well as at the first frame not below the sampling time. A constant
// from outside has passed CheckClip (PosarinConstantChecks.h) first; the readers here still never
// step outside the stream, the dense samples or the output pool.

#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Animation/PosarinAllocator.h"
#include "Runtime/Posarin/ValueArray.h"

namespace posarin
{

struct StreamedClip
{
    UInt32 dataSize = 0;  // stream length in 32-bit words
    OffsetPtr<UInt32> data;
    UInt32 curveCount = 0;
};

struct DenseClip
{
    SInt32 m_FrameCount = 0;
    UInt32 m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    UInt32 m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;  // frame f, curve c at f * curve count + c
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    OffsetPtr<ValueArrayConstant> m_Binding;
};

// One frame of the stream: time, key count, then that many keys.
struct StreamedFrameHeader
{
    float time;
    SInt32 keyCount;
};
struct StreamedKey
{
    SInt32 curveIndex;
    float coefficient[4];  // c0 ... c3: value = c3 + d (c2 + d (c1 + d c0)), d = t - key time
};

struct StreamedCacheEntry
{
    float time = 0;
    float coefficient[4] = {0, 0, 0, 0};
};

struct StreamedClipMemory
{
    OffsetPtr<StreamedCacheEntry> m_Caches;
    UInt32 m_CacheCount = 0;
    float m_CursorTime = 0;
    UInt32 m_CursorOffset = 0;  // bytes into the stream
};

struct ClipCurvePair
{
    SInt32 first = -1;
    SInt32 second = -1;
};

struct ClipMemory
{
    UInt32 m_PairCount = 0;
    OffsetPtr<ClipCurvePair> m_Pairs;
    StreamedClipMemory m_StreamedClipMemory;
};

struct ClipOutput
{
    OffsetPtr<ValueArray> m_Values;
};

struct ClipInput
{
    float m_Time = 0;
};

ClipMemory* CreateClipMemory(const Clip* clip, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(const Clip* clip, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

void EvaluateClip(const Clip* clip, const ClipInput& input, ClipMemory* memory, ClipOutput* output);
float EvaluateClipCurve(const Clip* clip, const ClipInput& input, ClipMemory* memory, UInt32 curveIndex);

// Sizes of the stream records, in bytes.
const UInt32 kStreamedFrameHeaderSize = 8;
const UInt32 kStreamedKeySize = 20;

} // namespace posarin
