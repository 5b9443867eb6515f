/*
 * Quantises colour and alpha keys to integers, keeps both lists sorted by time and evaluates them
 * with fixed-point interpolation. The setters establish the order that SegmentFraction needs for
 * its search, and ValidateAfterRead restores the minimum of two keys after a read.
 * BuildOptimizedGradient merges the times of both lists and calls Evaluate at each distinct one,
 * so the baked samples agree with direct evaluation there.
 */
#include "Runtime/Math/Gradient.h"

#include <algorithm>
#include <utility>

namespace
{
inline int ClampKeyCount(int count)
{
    return std::min(std::max(count, 2), int(GradientNEW::kMaxKeys));
}

// Sorts by time with adjacent exchanges; keys of equal time are never exchanged.
template<class Exchange>
void SortKeysByTime(std::uint16_t* times, int count, Exchange exchange)
{
    // A single index walks forward and steps back after an exchange, so a key sinks until its
    // predecessor is not later. The strict comparison is what keeps equal times in their order.
    int i = 0;
    while (i < count - 1)
    {
        if (times[i] > times[i + 1])
        {
            std::swap(times[i], times[i + 1]);
            exchange(i, i + 1);
            if (i > 0)
                --i;
        }
        else
        {
            ++i;
        }
    }
}

// Linear step between the two keys enclosing T, in 1/256 units.
inline int SegmentFraction(std::uint32_t time, const std::uint16_t* times, int count, int& key)
{
    // Times outside the keys are pulled to the first or last key, so the end colours extend
    // outwards and time - start below cannot wrap.
    time = std::max<std::uint32_t>(time, times[0]);
    time = std::min<std::uint32_t>(time, times[count - 1]);
    key = count - 1;
    for (int i = 1; i < count; ++i)
    {
        // The first key at or after the time ends the segment. With times 0, 100, 100, 200, time
        // 100 selects key 1 and time 101 selects key 3.
        if (time <= times[i])
        {
            key = i;
            break;
        }
    }
    const std::uint32_t start = times[key - 1];
    // Keys of equal time would give a zero span; 1 avoids the division by zero.
    const std::uint32_t span = times[key] > start ? times[key] - start : 1u;
    // The largest product, 65535 * 65536, still fits in 32 unsigned bits. Time 32768 between 0 and
    // 65535 gives f = 32768 and a result of 128; the end of a segment gives 256, not 255.
    const std::uint32_t f = ((time - start) * 65536u) / span;
    return int(f >> 8);
}

// At f8 = 256 the result is exactly c1. At 128, 0 to 255 and 255 to 0 both give 127, the latter
// because -127.5 is floored to -128.
inline std::uint8_t Interpolate(std::uint8_t c0, std::uint8_t c1, int f8)
{
    // Floor division by 256: the arithmetic shift rounds towards minus infinity.
    return std::uint8_t(int(c0) + ((int(c1) - int(c0)) * f8 >> 8));
}
} // namespace

// The bounds are applied before the conversion to int, so huge or infinite input never reaches it.
// NaN fails both comparisons and becomes 0.
std::uint8_t QuantizeGradientValue(float v)
{
    float w = v > 0.0f ? v * 255.0f : 0.0f;
    if (v > 1.0f)
        w = 255.0f;
    return std::uint8_t(int(w + 0.5f));
}

std::uint16_t QuantizeGradientTime(float v)
{
    float w = v > 0.0f ? v * 65535.0f : 0.0f;
    if (v > 1.0f)
        w = 65535.0f;
    return std::uint16_t(int(w + 0.5f));
}

GradientNEW::GradientNEW()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = i < 2 ? ColorRGBA(255, 255, 255, 255) : ColorRGBA(0, 0, 0, 0);
        m_ColorTimes[i] = i == 1 ? 65535 : 0;
        m_AlphaTimes[i] = i == 1 ? 65535 : 0;
    }
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void GradientNEW::SetColorKeys(const GradientColorKey* keys, int count)
{
    const int used = std::min(std::max(count, 0), int(kMaxKeys));
    m_NumColorKeys = std::uint8_t(used);
    for (int i = 0; i < used; ++i)
    {
        m_Keys[i].r = QuantizeGradientValue(keys[i].color.r);
        m_Keys[i].g = QuantizeGradientValue(keys[i].color.g);
        m_Keys[i].b = QuantizeGradientValue(keys[i].color.b);
        m_ColorTimes[i] = QuantizeGradientTime(keys[i].time);
    }
    // The exchange moves r, g and b but not a, because the alpha byte in the same slot belongs to
    // a key of the other list with its own time.
    SortKeysByTime(m_ColorTimes, used, [this](int a, int b) {
        std::swap(m_Keys[a].r, m_Keys[b].r);
        std::swap(m_Keys[a].g, m_Keys[b].g);
        std::swap(m_Keys[a].b, m_Keys[b].b);
    });
    // With count 0 no slot has been written, so the gradient takes the colour that slot 0 already
    // held.
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
}

void GradientNEW::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    const int used = std::min(std::max(count, 0), int(kMaxKeys));
    m_NumAlphaKeys = std::uint8_t(used);
    for (int i = 0; i < used; ++i)
    {
        m_Keys[i].a = QuantizeGradientValue(keys[i].alpha);
        m_AlphaTimes[i] = QuantizeGradientTime(keys[i].time);
    }
    SortKeysByTime(m_AlphaTimes, used, [this](int a, int b) { std::swap(m_Keys[a].a, m_Keys[b].a); });
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}

void GradientNEW::SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys, int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

int GradientNEW::GetColorKeyCount() const
{
    return ClampKeyCount(m_NumColorKeys);
}

int GradientNEW::GetAlphaKeyCount() const
{
    return ClampKeyCount(m_NumAlphaKeys);
}

ColorRGBA GradientNEW::Evaluate(float t) const
{
    ColorRGBA result(255, 255, 255, 255);
    const std::uint32_t time = QuantizeGradientTime(t);

    // Lists of fewer than two keys (possible only in data that was never validated) are skipped;
    // more than eight are limited to eight.
    if (m_NumColorKeys >= 2)
    {
        const int count = std::min(int(m_NumColorKeys), int(kMaxKeys));
        int key;
        const int f8 = SegmentFraction(time, m_ColorTimes, count, key);
        const ColorRGBA& c0 = m_Keys[key - 1];
        const ColorRGBA& c1 = m_Keys[key];
        // The loop also fills alpha, using the colour times; the alpha list below replaces that
        // value with one from its own times.
        for (int channel = 0; channel < 4; ++channel)
            result[channel] = Interpolate(c0[channel], c1[channel], f8);
    }
    if (m_NumAlphaKeys >= 2)
    {
        const int count = std::min(int(m_NumAlphaKeys), int(kMaxKeys));
        int key;
        const int f8 = SegmentFraction(time, m_AlphaTimes, count, key);
        result.a = Interpolate(m_Keys[key - 1].a, m_Keys[key].a, f8);
    }
    return result;
}

void GradientNEW::BuildOptimizedGradient(OptimizedGradient& out) const
{
    // The limited counts bound the merged list to 8 + 8 = 16 entries, the capacity of the output
    // arrays.
    const int colorCount = GetColorKeyCount();
    const int alphaCount = GetAlphaKeyCount();

    std::uint32_t* times = out.times;
    int n = 0;
    for (int i = 0; i < colorCount; ++i)
        times[n++] = m_ColorTimes[i];
    for (int i = 0; i < alphaCount; ++i)
        times[n++] = m_AlphaTimes[i];

    // Duplicates are replaced by the current last entry, which is then compared again.
    for (int j = 0; j < n; ++j)
    {
        for (int k = j + 1; k < n;)
        {
            if (times[k] == times[j])
                times[k] = times[--n];
            else
                ++k;
        }
    }

    int i = 0;
    while (i < n - 1)
    {
        if (times[i] > times[i + 1])
        {
            std::swap(times[i], times[i + 1]);
            if (i > 0)
                --i;
        }
        else
        {
            ++i;
        }
    }

    // Dividing by 65535 and quantising again inside Evaluate returns the same integer time, so the
    // sample is taken exactly at the key.
    for (int k = 0; k < n; ++k)
        out.colors[k] = Evaluate(float(times[k] / 65535.0)).GetUInt32();
    out.sampleCount = std::uint32_t(n);
    for (int k = 0; k + 1 < n; ++k)
    {
        // The added 1 makes up for the floored division. For span 65535 the entry is 257, and
        // 65535 * 257 >> 16 reaches 256 at the segment's end; with 256 it would stop at 255.
        const std::uint32_t span = times[k + 1] - times[k];
        out.reciprocals[k + 1] = 16777216u / (span != 0 ? span : 1u) + 1u;
    }
}

// Raises short lists only. A count above eight stays as read and is limited where it is used.
void GradientNEW::ValidateAfterRead()
{
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}
