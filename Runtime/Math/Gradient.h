#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"

// Key records as scripts hand them over (the layout of the managed key structures).
struct GradientColorKey
{
    ColorRGBAf color;   // a is ignored
    float time;
};
struct GradientAlphaKey
{
    float alpha;
    float time;
};
static_assert(sizeof(GradientColorKey) == 20, "GradientColorKey is 20 bytes");
static_assert(sizeof(GradientAlphaKey) == 8, "GradientAlphaKey is 8 bytes");

// A gradient sampled at its key times, for fast evaluation by the particle colour modules.
// Between samples k and k + 1 a reader uses the fraction ((T - times[k]) * reciprocals[k + 1]) >> 16
// (0..256), T the 16-bit time.
struct OptimizedGradient
{
    enum { kMaxSamples = 16 };
    std::uint32_t colors[kMaxSamples];      // ColorRGBA values of the gradient at each sample
    std::uint32_t times[kMaxSamples];       // ascending, distinct, 0..65535
    std::uint32_t reciprocals[kMaxSamples]; // [k + 1] = floor(16777216 / (times[k + 1] - times[k])) + 1; [0] unused
    std::uint32_t sampleCount;              // 1..16
};
static_assert(sizeof(OptimizedGradient) == 49 * 4, "OptimizedGradient is 49 words");

// Colour gradient of up to eight colour keys and up to eight alpha keys with 16-bit times
// (0..65535 for 0..1), packed into 66 bytes. Slot i holds colour key i in its r, g, b bytes and
// alpha key i in its a byte; the two lists only share the slots. The setters keep 2..8 keys
// per list in non-decreasing time order.
class GradientNEW
{
public:
    enum { kMaxKeys = 8 };

    ColorRGBA m_Keys[kMaxKeys];
    std::uint16_t m_ColorTimes[kMaxKeys];
    std::uint16_t m_AlphaTimes[kMaxKeys];
    std::uint8_t m_NumColorKeys;
    std::uint8_t m_NumAlphaKeys;

    // Two white, opaque keys at 0 and 65535 in each list; the other slots zero.
    GradientNEW();
    ~GradientNEW() = default;

    // Uses the first min(count, 8) keys, quantised, sorted by time (keys of equal time keep their
    // order). Fewer than two keys become two keys of the first key's value at 0 and 65535.
    // Colour keys leave every alpha byte alone, alpha keys every r, g, b byte.
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    void SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys, int alphaCount);

    // Number of keys in use, limited to 2..8 whatever the stored counts say.
    int GetColorKeyCount() const;
    int GetAlphaKeyCount() const;

    // The colour at time t (0..1, clamped): linear between the enclosing keys in 1/256 steps.
    ColorRGBA Evaluate(float t) const;

    void BuildOptimizedGradient(OptimizedGradient& out) const;

    // Repairs what a read may leave: a list of fewer than two keys becomes two keys spanning
    // 0..65535 with slot 1 copied from slot 0.
    void ValidateAfterRead();

    static const char* GetTypeString() { return "GradientNEW"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

static_assert(sizeof(GradientNEW) == 66, "GradientNEW is 66 bytes");

// Quantisation of key values: trunc(max(v, 0) * 255 + 0.5), 255 above 1.
std::uint8_t QuantizeGradientValue(float v);
// Quantisation of key times: trunc(max(v, 0) * 65535 + 0.5), 65535 above 1.
std::uint16_t QuantizeGradientTime(float v);

template<class TransferFunction>
void GradientNEW::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_Keys[i], kKeyNames[i], 1);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], 1);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], 1);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", 1);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", 1);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        ValidateAfterRead();
}
