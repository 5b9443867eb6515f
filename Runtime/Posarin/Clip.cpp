/*
 * Samples a clip's curves at a given time, either all into the output's float pool or one curve by
 * itself. A clip with stream words is first sought: keys passed on the way are copied into a
 * per-curve cache, and the cached cubics are then evaluated. Any other clip blends two
 * neighbouring dense frames and needs no state. Both sampling functions move the same cursor in
 * the clip memory, so alternating between distant times makes the stream restart.
 */
#include "Runtime/Posarin/Clip.h"

#include "Runtime/Posarin/RecordAllocation.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace posarin
{

namespace
{
// The stream mixes floats and integers in 32-bit words, so the bytes are copied out instead of
// casting the pointer to another type. There is no bounds check here; the caller compares the
// offset with the stream end first.
template<class T>
T ReadWord(const UInt32* stream, UInt32 byteOffset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const UInt8*>(stream) + byteOffset, sizeof(T));
    return value;
}

bool IsStreamed(const Clip* clip) { return clip->m_StreamedClip.dataSize != 0; }

// Afterwards the caches hold the last keys from frames strictly before the requested time. With
// frames at 0, 1 and 2, seeking to 1.5 consumes the first two, while seeking to exactly 1 stops
// before the second, and the key from 0 is evaluated at d = 1.
void SeekStream(const StreamedClip& clip, StreamedClipMemory& memory, float time)
{
    if (time == memory.m_CursorTime)
        return;
    // Keys are overwritten as they are passed, so earlier ones can only be recovered by reading
    // again from offset 0. NaN needs its own test because it compares false with everything.
    if (std::isnan(time) || time < memory.m_CursorTime)
    {
        memory.m_CursorTime = -std::numeric_limits<float>::infinity();
        memory.m_CursorOffset = 0;
    }
    const UInt32* stream = clip.data.Get();
    const std::size_t end = static_cast<std::size_t>(clip.dataSize) * 4;
    // With NaN no frame is consumed, and the cursor is left at the start so that the next ordinary
    // time reads from the first frame.
    if (std::isnan(time))
    {
        memory.m_CursorTime = -std::numeric_limits<float>::infinity();
        return;
    }
    StreamedCacheEntry* caches = memory.m_Caches.Get();
    std::size_t offset = memory.m_CursorOffset;
    while (offset + kStreamedFrameHeaderSize <= end)
    {
        const float frameTime = ReadWord<float>(stream, static_cast<UInt32>(offset));
        if (!(frameTime < time))
            break;
        const SInt32 keyCount = ReadWord<SInt32>(stream, static_cast<UInt32>(offset + 4));
        // Dividing the bytes left avoids multiplying an untrusted count, which could overflow.
        // With 48 bytes after the header, 48 / 20 allows 2 keys and a count of 3 is refused.
        if (keyCount < 0 || static_cast<std::size_t>(keyCount) > (end - offset - kStreamedFrameHeaderSize) / kStreamedKeySize)
        {
            offset = end;  // a frame that does not fit ends the stream
            break;
        }
        std::size_t key = offset + kStreamedFrameHeaderSize;
        for (SInt32 k = 0; k < keyCount; ++k, key += kStreamedKeySize)
        {
            const SInt32 curve = ReadWord<SInt32>(stream, static_cast<UInt32>(key));
            // A key for a curve outside the cache is ignored, but the loop still steps over its 20
            // bytes, so the following keys stay aligned.
            if (curve < 0 || static_cast<UInt32>(curve) >= memory.m_CacheCount)
                continue;
            StreamedCacheEntry& cache = caches[curve];
            cache.time = frameTime;
            std::memcpy(cache.coefficient, reinterpret_cast<const UInt8*>(stream) + key + 4, sizeof(cache.coefficient));
        }
        offset = key;
    }
    memory.m_CursorOffset = static_cast<UInt32>(offset);
    memory.m_CursorTime = time;
}

inline float EvaluateCache(const StreamedCacheEntry& cache, float time)
{
    // Horner's form of the cubic, relative to the key's own time. Coefficients 0, 0, 2, 1 at d =
    // 0.5 give 1 + 0.5 * 2 = 2.
    const float d = time - cache.time;
    return cache.coefficient[3] + d * (cache.coefficient[2] + d * (cache.coefficient[1] + d * cache.coefficient[0]));
}

// Frames a and b and the fraction between them at time.
void DenseFrames(const DenseClip& clip, float time, SInt32& a, SInt32& b, float& fraction)
{
    // At 30 samples per second from time 0, a time of 0.05 gives x = 1.5: frames 1 and 2 with
    // fraction 0.5. Past the end both frames become the last one, so the final sample holds.
    float x = (time - clip.m_BeginTime) * clip.m_SampleRate;
    if (std::isnan(x))
        x = 0;
    float whole = 0;
    fraction = std::modf(x, &whole);
    const SInt32 last = clip.m_FrameCount - 1;
    // Clamp in float first: a time far outside the clip must not overflow the integer.
    const float clamped = clamp(whole, -1.f, static_cast<float>(last) + 1.f);
    const SInt32 i = static_cast<SInt32>(clamped);
    a = i < 0 ? 0 : (i > last ? last : i);
    b = i + 1 < 0 ? 0 : (i + 1 > last ? last : i + 1);
    if (!std::isfinite(fraction))
        fraction = 0;
}

float DenseSample(const DenseClip& clip, SInt32 a, SInt32 b, float fraction, UInt32 curve)
{
    const float* samples = clip.m_SampleArray.Get();
    const float va = samples[static_cast<std::size_t>(a) * clip.m_CurveCount + curve];
    const float vb = samples[static_cast<std::size_t>(b) * clip.m_CurveCount + curve];
    return va + (vb - va) * fraction;
}

// The dense clip can be sampled: frames and samples are there.
bool DenseUsable(const DenseClip& clip)
{
    // The later code relies on this: at least one frame keeps the last index from going negative,
    // and the widened product shows that each frame and curve index lands inside the samples.
    return clip.m_FrameCount > 0 && clip.m_CurveCount > 0 &&
        static_cast<std::size_t>(clip.m_SampleArraySize) >=
            static_cast<std::size_t>(clip.m_FrameCount) * clip.m_CurveCount;
}
}

ClipMemory* CreateClipMemory(const Clip* clip, memory::Allocator& allocator)
{
    ClipMemory* memory = allocator.Construct<ClipMemory>();
    if (memory == nullptr)
        return nullptr;
    memory->m_PairCount = clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount;
    memory->m_StreamedClipMemory.m_CacheCount = clip->m_StreamedClip.curveCount;
    // Minus infinity lies before any finite time, so the first sample reads the stream from its
    // start.
    memory->m_StreamedClipMemory.m_CursorTime = -std::numeric_limits<float>::infinity();
    memory->m_StreamedClipMemory.m_CursorOffset = 0;
    // The cache starts zeroed: a curve whose first key was not read yet gives 0.
    if (!AllocateLinkedArray(memory->m_Pairs, memory->m_PairCount, alignof(ClipCurvePair), allocator, false) ||
        !AllocateLinkedArray(memory->m_StreamedClipMemory.m_Caches, memory->m_StreamedClipMemory.m_CacheCount,
            alignof(StreamedCacheEntry), allocator, false))
    {
        // The record was constructed before its arrays, so the ordinary destroy function also
        // unwinds a half-built one.
        DestroyClipMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The links live inside the record, so the arrays are released before it.
    allocator.Free(memory->m_Pairs);
    allocator.Free(memory->m_StreamedClipMemory.m_Caches);
    allocator.Deallocate(memory);
}

ClipOutput* CreateClipOutput(const Clip* clip, memory::Allocator& allocator)
{
    ClipOutput* output = allocator.Construct<ClipOutput>();
    if (output == nullptr)
        return nullptr;
    ValueArray* values = CreateValueArray(clip->m_Binding.Get(), allocator);
    if (values == nullptr || !output->m_Values.Set(values))
    {
        // The array goes through the local pointer, because after a failed Set the output cannot
        // be relied on to reach it.
        DestroyValueArray(values, allocator);
        DestroyClipOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueArray(output->m_Values.Get(), allocator);
    output->m_Values.Reset();
    allocator.Deallocate(output);
}

void EvaluateClip(const Clip* clip, const ClipInput& input, ClipMemory* memory, ClipOutput* output)
{
    ValueArray* values = output->m_Values.Get();
    float* out = values->m_FloatValues.Get();
    // Stream words take precedence: the dense part is not read when they are present.
    if (IsStreamed(clip))
    {
        StreamedClipMemory& streamed = memory->m_StreamedClipMemory;
        SeekStream(clip->m_StreamedClip, streamed, input.m_Time);
        UInt32 count = clip->m_StreamedClip.curveCount;
        // The count is the smallest of the clip's curves, the cache and the float pool, so a
        // memory or output made for a smaller clip is not overrun. Pool entries beyond it keep
        // their values.
        count = count < streamed.m_CacheCount ? count : streamed.m_CacheCount;
        count = count < values->m_FloatCount ? count : values->m_FloatCount;
        const StreamedCacheEntry* caches = streamed.m_Caches.Get();
        UInt32 i = 0;
        // Four curves at a time, then the rest.
        for (; i + 4 <= count; i += 4)
        {
            // Each lane has its own d, since curves may have been keyed at different times. Ten
            // curves take two rounds here and leave two for the single loop.
            const float4 d(input.m_Time - caches[i].time, input.m_Time - caches[i + 1].time,
                input.m_Time - caches[i + 2].time, input.m_Time - caches[i + 3].time);
            const float4 c0(caches[i].coefficient[0], caches[i + 1].coefficient[0], caches[i + 2].coefficient[0], caches[i + 3].coefficient[0]);
            const float4 c1(caches[i].coefficient[1], caches[i + 1].coefficient[1], caches[i + 2].coefficient[1], caches[i + 3].coefficient[1]);
            const float4 c2(caches[i].coefficient[2], caches[i + 1].coefficient[2], caches[i + 2].coefficient[2], caches[i + 3].coefficient[2]);
            const float4 c3(caches[i].coefficient[3], caches[i + 1].coefficient[3], caches[i + 2].coefficient[3], caches[i + 3].coefficient[3]);
            const float4 v = c3 + d * (c2 + d * (c1 + d * c0));
            out[i] = v.x;
            out[i + 1] = v.y;
            out[i + 2] = v.z;
            out[i + 3] = v.w;
        }
        for (; i < count; ++i)
            out[i] = EvaluateCache(caches[i], input.m_Time);
        return;
    }
    const DenseClip& dense = clip->m_DenseClip;
    // An unusable dense clip leaves the output pool as it was.
    if (!DenseUsable(dense))
        return;
    SInt32 a, b;
    float fraction;
    DenseFrames(dense, input.m_Time, a, b, fraction);
    const UInt32 count = dense.m_CurveCount < values->m_FloatCount ? dense.m_CurveCount : values->m_FloatCount;
    for (UInt32 curve = 0; curve < count; ++curve)
        out[curve] = DenseSample(dense, a, b, fraction, curve);
}

float EvaluateClipCurve(const Clip* clip, const ClipInput& input, ClipMemory* memory, UInt32 curveIndex)
{
    if (IsStreamed(clip))
    {
        StreamedClipMemory& streamed = memory->m_StreamedClipMemory;
        SeekStream(clip->m_StreamedClip, streamed, input.m_Time);
        // The seek has already run, so even an index that is out of range moves the shared cursor.
        if (curveIndex >= streamed.m_CacheCount)
            return 0;
        return EvaluateCache(streamed.m_Caches[curveIndex], input.m_Time);
    }
    const DenseClip& dense = clip->m_DenseClip;
    if (!DenseUsable(dense) || curveIndex >= dense.m_CurveCount)
        return 0;
    SInt32 a, b;
    float fraction;
    DenseFrames(dense, input.m_Time, a, b, fraction);
    return DenseSample(dense, a, b, fraction, curveIndex);
}

} // namespace posarin
