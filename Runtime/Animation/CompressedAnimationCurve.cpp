/*
 * Converts a rotation curve between keyframes and three packed vectors of times, values and
 * slopes. Both directions must agree on the layout: times are stored as differences and summed
 * back, and slopes take four floats per key, or eight when out-slopes are stored too.
 * Decompression takes the key count from the times and checks the other two vectors against it
 * before unpacking.
 */
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuat& curve = source.curve;
    const int n = curve.GetKeyCount();

    // The offset is at most 0, so a curve starting at 0 or later keeps its times, while keys at
    // -0.5 and 1.0 are stored as 0 and 150 hundredths.
    float offset = 0.0f;
    for (int i = 0; i < n; ++i)
        offset = std::min(offset, curve.GetKey(i).time);
    dynamic_array<UInt32> times(kMemDynamicArray);
    times.resize_uninitialized(std::size_t(n));
    UInt32 previous = 0;
    for (int i = 0; i < n; ++i)
    {
        const float hundredths = (curve.GetKey(i).time - offset) * 100.0f;
        // The cap is the largest float below 2^32, because converting a larger one to UInt32 is
        // undefined.
        const UInt32 c = hundredths > 0.0f ? UInt32(std::min(hundredths, 4294967040.0f)) : 0u;
        // For a key earlier than its predecessor the unsigned difference wraps, and the wrapping
        // sum in DecompressQuatCurve undoes it.
        times[std::size_t(i)] = c - previous;
        previous = c;
    }
    m_Times.PackInts(times.data(), n);

    dynamic_array<Quaternionf> values(kMemDynamicArray);
    values.resize_uninitialized(std::size_t(n));
    for (int i = 0; i < n; ++i)
        values[std::size_t(i)] = curve.GetKey(i).value;
    m_Values.PackQuats(values.data(), n);

    dynamic_array<float> slopes(kMemDynamicArray);
    slopes.resize_uninitialized(std::size_t(n) * 8);
    bool outSlopesDiffer = false;
    for (int i = 0; i < n; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = curve.GetKey(i);
        for (int c = 0; c < 4; ++c)
        {
            slopes[std::size_t(i) * 4 + std::size_t(c)] = key.inSlope[c];
            // Out-slopes sit behind the whole in-slope block: with 3 keys, component 2 of key 1
            // goes to 6 and to 18.
            slopes[std::size_t(n) * 4 + std::size_t(i) * 4 + std::size_t(c)] = key.outSlope[c];
            outSlopesDiffer = outSlopesDiffer || key.inSlope[c] != key.outSlope[c];
        }
    }
    m_Slopes.PackFloats(slopes.data(), 1, sizeof(float), outSlopesDiffer ? n * 8 : n * 4, 6, false);

    m_PreInfinity = curve.GetPreInfinityInternal();
    m_PostInfinity = curve.GetPostInfinityInternal();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& target) const
{
    typedef KeyframeTpl<Quaternionf> Key;
    const UInt32 n = m_Times.m_NumItems;
    const bool slopesFit = m_Slopes.m_NumItems == n * 4 || m_Slopes.m_NumItems == n * 8;
    dynamic_array<Key> keys(kMemDynamicArray);
    // The bound on n keeps n * 8 within 32 bits; above it a slope count could match through
    // wrap-around.
    bool valid = m_Values.m_NumItems == n && n <= 0x1FFFFFFF && slopesFit && m_Times.IsConsistent()
        && m_Values.IsConsistent() && m_Slopes.CanUnpack(0, m_Slopes.m_NumItems);
    if (valid)
    {
        dynamic_array<UInt32> times(kMemDynamicArray);
        dynamic_array<Quaternionf> values(kMemDynamicArray);
        dynamic_array<float> slopes(kMemDynamicArray);
        times.resize_uninitialized(n);
        values.resize_uninitialized(n);
        slopes.resize_uninitialized(m_Slopes.m_NumItems);
        keys.resize_uninitialized(n);
        valid = times.size() == n && values.size() == n && slopes.size() == m_Slopes.m_NumItems && keys.size() == n
            && m_Times.UnpackInts(times.data()) && m_Values.UnpackQuats(values.data())
            && (n == 0 || m_Slopes.UnpackFloats(slopes.data(), 1, sizeof(float), 0, -1));
        if (valid)
        {
            const bool separateOut = m_Slopes.m_NumItems == n * 8;
            UInt32 sum = 0;
            for (UInt32 i = 0; i < n; ++i)
            {
                sum += times[i];
                Key& key = keys[i];
                // Stored 0, 50, 25 gives key times 0, 0.5 and 0.75. The product is taken in double
                // because a float cannot hold every 32-bit sum.
                key.time = float(double(sum) * 0.01);
                key.value = values[i];
                for (int c = 0; c < 4; ++c)
                {
                    key.inSlope[c] = slopes[std::size_t(i) * 4 + std::size_t(c)];
                    key.outSlope[c] = separateOut ? slopes[std::size_t(n) * 4 + std::size_t(i) * 4 + std::size_t(c)] : key.inSlope[c];
                }
            }
        }
    }
    if (!valid)
    {
        keys.clear();
        ErrorString("The compressed rotation curve '" + std::string(m_Path.c_str()) + "' is corrupted and is left empty");
    }
    // On failure the empty array replaces the target's old keys; the infinities and the path are
    // copied either way.
    target.curve.Swap(keys);
    target.curve.SetPreInfinityInternal(m_PreInfinity);
    target.curve.SetPostInfinityInternal(m_PostInfinity);
    target.path = m_Path;
    return valid;
}
