/*
 * Makes new curve keys out of existing ones. InterpolateKeyframe evaluates one cubic segment at a
 * time t and packs value and slope into a key, which the other two functions use where they need a
 * key at a time that has none. CopyCurveRange cuts out a range and closes it with end keys.
 * MergeComponentCurve first gives the destination keys at the source's times, then overwrites one
 * component in all its keys.
 */
#include "Runtime/Animation/AnimationCurveUtility.h"

#include <cmath>
#include <limits>

template<class T>
KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    typedef CurveValueTraits<T> Traits;
    const float dx = rhs.time - lhs.time;
    const float u = (t - lhs.time) / dx;
    // The margin lets rounding at either end still count as inside the segment. With keys at 1 and
    // 3, t = 0 gives u = -0.5 and takes lhs.value.
    if (u < -0.00001f || u > 1.00001f)
    {
        KeyframeTpl<T> outside(t, u < -0.00001f ? lhs.value : rhs.value);
        return outside;
    }

    const float inf = std::numeric_limits<float>::infinity();
    const float u2 = u * u;
    const AnimationCurveDetail::HermiteBasis h(u);

    // A four-component value is held as a whole once a slope is infinite, since stepping some
    // components and blending others would mix the two rotations.
    const bool stepAll = Traits::kComponents == 4 && AnimationCurveDetail::AnyInfinite(lhs.outSlope, rhs.inSlope);

    KeyframeTpl<T> key;
    key.time = t;
    for (int c = 0; c < Traits::kComponents; ++c)
    {
        const float p0 = Traits::Components(lhs.value)[c];
        const float p1 = Traits::Components(rhs.value)[c];
        const float m0 = Traits::Components(lhs.outSlope)[c];
        const float m1 = Traits::Components(rhs.inSlope)[c];
        float value = h.h00 * p0 + h.h10 * dx * m0 + h.h11 * dx * m1 + h.h01 * p1;
        // The derivative in u, divided by dx to give a slope in time. Values 0 and 4 two apart,
        // both slopes 2, give (6 - 1 - 1) / 2 = 2 at u = 0.5.
        float slope = dx > 0.00000017453293f
            ? ((6.0f * u2 - 6.0f * u) * p0 + (3.0f * u2 - 4.0f * u + 1.0f) * dx * m0 + (3.0f * u2 - 2.0f * u) * dx * m1
                  + (6.0f * u - 6.0f * u2) * p1) / dx
            : 5729578.0f;
        const bool componentStep = m0 == inf || m1 == inf;
        // Passing the infinity on keeps both halves of a split step segment stepped.
        if (componentStep)
            slope = inf;
        if (AnimationCurveDetail::IsStep(lhs.outSlope, rhs.inSlope, c, stepAll))
            value = p0;
        Traits::Components(key.value)[c] = value;
        Traits::Components(key.inSlope)[c] = slope;
        Traits::Components(key.outSlope)[c] = slope;
    }
    if constexpr (Traits::kComponents == 4)
    {
        if (stepAll)
            key.value = lhs.value;
    }
    return key;
}

template<class T>
bool CopyCurveRange(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& dst, float begin, float end)
{
    typedef KeyframeTpl<T> Key;
    const int n = src.GetKeyCount();
    if (n < 2)
        return false;
    const std::pair<float, float> range = src.GetRange();
    const float first = range.first;
    const float last = range.second;
    // Both ends are clamped into the curve's own range: for keys from 2 to 5 and a request of 1 to
    // 4, b is 2 and e is 4.
    const float b = first > begin ? first : std::min(begin, last);
    const float e = first > end ? first : std::min(end, last);
    // The negated test also returns false for a NaN length.
    if (!(std::fabs(b - e) >= 0.001f))
        return false;

    int i0 = src.NearestKeyIndex(b);
    int i1 = src.NearestKeyIndex(e);
    dynamic_array<Key> keys(kMemDynamicArray);
    keys.reserve(i1 >= i0 ? std::size_t(i1 - i0 + 3) : 3);

    // A segment index for an interpolated end; FindSegmentIndex gives -1 for times on or outside
    // the ends, where the first or last segment serves.
    auto segmentAt = [&](float t) {
        const int s = src.FindSegmentIndex(t);
        return s >= 0 ? s : (t <= first ? 0 : n - 2);
    };

    if (std::fabs(b - src.GetKey(i0).time) < 0.001f)
    {
        keys.push_back(src.GetKey(i0));
        ++i0;
    }
    else
    {
        const int s = segmentAt(b);
        keys.push_back(InterpolateKeyframe(src.GetKey(s), src.GetKey(s + 1), b));
        // The inner keys must start after b. With keys at 0, 1 and 2, b = 0.4 is nearest to key 0,
        // so copying starts at key 1; b = 0.6 is nearest to key 1, which still lies ahead.
        if (b > src.GetKey(i0).time)
            ++i0;
    }

    Key endKey;
    if (std::fabs(e - src.GetKey(i1).time) < 0.001f)
    {
        endKey = src.GetKey(i1);
    }
    else
    {
        const int s = segmentAt(e);
        endKey = InterpolateKeyframe(src.GetKey(s), src.GetKey(s + 1), e);
        // The loop below stops before i1, so a nearest key lying before e has to be stepped over
        // to be copied: with the same keys, e = 1.4 moves i1 from 1 to 2.
        if (e > src.GetKey(i1).time)
            ++i1;
    }

    for (int i = i0; i < i1 && i < n; ++i)
        keys.push_back(src.GetKey(i));
    keys.push_back(endKey);

    // Times shift by the requested begin, not the clamped b, so a curve starting at 2 and cut from
    // 1 has its first key at time 1.
    for (Key& key : keys)
        key.time -= begin;
    dst.Swap(keys);
    return true;
}

template<class T>
void MergeComponentCurve(const AnimationCurve& src, int component, AnimationCurveTpl<T>& dst)
{
    typedef CurveValueTraits<T> Traits;
    typedef KeyframeTpl<T> Key;
    if (component < 0 || component >= Traits::kComponents)
        return;
    // One pair of infinity modes serves the whole curve, so only component 0 sets it.
    if (component == 0)
    {
        dst.SetPreInfinity(src.GetPreInfinity());
        dst.SetPostInfinity(src.GetPostInfinity());
    }

    // An empty dst takes its key times from src; the other components stay zero until their own
    // calls.
    if (dst.GetKeyCount() == 0)
    {
        dynamic_array<Key> keys(kMemDynamicArray);
        for (int i = 0; i < src.GetKeyCount(); ++i)
        {
            const Keyframe& s = src.GetKey(i);
            Key key(s.time, Traits::Zero());
            Traits::Components(key.value)[component] = s.value;
            Traits::Components(key.inSlope)[component] = s.inSlope;
            Traits::Components(key.outSlope)[component] = s.outSlope;
            keys.push_back(key);
        }
        dst.Swap(keys);
        return;
    }

    // Keys at every time of src.
    int searchIndex = 0;
    for (int k = 0; k < src.GetKeyCount(); ++k)
    {
        const float t = src.GetKey(k).time;
        // One key has no segment to interpolate, so its value is repeated at t.
        if (dst.GetKeyCount() == 1)
        {
            Key copy = dst.GetKey(0);
            copy.time = t;
            dst.AddKey(copy);
            searchIndex = 0;
            continue;
        }
        const int i = dst.FindIndex(searchIndex, t);
        searchIndex = i;
        if (std::fabs(t - dst.GetKey(i).time) < 0.000002f || std::fabs(t - dst.GetKey(i + 1).time) < 0.000002f)
            continue;
        // The new key lies on dst's present curve, so components merged earlier keep their shape.
        // This component's part of it is replaced in the second pass.
        const Key added = InterpolateKeyframe(dst.GetKey(i), dst.GetKey(i + 1), t);
        dst.AddKey(added);
        // An insertion can shift the indices, so the next search starts over.
        searchIndex = 0;
    }

    // The component of every key from src.
    int srcIndex = 0;
    const int srcCount = src.GetKeyCount();
    for (int k = 0; k < dst.GetKeyCount(); ++k)
    {
        Key& key = dst.GetKeyMutable(k);
        // These zeros remain when src has no keys; a single src key replaces only the value,
        // leaving flat slopes.
        Keyframe value(key.time, 0.0f);
        if (srcCount == 1)
        {
            value.value = src.GetKey(0).value;
        }
        else if (srcCount > 1)
        {
            const int i = src.FindIndex(srcIndex, key.time);
            srcIndex = i;
            if (std::fabs(key.time - src.GetKey(i).time) < 0.000002f)
                value = src.GetKey(i);
            else if (std::fabs(key.time - src.GetKey(i + 1).time) < 0.000002f)
                value = src.GetKey(i + 1);
            else
                value = InterpolateKeyframe(src.GetKey(i), src.GetKey(i + 1), key.time);
        }
        Traits::Components(key.value)[component] = value.value;
        Traits::Components(key.inSlope)[component] = value.inSlope;
        Traits::Components(key.outSlope)[component] = value.outSlope;
    }
    // The keys were edited in place, so data cached from their old contents no longer holds.
    dst.InvalidateCache();
}

// The header declares these extern, so they are instantiated here; another value type needs a line
// in both places.
template KeyframeTpl<float> InterpolateKeyframe(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template KeyframeTpl<Vector3f> InterpolateKeyframe(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
template KeyframeTpl<Quaternionf> InterpolateKeyframe(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&, float);
template bool CopyCurveRange(const AnimationCurveTpl<float>&, AnimationCurveTpl<float>&, float, float);
template bool CopyCurveRange(const AnimationCurveTpl<Vector3f>&, AnimationCurveTpl<Vector3f>&, float, float);
template bool CopyCurveRange(const AnimationCurveTpl<Quaternionf>&, AnimationCurveTpl<Quaternionf>&, float, float);
template void MergeComponentCurve(const AnimationCurve&, int, AnimationCurveTpl<Vector3f>&);
template void MergeComponentCurve(const AnimationCurve&, int, AnimationCurveTpl<Quaternionf>&);
