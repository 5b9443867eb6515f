#pragma once
// Keyframed curves: the one curve type of the engine. Clips keep one curve per animated float,
// position, rotation and scale; the animation component samples them every frame; audio roll-off
// and particle module values are curves too; OrvelEngine.AnimationCurve wraps a float curve.
//
// A curve is a list of keys sorted by time (time, value, in-slope, out-slope). Between two keys it
// is the cubic Hermite segment those four numbers define; outside the keys a pre- and a
// post-infinity mode (ping-pong, repeat, clamp) decides. An out- or in-slope of +infinity makes a
// segment a step that holds the left key's value.
//
// What is cached: the cubic coefficients of the last segment used, one cache for Evaluate and one
// for EvaluateClamp, so alternating between the two does not evict either. Sampling at advancing
// times costs one range test and a cubic; a miss probes three keys on either side of the cached
// segment before bisecting. Repeating curves stay cached across cycles (the cached segment is
// moved into the current cycle); clamped ends are cached as constant segments; ping-pong is the
// one path that never caches. Recomputing the coefficients on every call was the alternative; it
// lost because clip sampling evaluates thousands of curves per frame at slowly advancing times.
//
// Evaluation writes the caches, so one curve must not be evaluated from two threads at once;
// there are no locks. Every change of the keys or the infinity modes resets both caches.
//
// Hostile input (keys read from a file out of order, at equal times, or with NaN times; NaN
// evaluation times; zero-length ranges) never makes a search leave the keys: a NaN time gives the
// first key's value without writing a cache, and a repeating or ping-ponging curve over a range of
// zero length wraps to its start.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// Per value type: how many float components it has and how to reach them.
template<class T>
struct CurveValueTraits;

template<>
struct CurveValueTraits<float>
{
    static constexpr int kComponents = 1;
    static float* Components(float& v) { return &v; }
    static const float* Components(const float& v) { return &v; }
    static float Zero() { return 0.0f; }
};
template<>
struct CurveValueTraits<Vector3f>
{
    static constexpr int kComponents = 3;
    static float* Components(Vector3f& v) { return v.GetPtr(); }
    static const float* Components(const Vector3f& v) { return v.GetPtr(); }
    static Vector3f Zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
};
template<>
struct CurveValueTraits<Quaternionf>
{
    static constexpr int kComponents = 4;
    static float* Components(Quaternionf& v) { return v.GetPtr(); }
    static const float* Components(const Quaternionf& v) { return v.GetPtr(); }
    static Quaternionf Zero() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }
};

// One key. The float instance is four consecutive floats (16 bytes), the layout of the managed
// OrvelEngine.Keyframe; key arrays move between the two sides, and to and from files, as raw
// blocks of these records.
template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime), value(inValue), inSlope(CurveValueTraits<T>::Zero()), outSlope(CurveValueTraits<T>::Zero())
    {
    }

    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

typedef KeyframeTpl<float> Keyframe;
static_assert(sizeof(KeyframeTpl<float>) == 16, "float keys are 16 bytes");
static_assert(sizeof(KeyframeTpl<Vector3f>) == 40, "vector keys are 40 bytes");
static_assert(sizeof(KeyframeTpl<Quaternionf>) == 52, "quaternion keys are 52 bytes");

// Internal infinity modes (the stored values of m_PreInfinity and m_PostInfinity).
enum CurveInfinityMode
{
    kInternalPingPong = 0,
    kInternalRepeat = 1,
    kInternalClamp = 2
};

// The managed wrap-mode values (WrapMode) that the infinity accessors speak.
enum WrapModeValue
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8
};

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef dynamic_array<Keyframe> KeyframeContainer;
    typedef typename KeyframeContainer::iterator iterator;
    typedef typename KeyframeContainer::const_iterator const_iterator;
    typedef CurveValueTraits<T> Traits;

    // The polynomial of one segment, valid for time <= t < timeEnd, evaluated at x = t - time.
    struct Cache
    {
        int index = 0;
        float time = std::numeric_limits<float>::infinity();
        float timeEnd = 0.0f;
        T coeff[4] = {Traits::Zero(), Traits::Zero(), Traits::Zero(), Traits::Zero()};

        void Invalidate()
        {
            index = 0;
            time = std::numeric_limits<float>::infinity();
        }
    };

    AnimationCurveTpl() = default;
    explicit AnimationCurveTpl(MemLabelId label) : m_Curve(label) {}

    // ---- Evaluation ------------------------------------------------------------------------
    // Value at t with the infinity modes (float instance).
    T Evaluate(float t) const;
    // Value at t clamped to the key range; no keys give zero.
    T EvaluateClamp(float t) const;
    // Value at t with the infinity modes, touching no cache.
    T EvaluateWithoutCache(float t) const;
    // t mapped into the key range by the infinity modes.
    float WrapTime(float t) const;

    // The pair of keys around t (first <= t <= last); reads the cache's index, never writes it.
    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;

    // (first, last) key times; (+inf, -inf) without keys.
    std::pair<float, float> GetRange() const;

    // ---- Key searches ----------------------------------------------------------------------
    int FindSegmentIndex(float t) const;
    int FindIndex(int cachedIndex, float t) const;
    int NearestKeyIndex(float t) const;

    // ---- Editing ---------------------------------------------------------------------------
    // Inserted index, or -1 when a key has that time already (or the time is NaN).
    int AddKey(const Keyframe& key);
    int AddKeyAutoTangents(float time, float value) requires std::is_same_v<T, float>;
    void RemoveKeys(iterator begin, iterator end);
    // New index, or -1.
    int MoveKey(int index, const Keyframe& key);
    void SmoothTangents(int index, float weight) requires std::is_same_v<T, float> { RecalculateSplineSlope(index, weight); }
    void RecalculateSplineSlope(int index, float bias) requires (!std::is_same_v<T, Vector3f>);
    void RecalculateLoopSlope(int index, float bias);
    void AddLoopKey(float time);
    // Quaternion instance only.
    void EnsureQuaternionContinuity() requires std::is_same_v<T, Quaternionf>;
    void AlignLastLoopKey() requires std::is_same_v<T, Quaternionf>;

    // Infinity modes in the managed wrap-mode values: 2 -> repeat, 4 -> ping-pong, else clamp;
    // read back as 2, 4 and 8.
    void SetPreInfinity(int wrapMode);
    void SetPostInfinity(int wrapMode);
    int GetPreInfinity() const { return InternalToWrapMode(m_PreInfinity); }
    int GetPostInfinity() const { return InternalToWrapMode(m_PostInfinity); }
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }
    void SetPreInfinityInternal(int mode) { m_PreInfinity = mode; InvalidateCache(); }
    void SetPostInfinityInternal(int mode) { m_PostInfinity = mode; InvalidateCache(); }

    void InvalidateCache() const
    {
        m_Cache.Invalidate();
        m_ClampCache.Invalidate();
    }
    // Ascending by time (not stable; NaN times last).
    void Sort();

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[std::size_t(index)]; }
    // Direct access; the caller invalidates (or Sorts) after changing keys.
    Keyframe& GetKeyMutable(int index) { return m_Curve[std::size_t(index)]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    KeyframeContainer& GetKeysMutable() { return m_Curve; }
    iterator begin() { return m_Curve.begin(); }
    iterator end() { return m_Curve.end(); }
    template<class It>
    void Assign(It first, It last)
    {
        m_Curve.assign(first, last);
        InvalidateCache();
    }
    void Swap(KeyframeContainer& keys)
    {
        std::swap(m_Curve, keys);
        InvalidateCache();
    }
    bool IsValid() const { return m_Curve.size() >= 2; }

    const Cache& GetCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static int InternalToWrapMode(int mode)
    {
        return mode == kInternalRepeat ? kWrapModeLoop : mode == kInternalPingPong ? kWrapModePingPong : kWrapModeClampForever;
    }
    static int WrapModeToInternal(int wrapMode)
    {
        return wrapMode == kWrapModeLoop ? kInternalRepeat : wrapMode == kWrapModePingPong ? kInternalPingPong : kInternalClamp;
    }

private:
    static T EvaluateCache(const Cache& cache, float t)
    {
        const float x = t - cache.time;
        T result;
        float* r = Traits::Components(result);
        for (int c = 0; c < Traits::kComponents; ++c)
        {
            const float a = Traits::Components(cache.coeff[0])[c];
            const float b = Traits::Components(cache.coeff[1])[c];
            const float cc = Traits::Components(cache.coeff[2])[c];
            const float d = Traits::Components(cache.coeff[3])[c];
            r[c] = d + x * (cc + x * (b + x * a));
        }
        return result;
    }
    static void SetConstant(Cache& cache, const T& value)
    {
        cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = Traits::Zero();
        cache.coeff[3] = value;
    }
    // Position of the first key whose time is greater than t (upper bound; NaN times never are).
    int UpperBound(float t) const;
    // Position of the first key whose time is not less than t (lower bound).
    int LowerBound(float t) const;
    // A wrapped time for repeat (any mode but ping-pong and clamp) or ping-pong over [first, last];
    // the start for a range that is empty, negative or not finite.
    static float RepeatTime(float t, float first, float last);
    static float PingPongTime(float t, float first, float last);

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int m_PreInfinity = kInternalClamp;
    int m_PostInfinity = kInternalClamp;
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

// Key arrays in the binary families are one count and one raw block of keys, bounded by the
// bytes left (the reader's count check); the other families see an ordinary "vector".
template<class TransferFunction, class Key>
void TransferKeyArray(TransferFunction& transfer, dynamic_array<Key>& keys, const char* name)
{
    if constexpr (TransferFunction::IsReading() && TransferDetail::kNativeIsStoredOrder
        && requires { transfer.CheckCount(SInt32(0), std::size_t(1)); })
    {
        SInt32 count = 0;
        transfer.TransferBasicData(count);
        if (!transfer.CheckCount(count, sizeof(Key)))
            count = 0;
        keys.resize_uninitialized(std::size_t(count));
        if (keys.size() != std::size_t(count))
            transfer.GetCachedReader().Skip(std::size_t(count) * sizeof(Key));
        else if (count > 0)
            transfer.ReadDirect(keys.data(), std::size_t(count) * sizeof(Key));
    }
    else if constexpr (TransferFunction::IsWriting() && TransferDetail::kNativeIsStoredOrder
        && requires { transfer.WriteDirect(nullptr, std::size_t(0)); })
    {
        SInt32 count = SInt32(keys.size());
        transfer.TransferBasicData(count);
        if (count > 0)
            transfer.WriteDirect(keys.data(), std::size_t(count) * sizeof(Key));
    }
    else
    {
        transfer.Transfer(keys, name);
    }
}

template<class T>
template<class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferKeyArray(transfer, m_Curve, "m_Curve");
    transfer.TransferWithTypeString(m_PreInfinity, "m_PreInfinity", "int");
    transfer.TransferWithTypeString(m_PostInfinity, "m_PostInfinity", "int");
    if constexpr (TransferFunction::IsReading())
        InvalidateCache();
}

// ---- Implementation -------------------------------------------------------------------------

namespace AnimationCurveDetail
{
    // The first position in [0, n) whose key does not satisfy before(key time); bisection that
    // stays inside [0, n] whatever order the keys are in.
    template<class Keys, class Before>
    int Partition(const Keys& keys, Before before)
    {
        int low = 0;
        int count = int(keys.size());
        while (count > 0)
        {
            const int step = count / 2;
            const int middle = low + step;
            if (before(keys[std::size_t(middle)].time))
            {
                low = middle + 1;
                count -= step + 1;
            }
            else
            {
                count = step;
            }
        }
        return low;
    }

    // The cubic Hermite basis at u.
    struct HermiteBasis
    {
        float h00, h10, h11, h01;
        explicit HermiteBasis(float u)
        {
            const float u2 = u * u;
            const float u3 = u2 * u;
            h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
            h10 = u3 - 2.0f * u2 + u;
            h11 = u3 - u2;
            h01 = -2.0f * u3 + 3.0f * u2;
        }
    };

    // The step test of a segment: per component for floats and vectors; for quaternions any of
    // the eight slope components at +infinity steps all four.
    template<class T>
    bool AnyInfinite(const T& outSlope, const T& inSlope)
    {
        const float inf = std::numeric_limits<float>::infinity();
        for (int c = 0; c < CurveValueTraits<T>::kComponents; ++c)
            if (CurveValueTraits<T>::Components(outSlope)[c] == inf || CurveValueTraits<T>::Components(inSlope)[c] == inf)
                return true;
        return false;
    }
    template<class T>
    bool IsStep(const T& outSlope, const T& inSlope, int component, bool quaternionStep)
    {
        if constexpr (CurveValueTraits<T>::kComponents == 4)
        {
            (void)component;
            return quaternionStep;
        }
        else
        {
            const float inf = std::numeric_limits<float>::infinity();
            return CurveValueTraits<T>::Components(outSlope)[component] == inf || CurveValueTraits<T>::Components(inSlope)[component] == inf;
        }
    }
}

template<class T>
int AnimationCurveTpl<T>::UpperBound(float t) const
{
    return AnimationCurveDetail::Partition(m_Curve, [t](float keyTime) { return !(t < keyTime); });
}

template<class T>
int AnimationCurveTpl<T>::LowerBound(float t) const
{
    return AnimationCurveDetail::Partition(m_Curve, [t](float keyTime) { return keyTime < t; });
}

template<class T>
float AnimationCurveTpl<T>::RepeatTime(float t, float first, float last)
{
    const float length = last - first;
    if (!(length > 0.0f) || !std::isfinite(t))
        return first;
    const float wrapped = first + ((t - first) - std::floor((t - first) / length) * length);
    return std::isfinite(wrapped) ? wrapped : first;
}

template<class T>
float AnimationCurveTpl<T>::PingPongTime(float t, float first, float last)
{
    const float length = last - first;
    if (!(length > 0.0f) || !std::isfinite(t))
        return first;
    const float doubled = length * 2.0f;
    const float r = (t - first) - std::floor((t - first) / doubled) * doubled;
    const float wrapped = first + (length - std::fabs(r - length));
    return std::isfinite(wrapped) ? wrapped : first;
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return std::make_pair(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    return std::make_pair(m_Curve[0].time, m_Curve.back().time);
}

template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int n = int(m_Curve.size());
    const int i = cache.index;
    if (i >= 0 && i < n)
    {
        if (m_Curve[std::size_t(i)].time < t)
        {
            for (int j = 0; j < 3; ++j)
            {
                const int k = i + j + 1;
                if (k >= n)
                    continue;
                if (m_Curve[std::size_t(k)].time > t)
                {
                    lhs = i + j;
                    rhs = std::min(k, n - 1);
                    return;
                }
            }
        }
        else if (m_Curve[std::size_t(i)].time >= t)
        {
            for (int j = 0; j < 3; ++j)
            {
                const int k = i - j;
                if (k < 0)
                    continue;
                if (m_Curve[std::size_t(k)].time <= t)
                {
                    lhs = k;
                    rhs = std::min(k + 1, n - 1);
                    return;
                }
            }
        }
    }
    const int p = UpperBound(t);
    lhs = std::max(p - 1, 0);
    rhs = std::max(std::min(p, n - 1), 0);
}

template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Keyframe& left = m_Curve[std::size_t(lhs)];
    const Keyframe& right = m_Curve[std::size_t(rhs)];
    cache.index = lhs;
    cache.time = left.time + timeOffset;
    cache.timeEnd = right.time + timeOffset;

    const float dx = std::max(right.time - left.time, 0.0001f);
    const float r = 1.0f / (dx * dx);
    const bool stepAll = Traits::kComponents == 4 && AnimationCurveDetail::AnyInfinite(left.outSlope, right.inSlope);

    for (int c = 0; c < Traits::kComponents; ++c)
    {
        const float v0 = Traits::Components(left.value)[c];
        const float dy = Traits::Components(right.value)[c] - v0;
        const float m0 = Traits::Components(left.outSlope)[c];
        const float m1 = Traits::Components(right.inSlope)[c];
        float a = ((m0 * dx + m1 * dx - dy - dy) * r) / dx;
        float b = (((dy + dy) + dy) - m0 * dx - m0 * dx - m1 * dx) * r;
        float cc = m0;
        if (AnimationCurveDetail::IsStep(left.outSlope, right.inSlope, c, stepAll))
            a = b = cc = 0.0f;
        Traits::Components(cache.coeff[0])[c] = a;
        Traits::Components(cache.coeff[1])[c] = b;
        Traits::Components(cache.coeff[2])[c] = cc;
        Traits::Components(cache.coeff[3])[c] = v0;
    }
}

template<class T>
T AnimationCurveTpl<T>::Evaluate(float t) const
{
    if (m_Cache.time <= t && t < m_Cache.timeEnd)
        return EvaluateCache(m_Cache, t);

    const int n = int(m_Curve.size());
    if (n < 2)
        return n == 1 ? m_Curve[0].value : Traits::Zero();
    if (std::isnan(t))
        return m_Curve[0].value;

    const float first = m_Curve[0].time;
    const float last = m_Curve[std::size_t(n - 1)].time;
    int mode = -1;
    bool after = false;
    if (t >= last)
    {
        mode = m_PostInfinity;
        after = true;
    }
    else if (t < first)
    {
        mode = m_PreInfinity;
    }

    int lhs = 0;
    int rhs = 0;
    if (mode == -1)
    {
        FindIndexForSampling(m_Cache, t, lhs, rhs);
        CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
    }
    else if (mode == kInternalClamp)
    {
        if (after)
        {
            m_Cache.time = last;
            m_Cache.timeEnd = std::numeric_limits<float>::infinity();
            SetConstant(m_Cache, m_Curve[std::size_t(n - 1)].value);
        }
        else
        {
            m_Cache.time = t - 1000.0f;
            m_Cache.timeEnd = first;
            SetConstant(m_Cache, m_Curve[0].value);
        }
    }
    else if (mode == kInternalRepeat)
    {
        const float wrapped = RepeatTime(t, first, last);
        FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
        CalculateCacheData(m_Cache, lhs, rhs, t - wrapped);
    }
    else
    {
        return EvaluateWithoutCache(t);
    }
    return EvaluateCache(m_Cache, t);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t) const
{
    if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd)
        return EvaluateCache(m_ClampCache, t);
    const int n = int(m_Curve.size());
    if (n == 0)
        return Traits::Zero();
    if (std::isnan(t))
        return m_Curve[0].value;

    const float first = m_Curve[0].time;
    const float last = m_Curve[std::size_t(n - 1)].time;
    if (t > last)
    {
        m_ClampCache.time = last;
        m_ClampCache.timeEnd = std::numeric_limits<float>::infinity();
        SetConstant(m_ClampCache, m_Curve[std::size_t(n - 1)].value);
    }
    else if (t < first)
    {
        m_ClampCache.time = t - 1000.0f;
        m_ClampCache.timeEnd = first;
        SetConstant(m_ClampCache, m_Curve[0].value);
    }
    else
    {
        int lhs = 0;
        int rhs = 0;
        FindIndexForSampling(m_ClampCache, t, lhs, rhs);
        CalculateCacheData(m_ClampCache, lhs, rhs, 0.0f);
    }
    return EvaluateCache(m_ClampCache, t);
}

template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const int n = int(m_Curve.size());
    if (n == 0)
        return t;
    const float first = m_Curve[0].time;
    const float last = m_Curve[std::size_t(n - 1)].time;
    if (std::isnan(t))
        return first;
    if (first <= t && t <= last)
        return t;
    const int mode = t < first ? m_PreInfinity : m_PostInfinity;
    if (mode == kInternalClamp)
        return t < first ? first : last;
    if (mode == kInternalPingPong)
        return PingPongTime(t, first, last);
    return RepeatTime(t, first, last);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    const int n = int(m_Curve.size());
    if (n < 2)
        return n == 1 ? m_Curve[0].value : Traits::Zero();
    if (std::isnan(t))
        return m_Curve[0].value;
    const float w = WrapTime(t);
    int lhs = 0;
    int rhs = 0;
    FindIndexForSampling(m_Cache, w, lhs, rhs);
    const Keyframe& left = m_Curve[std::size_t(lhs)];
    const Keyframe& right = m_Curve[std::size_t(rhs)];
    const float dx = right.time - left.time;
    const bool stepAll = Traits::kComponents == 4 && AnimationCurveDetail::AnyInfinite(left.outSlope, right.inSlope);

    float u = 0.0f;
    if (dx != 0.0f)
        u = (w - left.time) / dx;
    const AnimationCurveDetail::HermiteBasis h(u);

    T result;
    for (int c = 0; c < Traits::kComponents; ++c)
    {
        const float m0 = Traits::Components(left.outSlope)[c];
        const float m1 = Traits::Components(right.inSlope)[c];
        const float p0 = Traits::Components(left.value)[c];
        const float p1 = Traits::Components(right.value)[c];
        if (AnimationCurveDetail::IsStep(left.outSlope, right.inSlope, c, stepAll))
        {
            Traits::Components(result)[c] = p0;
            continue;
        }
        const float M0 = dx != 0.0f ? m0 * dx : 0.0f;
        const float M1 = dx != 0.0f ? m1 * dx : 0.0f;
        Traits::Components(result)[c] = h.h00 * p0 + h.h10 * M0 + h.h11 * M1 + h.h01 * p1;
    }
    return result;
}

template<class T>
int AnimationCurveTpl<T>::FindSegmentIndex(float t) const
{
    const int n = int(m_Curve.size());
    if (n == 0 || !(m_Curve[0].time < t && t < m_Curve[std::size_t(n - 1)].time))
        return -1;
    const int p = LowerBound(t);
    return std::max(std::min(p - 1, n - 2), 0);
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(int cachedIndex, float t) const
{
    const int n = int(m_Curve.size());
    const int i = cachedIndex;
    if (i >= 0 && i < n)
    {
        const float ti = m_Curve[std::size_t(i)].time;
        if (ti < t && i + 3 < n)
        {
            for (int j = 0; j < 3; ++j)
                if (m_Curve[std::size_t(i + 1 + j)].time > t)
                    return i + j;
        }
        else if (ti >= t && i - 3 >= 0)
        {
            for (int j = 0; j < 3; ++j)
                if (m_Curve[std::size_t(i - 1 - j)].time < t)
                    return i - 1 - j;
        }
    }
    const int p = LowerBound(t);
    return std::max(std::min(p - 1, n - 2), 0);
}

template<class T>
int AnimationCurveTpl<T>::NearestKeyIndex(float t) const
{
    const int n = int(m_Curve.size());
    if (n == 0)
        return -1;
    const int p = LowerBound(t);
    if (p == n)
        return n - 1;
    const int q = std::max(p - 1, 0);
    return std::fabs(m_Curve[std::size_t(p)].time - t) < std::fabs(m_Curve[std::size_t(q)].time - t) ? p : q;
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    if (std::isnan(key.time))
        return -1;
    const int p = LowerBound(key.time);
    if (p < int(m_Curve.size()) && m_Curve[std::size_t(p)].time == key.time)
        return -1;
    const std::size_t before = m_Curve.size();
    m_Curve.insert(m_Curve.begin() + p, key);
    return m_Curve.size() == before + 1 ? p : -1;
}

template<class T>
int AnimationCurveTpl<T>::AddKeyAutoTangents(float time, float value) requires std::is_same_v<T, float>
{
    const int i = AddKey(Keyframe(time, value));
    if (i == -1)
        return -1;
    if (i > 0)
        RecalculateSplineSlope(i - 1, 0.0f);
    RecalculateSplineSlope(i, 0.0f);
    if (i + 1 < int(m_Curve.size()))
        RecalculateSplineSlope(i + 1, 0.0f);
    return i;
}

template<class T>
void AnimationCurveTpl<T>::RemoveKeys(iterator first, iterator last)
{
    InvalidateCache();
    m_Curve.erase(first, last);
}

template<class T>
int AnimationCurveTpl<T>::MoveKey(int index, const Keyframe& key)
{
    if (index < 0 || index >= int(m_Curve.size()))
        return -1;
    const float old = m_Curve[std::size_t(index)].time;
    m_Curve.erase(m_Curve.begin() + index);
    InvalidateCache();

    Keyframe moved = key;
    const int s = FindSegmentIndex(key.time);
    if (s >= 0)
    {
        const int n = int(m_Curve.size());
        auto close = [&](int k) { return std::fabs(m_Curve[std::size_t(k)].time - key.time) < 0.00001f; };
        bool near = close(s) || close(n - 1);
        if (s > 0)
            near = near || close(s - 1);
        if (s + 1 < n)
            near = near || close(s + 1);
        if (near)
            moved.time = old;
    }
    return AddKey(moved);
}

namespace AnimationCurveDetail
{
    // The slope of one segment, 0 where its keys are no more than 0.00001 apart.
    inline float GuardedSlope(float dv, float dt)
    {
        return std::fabs(dt) > 0.00001f ? dv / dt : 0.0f;
    }
}

template<class T>
void AnimationCurveTpl<T>::RecalculateSplineSlope(int index, float bias) requires (!std::is_same_v<T, Vector3f>)
{
    const int n = int(m_Curve.size());
    if (n < 2 || index < 0 || index >= n)
        return;
    using AnimationCurveDetail::GuardedSlope;
    Keyframe& key = m_Curve[std::size_t(index)];
    for (int c = 0; c < Traits::kComponents; ++c)
    {
        auto v = [&](int k) { return Traits::Components(m_Curve[std::size_t(k)].value)[c]; };
        auto time = [&](int k) { return m_Curve[std::size_t(k)].time; };
        float s;
        // The end slopes are guarded like the inner ones: keys at equal times give 0, not a
        // division by zero.
        if (index == 0)
            s = GuardedSlope(v(1) - v(0), time(1) - time(0));
        else if (index == n - 1)
            s = GuardedSlope(v(n - 1) - v(n - 2), time(n - 1) - time(n - 2));
        else
        {
            const float m1 = GuardedSlope(v(index) - v(index - 1), time(index) - time(index - 1));
            const float m2 = GuardedSlope(v(index + 1) - v(index), time(index + 1) - time(index));
            s = (1.0f + bias) * 0.5f * m1 + (1.0f - bias) * 0.5f * m2;
        }
        Traits::Components(key.inSlope)[c] = s;
        Traits::Components(key.outSlope)[c] = s;
    }
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::RecalculateLoopSlope(int index, float bias)
{
    const int n = int(m_Curve.size());
    if (n < 2 || index < 0 || index >= n)
        return;
    using AnimationCurveDetail::GuardedSlope;
    const int previous = index == 0 ? n - 2 : index - 1;
    const int next = index == n - 1 ? 1 : index + 1;
    Keyframe& key = m_Curve[std::size_t(index)];
    const Keyframe& p = m_Curve[std::size_t(previous)];
    const Keyframe& q = m_Curve[std::size_t(next)];
    for (int c = 0; c < Traits::kComponents; ++c)
    {
        const float vi = Traits::Components(key.value)[c];
        const float m1 = GuardedSlope(vi - Traits::Components(p.value)[c], key.time - p.time);
        const float m2 = GuardedSlope(Traits::Components(q.value)[c] - vi, q.time - key.time);
        const float s = (1.0f + bias) * 0.5f * m1 + (1.0f - bias) * 0.5f * m2;
        Traits::Components(key.inSlope)[c] = s;
        Traits::Components(key.outSlope)[c] = s;
    }
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::AddLoopKey(float time)
{
    if (m_Curve.size() < 2)
        return;
    Keyframe key;
    key.time = time;
    key.value = m_Curve[0].value;
    key.inSlope = m_Curve[0].outSlope;
    key.outSlope = m_Curve[0].outSlope;
    AddKey(key);
    RecalculateLoopSlope(0, 0.0f);
    RecalculateLoopSlope(int(m_Curve.size()) - 1, 0.0f);
}

template<class T>
void AnimationCurveTpl<T>::EnsureQuaternionContinuity() requires std::is_same_v<T, Quaternionf>
{
    const int n = int(m_Curve.size());
    if (n < 2)
        return;
    Quaternionf previous = m_Curve[std::size_t(n - 1)].value;
    for (int i = 0; i < n; ++i)
    {
        Quaternionf& value = m_Curve[std::size_t(i)].value;
        if (Dot(value, previous) < 0.0f)
            value = -value;
        previous = value;
    }
    for (int i = 0; i < n; ++i)
        RecalculateSplineSlope(i, 0.0f);
}

template<class T>
void AnimationCurveTpl<T>::AlignLastLoopKey() requires std::is_same_v<T, Quaternionf>
{
    const int n = int(m_Curve.size());
    if (n < 2)
        return;
    Quaternionf& last = m_Curve[std::size_t(n - 1)].value;
    if (Dot(last, m_Curve[std::size_t(n - 2)].value) < 0.0f)
        last = -last;
    RecalculateLoopSlope(n - 1, 0.0f);
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int wrapMode)
{
    m_PreInfinity = WrapModeToInternal(wrapMode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int wrapMode)
{
    m_PostInfinity = WrapModeToInternal(wrapMode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::Sort()
{
    // NaN times compare as later than every number, so the order is a strict weak one.
    std::sort(m_Curve.begin(), m_Curve.end(), [](const Keyframe& a, const Keyframe& b) {
        if (std::isnan(a.time))
            return false;
        if (std::isnan(b.time))
            return true;
        return a.time < b.time;
    });
    InvalidateCache();
}
