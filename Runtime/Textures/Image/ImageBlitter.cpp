/*
 * Copies, converts and scales rectangles of pixels whose channels are described by bit masks
 * inside a little-endian integer. BlitPixels compares the two descriptors and sizes: if nothing
 * has to change it copies rows of bytes, otherwise BuildBlitPlan picks a row routine and fills in
 * the per-channel shifts, and the routine then runs once per destination row on a BlitRowState.
 * Pairs of built-in layouts get routines with compile-time shifts, and other integer formats up to
 * 32 bits use general routines driven by the plan. The luminance weights and the layout
 * descriptors are shared tables built once under a once_flag, and both must exist before a plan is
 * built and run.
 */
#include "Runtime/Textures/Image/ImageBlitter.h"

#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{
constexpr std::uint32_t kInt = PixelFormatDescriptor::kIntegerLayout;

// ------------------------------------------------------------------------------------------------
// Plan and row state

// mask & ((p >> right) << left); shifts of 32 or more give 0.
struct ChannelShift
{
    std::uint8_t left;
    std::uint8_t right;
    std::uint32_t mask;
};

inline std::uint32_t ApplyShift(const ChannelShift& c, std::uint32_t p)
{
    // C++ leaves a shift of a 32-bit value by 32 or more undefined, so both directions are tested.
    // FilterChannel relies on this convention when it marks an absent channel with right = 32.
    const std::uint32_t v = c.right >= 32 ? 0u : p >> c.right;
    return (c.left >= 32 ? 0u : v << c.left) & c.mask;
}

// Everything a row routine needs to know about one row. The plan stays the same for a whole blit,
// while the row pointers and yFraction change from row to row.
struct BlitRowState
{
    std::uint8_t* destination;
    const std::uint8_t* source;
    // The row above `source` in index order, or `source` itself when there is none. The filtered
    // routines read it; the others ignore it.
    const std::uint8_t* nextSource;
    int count;
    // Needed by the filtered routines to clamp the right neighbour. Nearest sampling does no
    // clamping and depends on the start and step from AxisSteps staying inside the row.
    int sourceWidth;
    // The upper 16 bits are the source column and the lower 16 the fraction: 0x28000 is column 2
    // and a half.
    std::uint32_t xStart; // 16.16
    std::uint32_t xStep;  // 16.16
    std::uint32_t yFraction;
};

struct BlitPlan;
using RowRoutine = void (*)(const BlitPlan&, const BlitRowState&);

// The chosen routine with its channel shifts. Specialised and nearest-copy routines ignore the
// shifts, so those are filled in just for the general routines, and their meaning differs between
// conversion and filtering.
struct BlitPlan
{
    ChannelShift red, green, blue, alpha, luminance;
    // Destination alpha bits that are ORed into each pixel when the source has no alpha, which
    // makes the result opaque.
    std::uint32_t alphaFill;
    int flags;
    // Stays null when no routine can handle the formats; BlitPixels then returns without writing.
    RowRoutine routine;
};

enum BlitFlags
{
    kFlagScale = 1,
    kFlagConvert = 2,
    kFlagFilter = 4
};

int TopBit(std::uint32_t m)
{
    // The mask must not be zero, because __builtin_clz(0) is undefined. Callers deal with absent
    // channels first.
    return 31 - __builtin_clz(m);
}

ChannelShift MakeShift(int t, std::uint32_t mask)
{
    // A positive t moves bits up and a negative one moves them down, so at most one of left and
    // right is nonzero.
    ChannelShift c;
    c.left = std::uint8_t(std::max(t, 0));
    c.right = std::uint8_t(std::max(-t, 0));
    c.mask = mask;
    return c;
}

std::uint32_t Shifted(std::uint32_t value, const ChannelShift& c)
{
    return ApplyShift(ChannelShift{ c.left, c.right, 0xFFFFFFFFu }, value);
}

// Mask-form destination channel D from source channel S.
ChannelShift MaskChannel(std::uint32_t s, std::uint32_t d)
{
    if (s == 0 || d == 0)
        return ChannelShift{ 0, 0, 0 };
    // Aligns the top bits of both channels, so narrowing drops low bits and widening leaves the
    // new low bits zero. Example: red 0xF800 to 0x00FF gives 7 - 15 = -8, a right shift by 8, and
    // the mask 0xFF & 0xF8 = 0xF8, so full red arrives as 0xF8.
    ChannelShift c = MakeShift(TopBit(d) - TopBit(s), 0);
    c.mask = d & Shifted(s, c);
    return c;
}

// Source channel S as an 8-bit value with its top bit at bit 7.
ChannelShift EightBitChannel(std::uint32_t s)
{
    if (s == 0)
        return ChannelShift{ 0, 0, 0 };
    // For the green mask 0x07E0 the top bit is 10, so the shift is 3 to the right and the mask
    // 0xFC. The mask never exceeds 0xFF, which keeps the value a valid index into the luminance
    // weights.
    ChannelShift c = MakeShift(7 - TopBit(s), 0);
    c.mask = 0xFF & Shifted(s, c);
    return c;
}

// The filtered routine's window of channel S: v = ((p >> right) << left) & 0xFF, result
// ((w >> left) << right) & mask.
ChannelShift FilterChannel(std::uint32_t s)
{
    if (s == 0)
        return ChannelShift{ 0, 32, 0 };
    // The shift brings the channel's top bit to bit 7. For a mask of 0x000F this is a left shift
    // by 4, a window of 0x0F and a final mask of 0x0F. For 0xF000 it is a right shift by 8, where
    // the window also holds bits of the channel below; the mask removes them from the result.
    ChannelShift c = MakeShift(7 - TopBit(s), 0);
    const std::uint32_t window = 0xFFu >> c.left;
    c.mask = s & (c.right >= 32 ? 0u : window << c.right);
    return c;
}

// ------------------------------------------------------------------------------------------------
// Pixel access (little-endian integers of 1 to 4 bytes)

template<int N>
inline std::uint32_t ReadPixel(const std::uint8_t* p)
{
    if constexpr (N == 1)
        return p[0];
    else if constexpr (N == 2)
    {
        std::uint16_t v;
        // memcpy allows any address, since rows need not be aligned to the pixel size. The 3-byte
        // form reads its bytes one by one, so the last pixel of a buffer does not cause a read
        // past its end.
        std::memcpy(&v, p, 2);
        return v;
    }
    else if constexpr (N == 3)
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
    else
    {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

// Counterpart of ReadPixel. Bits of v above N bytes are dropped, and the 3-byte form leaves the
// byte after the pixel untouched, which matters for the last pixel of a row.
template<int N>
inline void WritePixel(std::uint8_t* p, std::uint32_t v)
{
    if constexpr (N == 1)
        p[0] = std::uint8_t(v);
    else if constexpr (N == 2)
    {
        const std::uint16_t w = std::uint16_t(v);
        std::memcpy(p, &w, 2);
    }
    else if constexpr (N == 3)
    {
        p[0] = std::uint8_t(v);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v >> 16);
    }
    else
        std::memcpy(p, &v, 4);
}

// Indexed by an 8-bit channel value, then by 0 for blue, 1 for green and 2 for red; column 3 is
// zero. It is filled through gLuminanceOnce and only read afterwards, so row routines use it
// without locking.
std::uint8_t gLuminanceWeights[256][4];
std::once_flag gLuminanceOnce;

void BuildLuminanceWeights()
{
    for (int i = 0; i < 256; ++i)
    {
        const float f = float(i);
        // Each product is truncated separately, so the three weights of white add up to 29 + 149 +
        // 76 = 254. The sum therefore always fits in 8 bits.
        gLuminanceWeights[i][0] = std::uint8_t(f * 0.114f);
        gLuminanceWeights[i][1] = std::uint8_t(f * 0.587f);
        gLuminanceWeights[i][2] = std::uint8_t(f * 0.299f);
        gLuminanceWeights[i][3] = 0;
    }
}

// ------------------------------------------------------------------------------------------------
// General routines

template<int S, int D, bool Scale, bool LuminanceDestination>
void GeneralRow(const BlitPlan& plan, const BlitRowState& row)
{
    const std::uint8_t* src = row.source;
    std::uint8_t* dst = row.destination;
    std::uint32_t x = row.xStart;
    for (int j = 0; j < row.count; ++j)
    {
        // When scaling, the column comes from the 16.16 position, otherwise from the counter.
        // Neither is checked here: the caller's count and steps must keep it inside the source
        // row.
        const std::uint32_t p = ReadPixel<S>(Scale ? src + std::size_t(x >> 16) * S : src + std::size_t(j) * S);
        std::uint32_t out;
        if constexpr (!LuminanceDestination)
        {
            out = plan.alphaFill | ApplyShift(plan.red, p) | ApplyShift(plan.green, p) | ApplyShift(plan.blue, p) |
                ApplyShift(plan.alpha, p);
        }
        else
        {
            // The three channels were brought to 8 bits by EightBitChannel, so each can index the
            // weight table. The grey value is then moved into the destination's luminance mask by
            // plan.luminance.
            const std::uint32_t grey = gLuminanceWeights[ApplyShift(plan.red, p)][2] +
                gLuminanceWeights[ApplyShift(plan.green, p)][1] + gLuminanceWeights[ApplyShift(plan.blue, p)][0];
            out = plan.alphaFill | ApplyShift(plan.luminance, grey) | ApplyShift(plan.alpha, p);
        }
        WritePixel<D>(dst + std::size_t(j) * D, out);
        if constexpr (Scale)
            x += row.xStep;
    }
}

template<int N>
void NearestCopyRow(const BlitPlan&, const BlitRowState& row)
{
    std::uint32_t x = row.xStart;
    for (int j = 0; j < row.count; ++j, x += row.xStep)
        std::memcpy(row.destination + std::size_t(j) * N, row.source + std::size_t(x >> 16) * N, N);
}

// Left sample index and its right neighbour (the same pixel in the last column).
inline void FilterSamples(std::uint32_t x, int sourceWidth, int& left, int& right)
{
    // The clamp keeps the left index valid, and repeating the last column as its own neighbour
    // avoids reading past the row. With a source width of 1 both indices are 0.
    left = std::min(int(x >> 16), sourceWidth - 1);
    right = left < sourceWidth - 1 ? left + 1 : left;
}

template<int N>
void GeneralFilteredRow(const BlitPlan& plan, const BlitRowState& row)
{
    // Luminance is not in the list: for luminance formats BuildBlitPlan puts the same shifts into
    // blue, so the channel is still filtered once.
    const ChannelShift* channels[4] = { &plan.red, &plan.green, &plan.blue, &plan.alpha };
    const std::uint32_t fy = row.yFraction;
    std::uint32_t x = row.xStart;
    for (int j = 0; j < row.count; ++j, x += row.xStep)
    {
        int l, r;
        FilterSamples(x, row.sourceWidth, l, r);
        const std::uint32_t fx = x & 0xFFFF;
        const std::uint32_t p00 = ReadPixel<N>(row.source + std::size_t(l) * N);
        const std::uint32_t p01 = ReadPixel<N>(row.source + std::size_t(r) * N);
        const std::uint32_t p10 = ReadPixel<N>(row.nextSource + std::size_t(l) * N);
        const std::uint32_t p11 = ReadPixel<N>(row.nextSource + std::size_t(r) * N);
        std::uint32_t out = 0;
        for (const ChannelShift* c : channels)
        {
            // An absent channel contributes nothing, so its four samples need no work.
            if (c->mask == 0)
                continue;
            auto v = [c](std::uint32_t p) { return ((c->right >= 32 ? 0u : p >> c->right) << c->left) & 0xFFu; };
            // Interpolates along x in both rows, then along y between the results. The weights add
            // up to 0x10000 and the samples are at most 0xFF, so the sums fit in 32 bits. Halfway
            // between 200 and 100, fx is 0x8000 and h0 is 150.
            const std::uint32_t h0 = (v(p00) * (0x10000 - fx) + v(p01) * fx) >> 16;
            const std::uint32_t h1 = (v(p10) * (0x10000 - fx) + v(p11) * fx) >> 16;
            const std::uint32_t w = (h0 * (0x10000 - fy) + h1 * fy) >> 16;
            out |= ((w >> c->left) << c->right) & c->mask;
        }
        WritePixel<N>(row.destination + std::size_t(j) * N, out);
    }
}

// ------------------------------------------------------------------------------------------------
// Built-in layouts and their specialised routines

struct Layout
{
    int bits;
    std::uint32_t r, g, b, a;
};

// The values index kLayouts, gLayoutDescriptors and, for the layouts before kLuminance8, the
// specialised tables. The order must match kLayouts, and a new convertible layout has to go before
// kLuminance8 with kConvertibleLayouts raised to match.
enum LayoutIndex
{
    kRGB332,
    kRGB565,
    kRGB888,
    kARGB1555,
    kARGB4444,
    kARGB8888,
    kLuminance8,
    kLayoutCount
};

constexpr Layout kLayouts[kLayoutCount] = {
    { 8, 0xE0, 0x1C, 0x03, 0 },
    { 16, 0xF800, 0x07E0, 0x001F, 0 },
    { 24, 0xFF0000, 0x00FF00, 0x0000FF, 0 },
    { 16, 0x7C00, 0x03E0, 0x001F, 0x8000 },
    { 16, 0x0F00, 0x00F0, 0x000F, 0xF000 },
    { 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000 },
    { 8, 0, 0, 0xFF, 0 }, // luminance form
};

PixelFormatDescriptor gLayoutDescriptors[kLayoutCount];
std::once_flag gLayoutsOnce;

void BuildLayouts()
{
    for (int i = 0; i < kLayoutCount; ++i)
    {
        const Layout& l = kLayouts[i];
        // A luminance layout keeps its mask in the blue field, so it needs the other constructor;
        // a mask-form descriptor would not compare equal to a luminance format.
        gLayoutDescriptors[i] = i == kLuminance8 ? MakeLuminanceDescriptor(l.bits, l.b, l.a, kInt)
                                                 : MakeMaskDescriptor(l.bits, l.r, l.g, l.b, l.a, kInt);
    }
}

// Compares whole descriptors, so a format counts as built-in when its size, flags and masks all
// agree. BuildLayouts must have run before. A result of -1 sends the caller to the general
// routines.
int FindLayout(const PixelFormatDescriptor& d)
{
    for (int i = 0; i < kLayoutCount; ++i)
        if (gLayoutDescriptors[i] == d)
            return i;
    return -1;
}

constexpr int TopBitC(std::uint32_t m)
{
    int t = -1;
    while (m != 0)
    {
        m >>= 1;
        ++t;
    }
    return t;
}

// One channel of a conversion between two built-in layouts, as compile-time constants.
struct ConstShift
{
    // ConstShift is used as a template argument, so its members have to stay public and of simple
    // types.
    int left;
    int right;
    std::uint32_t mask;
};

constexpr ConstShift ConstMaskChannel(std::uint32_t s, std::uint32_t d)
{
    if (s == 0 || d == 0)
        return { 0, 0, 0 };
    // The same top-bit alignment as MaskChannel, evaluated at compile time. Both masks are nonzero
    // here, so the shift is at most 31 and ConstApply needs no test for 32.
    const int t = TopBitC(d) - TopBitC(s);
    const int left = t > 0 ? t : 0, right = t < 0 ? -t : 0;
    return { left, right, d & ((s >> right) << left) };
}

template<ConstShift C>
inline std::uint32_t ConstApply(std::uint32_t p)
{
    return ((p >> C.right) << C.left) & C.mask;
}

// The alpha replication of the three widening pairs; 0 when the pair has none.
enum AlphaReplication
{
    kNoReplication,
    kOneBitToFour,
    kOneBitToEight,
    kFourBitsToEight
};

// Plain shifting would turn full alpha of a narrow source into a partial value, such as 0xF into
// 0xF0. For these pairs the alpha bits are repeated so that full stays full; colour channels are
// still only shifted.
constexpr AlphaReplication ReplicationOf(int s, int d)
{
    if (s == kARGB1555 && d == kARGB4444)
        return kOneBitToFour;
    if (s == kARGB1555 && d == kARGB8888)
        return kOneBitToEight;
    if (s == kARGB4444 && d == kARGB8888)
        return kFourBitsToEight;
    return kNoReplication;
}

template<int Si, int Di>
inline std::uint32_t ConvertPixel(std::uint32_t p)
{
    constexpr Layout s = kLayouts[Si], d = kLayouts[Di];
    constexpr ConstShift r = ConstMaskChannel(s.r, d.r), g = ConstMaskChannel(s.g, d.g), b = ConstMaskChannel(s.b, d.b);
    // A source without alpha gives an opaque destination. If the destination has no alpha either,
    // the fill is 0.
    constexpr std::uint32_t fill = s.a == 0 ? d.a : 0;
    std::uint32_t out = fill | ConstApply<r>(p) | ConstApply<g>(p) | ConstApply<b>(p);
    constexpr AlphaReplication replication = ReplicationOf(Si, Di);
    // Multiplying copies the alpha bits across the destination field. A 4-bit alpha of 0x8 times
    // 0x11000000 gives 0x88000000, and 0xF gives 0xFF000000; a 1-bit alpha becomes either all
    // zeros or all ones.
    if constexpr (replication == kOneBitToFour)
        out |= ((p >> 15) & 1u) * 0xF000u;
    else if constexpr (replication == kOneBitToEight)
        out |= ((p >> 15) & 1u) * 0xFF000000u;
    else if constexpr (replication == kFourBitsToEight)
        out |= ((p >> 12) & 0xFu) * 0x11000000u;
    else
    {
        constexpr ConstShift a = ConstMaskChannel(s.a, d.a);
        out |= ConstApply<a>(p);
    }
    return out;
}

// The same conversion on the two 16-bit pixels of a 32-bit word at once: shifting the word moves
// each half's channel bits only into that half's destination positions, so the duplicated masks
// keep the halves apart.
template<int Si, int Di>
inline std::uint32_t ConvertPixelPair(std::uint32_t w)
{
    constexpr Layout s = kLayouts[Si], d = kLayouts[Di];
    constexpr ConstShift r0 = ConstMaskChannel(s.r, d.r), g0 = ConstMaskChannel(s.g, d.g), b0 = ConstMaskChannel(s.b, d.b);
    constexpr ConstShift r = { r0.left, r0.right, r0.mask * 0x10001u };
    constexpr ConstShift g = { g0.left, g0.right, g0.mask * 0x10001u };
    constexpr ConstShift b = { b0.left, b0.right, b0.mask * 0x10001u };
    constexpr std::uint32_t fill = (s.a == 0 ? d.a : 0) * 0x10001u;
    std::uint32_t out = fill | ConstApply<r>(w) | ConstApply<g>(w) | ConstApply<b>(w);
    // The mask picks bit 15 of each half and leaves them at bits 0 and 16. Multiplying by 0xF000
    // fills the top four bits of each half without a carry between them. The other replications
    // have a 32-bit destination, so they cannot occur with pairs of 16-bit pixels.
    if constexpr (ReplicationOf(Si, Di) == kOneBitToFour)
        out |= ((w >> 15) & 0x00010001u) * 0xF000u;
    else
    {
        constexpr ConstShift a0 = ConstMaskChannel(s.a, d.a);
        constexpr ConstShift a = { a0.left, a0.right, a0.mask * 0x10001u };
        out |= ConstApply<a>(w);
    }
    return out;
}

template<int Si, int Di, bool Scale>
void SpecialisedRow(const BlitPlan&, const BlitRowState& row)
{
    constexpr int S = kLayouts[Si].bits / 8, D = kLayouts[Di].bits / 8;
    const std::uint8_t* src = row.source;
    std::uint8_t* dst = row.destination;
    if constexpr (Scale)
    {
        std::uint32_t x = row.xStart;
        for (int j = 0; j < row.count; ++j, x += row.xStep)
            WritePixel<D>(dst + std::size_t(j) * D, ConvertPixel<Si, Di>(ReadPixel<S>(src + std::size_t(x >> 16) * S)));
    }
    else
    {
        int j = 0;
        const int count = row.count;
        if constexpr (S == 2 && D == 2)
        {
            const std::uintptr_t sa = reinterpret_cast<std::uintptr_t>(src) & 3, da = reinterpret_cast<std::uintptr_t>(dst) & 3;
            // Pairs are used when source and destination have the same offset within a 4-byte
            // word, since one leading pixel can then align both. The count test protects that
            // leading write on an empty row.
            if (sa == da && count > 0)
            {
                if (sa == 2) // both start at an odd 16-bit position: one leading pixel
                {
                    WritePixel<2>(dst, ConvertPixel<Si, Di>(ReadPixel<2>(src)));
                    j = 1;
                }
                // Handles two pixels per step and leaves j at the first one not done. With 6
                // pixels starting at offset 2 there is one leading pixel, two pairs and one pixel
                // for the loop below, which also does the whole row when the offsets differ.
                for (; j + 2 <= count; j += 2)
                    WritePixel<4>(dst + std::size_t(j) * 2, ConvertPixelPair<Si, Di>(ReadPixel<4>(src + std::size_t(j) * 2)));
            }
        }
        for (; j < count; ++j)
            WritePixel<D>(dst + std::size_t(j) * D, ConvertPixel<Si, Di>(ReadPixel<S>(src + std::size_t(j) * S)));
    }
}

constexpr int kConvertibleLayouts = 6; // every built-in layout but Luminance8

template<std::size_t... I>
constexpr auto MakeSpecialisedTable(std::index_sequence<I...>)
{
    struct Table
    {
        // Indexed by source * kConvertibleLayouts + destination, so kRGB565 to kARGB8888 is 1 * 6
        // + 5 = 11. The entries for equal layouts exist but are not selected, because
        // BuildBlitPlan requires sl != dl.
        RowRoutine plain[kConvertibleLayouts * kConvertibleLayouts];
        RowRoutine scaled[kConvertibleLayouts * kConvertibleLayouts];
    };
    return Table{ { &SpecialisedRow<int(I / kConvertibleLayouts), int(I % kConvertibleLayouts), false>... },
        { &SpecialisedRow<int(I / kConvertibleLayouts), int(I % kConvertibleLayouts), true>... } };
}

constexpr auto kSpecialised = MakeSpecialisedTable(std::make_index_sequence<kConvertibleLayouts * kConvertibleLayouts>());

// Filtered scaling of one layout with shorter fractions, each channel interpolated in place.
struct FilterChannelSpec
{
    int shift;
    int bits;
};

// Keeps only the top FractionBits of each fraction, so results can differ slightly from
// GeneralFilteredRow. Source and destination share one layout, and the channels are listed as
// shift and width.
template<int N, int FractionBits, bool CopyTopBitFromLeft, FilterChannelSpec... Channels>
void SpecialisedFilteredRow(const BlitPlan&, const BlitRowState& row)
{
    constexpr std::uint32_t one = 1u << FractionBits;
    const std::uint32_t fy = row.yFraction >> (16 - FractionBits);
    std::uint32_t x = row.xStart;
    for (int j = 0; j < row.count; ++j, x += row.xStep)
    {
        int l, r;
        FilterSamples(x, row.sourceWidth, l, r);
        const std::uint32_t fx = (x & 0xFFFF) >> (16 - FractionBits);
        const std::uint32_t p00 = ReadPixel<N>(row.source + std::size_t(l) * N);
        const std::uint32_t p01 = ReadPixel<N>(row.source + std::size_t(r) * N);
        const std::uint32_t p10 = ReadPixel<N>(row.nextSource + std::size_t(l) * N);
        const std::uint32_t p11 = ReadPixel<N>(row.nextSource + std::size_t(r) * N);
        std::uint32_t out = 0;
        // Extracts one channel from the four samples, interpolates along x and then y, and ORs the
        // result back at its own position. With 5 fraction bits, halfway between 31 and 0 gives
        // (31 * 16) >> 5 = 15. The weights add up to `one`, so a value cannot outgrow its field.
        auto channel = [&](FilterChannelSpec c) {
            const std::uint32_t m = (1u << c.bits) - 1;
            auto v = [&](std::uint32_t p) { return (p >> c.shift) & m; };
            const std::uint32_t h0 = (v(p00) * (one - fx) + v(p01) * fx) >> FractionBits;
            const std::uint32_t h1 = (v(p10) * (one - fx) + v(p11) * fx) >> FractionBits;
            out |= (((h0 * (one - fy) + h1 * fy) >> FractionBits) & m) << c.shift;
        };
        (channel(Channels), ...);
        // The one-bit alpha is not interpolated; it comes from the left sample of the current row.
        if constexpr (CopyTopBitFromLeft)
            out |= p00 & 0x8000u;
        WritePixel<N>(row.destination + std::size_t(j) * N, out);
    }
}

// Returns null for the remaining layouts and for -1, and the caller then falls back to
// GeneralFilteredRow.
RowRoutine SpecialisedFilteredRoutine(int layout)
{
    switch (layout)
    {
    case kRGB565: return &SpecialisedFilteredRow<2, 5, false, FilterChannelSpec{ 11, 5 }, FilterChannelSpec{ 5, 6 }, FilterChannelSpec{ 0, 5 }>;
    case kARGB1555: return &SpecialisedFilteredRow<2, 5, true, FilterChannelSpec{ 10, 5 }, FilterChannelSpec{ 5, 5 }, FilterChannelSpec{ 0, 5 }>;
    case kARGB4444: return &SpecialisedFilteredRow<2, 4, false, FilterChannelSpec{ 12, 4 }, FilterChannelSpec{ 8, 4 }, FilterChannelSpec{ 4, 4 }, FilterChannelSpec{ 0, 4 }>;
    case kRGB888: return &SpecialisedFilteredRow<3, 8, false, FilterChannelSpec{ 16, 8 }, FilterChannelSpec{ 8, 8 }, FilterChannelSpec{ 0, 8 }>;
    case kARGB8888: return &SpecialisedFilteredRow<4, 8, false, FilterChannelSpec{ 24, 8 }, FilterChannelSpec{ 16, 8 }, FilterChannelSpec{ 8, 8 }, FilterChannelSpec{ 0, 8 }>;
    default: return nullptr;
    }
}

template<bool Scale, bool Luminance, int S, int D>
RowRoutine GeneralFor()
{
    return &GeneralRow<S, D, Scale, Luminance>;
}

template<bool Scale, bool Luminance>
RowRoutine GeneralRoutine(int s, int d)
{
    using Fn = RowRoutine (*)();
    static constexpr Fn table[4][4] = {
        { &GeneralFor<Scale, Luminance, 1, 1>, &GeneralFor<Scale, Luminance, 1, 2>, &GeneralFor<Scale, Luminance, 1, 3>, &GeneralFor<Scale, Luminance, 1, 4> },
        { &GeneralFor<Scale, Luminance, 2, 1>, &GeneralFor<Scale, Luminance, 2, 2>, &GeneralFor<Scale, Luminance, 2, 3>, &GeneralFor<Scale, Luminance, 2, 4> },
        { &GeneralFor<Scale, Luminance, 3, 1>, &GeneralFor<Scale, Luminance, 3, 2>, &GeneralFor<Scale, Luminance, 3, 3>, &GeneralFor<Scale, Luminance, 3, 4> },
        { &GeneralFor<Scale, Luminance, 4, 1>, &GeneralFor<Scale, Luminance, 4, 2>, &GeneralFor<Scale, Luminance, 4, 3>, &GeneralFor<Scale, Luminance, 4, 4> },
    };
    // There is no range check: s and d must be 1 to 4, which BuildBlitPlan ensures before it gets
    // here.
    return table[s - 1][d - 1]();
}

RowRoutine ByBytes(int n, RowRoutine one, RowRoutine two, RowRoutine three, RowRoutine four)
{
    switch (n)
    {
    case 1: return one;
    case 2: return two;
    case 3: return three;
    case 4: return four;
    default: return nullptr;
    }
}

void BuildBlitPlan(BlitPlan& plan, const PixelFormatDescriptor& dst, const PixelFormatDescriptor& src, int flags)
{
    std::call_once(gLayoutsOnce, &BuildLayouts);
    // Clears all shifts and the routine. A channel not set below then has mask 0 and adds nothing,
    // and an early return leaves a null routine.
    plan = BlitPlan();
    plan.flags = flags;
    const int s = src.BytesPerPixel(), d = dst.BytesPerPixel();
    if (src.BitsPerPixel() > 32 || dst.BitsPerPixel() > 32 || s < 1 || d < 1)
        return;
    const int sl = FindLayout(src), dl = FindLayout(dst);

    // Scaling without conversion moves whole pixels, so only the pixel size matters and the
    // channel masks are not needed.
    if (flags == kFlagScale)
    {
        plan.routine = ByBytes(s, &NearestCopyRow<1>, &NearestCopyRow<2>, &NearestCopyRow<3>, &NearestCopyRow<4>);
        return;
    }
    if (flags == (kFlagScale | kFlagFilter))
    {
        // A specialised routine has its channels built in, so the plan's shifts can stay empty.
        if ((plan.routine = SpecialisedFilteredRoutine(sl)) != nullptr)
            return;
        if (src.IsLuminance())
        {
            plan.luminance = FilterChannel(src.blueMask);
            plan.blue = plan.luminance;
        }
        else
        {
            plan.red = FilterChannel(src.redMask);
            plan.green = FilterChannel(src.greenMask);
            plan.blue = FilterChannel(src.blueMask);
        }
        plan.alpha = FilterChannel(src.alphaMask);
        plan.routine = ByBytes(s, &GeneralFilteredRow<1>, &GeneralFilteredRow<2>, &GeneralFilteredRow<3>, &GeneralFilteredRow<4>);
        return;
    }

    // Conversion, plain or with nearest sampling.
    const bool scale = (flags & kFlagScale) != 0;
    // Luminance8 is excluded because it has no entries in the specialised tables; it takes the
    // general path below.
    if (sl >= 0 && dl >= 0 && sl != dl && sl != kLuminance8 && dl != kLuminance8)
    {
        const int index = sl * kConvertibleLayouts + dl;
        plan.routine = scale ? kSpecialised.scaled[index] : kSpecialised.plain[index];
        return;
    }
    // A luminance source feeds its single mask to red, green and blue, so it becomes grey in a
    // colour destination. If that mask is 0, as for Alpha8, the colour channels come out as 0 and
    // only alpha is carried over.
    const std::uint32_t sr = src.IsLuminance() ? src.blueMask : src.redMask;
    const std::uint32_t sg = src.IsLuminance() ? src.blueMask : src.greenMask;
    const std::uint32_t sb = src.blueMask;
    plan.alpha = MaskChannel(src.alphaMask, dst.alphaMask);
    plan.alphaFill = src.alphaMask == 0 ? dst.alphaMask : 0;
    if (dst.IsLuminance())
    {
        plan.red = EightBitChannel(sr);
        plan.green = EightBitChannel(sg);
        plan.blue = EightBitChannel(sb);
        const std::uint32_t l = dst.blueMask;
        // A destination that stores only alpha has no luminance mask. TopBit must not see the
        // zero, and the cleared shift writes no grey bits.
        if (l != 0)
        {
            plan.luminance = MakeShift(TopBit(l) - 7, 0);
            plan.luminance.mask = l & Shifted(0xFF, plan.luminance);
        }
        plan.routine = scale ? GeneralRoutine<true, true>(s, d) : GeneralRoutine<false, true>(s, d);
    }
    else
    {
        plan.red = MaskChannel(sr, dst.redMask);
        plan.green = MaskChannel(sg, dst.greenMask);
        plan.blue = MaskChannel(sb, dst.blueMask);
        plan.routine = scale ? GeneralRoutine<true, false>(s, d) : GeneralRoutine<false, false>(s, d);
    }
}

// Step and start of one scaled axis (16.16).
void AxisSteps(int sourceSize, int destinationSize, bool filter, std::uint32_t& start, std::uint32_t& step)
{
    // Uses 64 bits, because the shifted size of a large image would not fit a signed 32-bit value.
    const std::int64_t s = std::int64_t(sourceSize) << 16;
    std::int64_t st, first;
    if (filter)
    {
        if (destinationSize < sourceSize)
        {
            // Shrinking samples at the centre of each destination pixel. From 4 to 2 the step is
            // 0x20000 and the start 0x8000, so the positions 0.5 and 2.5 blend columns 0 with 1
            // and 2 with 3. The step is above 0x10000 here, so the start cannot be negative.
            st = s / destinationSize;
            first = (st >> 1) - 0x8000;
        }
        else
        {
            // Enlarging maps the first and last pixels onto each other: from 2 to 3 the step is
            // 0x8000 and the positions are 0, 0.5 and 1. Equal sizes give a step of exactly 1,
            // which leaves that axis unchanged. The inner test avoids dividing by zero when both
            // sizes are 1.
            st = (s - 0x10000) / (destinationSize > 1 ? destinationSize - 1 : 1);
            first = 0;
        }
    }
    else
    {
        // Nearest sampling starts half a step in: from 4 to 2 it takes columns 1 and 3, from 2 to
        // 4 columns 0, 0, 1 and 1. The step is rounded down, so the last position stays below the
        // source size.
        st = s / destinationSize;
        first = st >> 1;
    }
    start = std::uint32_t(first);
    step = std::uint32_t(st);
}
} // namespace

PixelFormatDescriptor MakeMaskDescriptor(int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
    std::uint32_t blueMask, std::uint32_t alphaMask, std::uint32_t flags)
{
    return PixelFormatDescriptor{ std::uint32_t(bitsPerPixel) | flags | PixelFormatDescriptor::kMaskForm, redMask,
        greenMask, blueMask, alphaMask };
}

// The luminance mask is stored in the blue field with red and green at 0. Code that handles
// luminance therefore reads blueMask.
PixelFormatDescriptor MakeLuminanceDescriptor(int bitsPerPixel, std::uint32_t luminanceMask, std::uint32_t alphaMask,
    std::uint32_t flags)
{
    return PixelFormatDescriptor{ std::uint32_t(bitsPerPixel) | flags | PixelFormatDescriptor::kLuminanceForm, 0, 0,
        luminanceMask, alphaMask };
}

PixelFormatDescriptor GetPixelFormatDescriptor(int format)
{
    // Masks refer to the pixel read as a little-endian integer, so the first byte in memory is the
    // lowest. RGBA32 has red in 0x000000FF for that reason, and ARGB32 has alpha there. An
    // unlisted format gets an all-zero descriptor.
    switch (format)
    {
    case kTexFormatAlpha8: return MakeLuminanceDescriptor(8, 0, 0xFF, kInt);
    case kTexFormatARGB4444: return MakeMaskDescriptor(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kInt);
    case kTexFormatRGB24:
    case kTexFormatBGR24: return MakeMaskDescriptor(24, 0x0000FF, 0x00FF00, 0xFF0000, 0, kInt);
    case kTexFormatRGBA32: return MakeMaskDescriptor(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, kInt);
    case kTexFormatARGB32: return MakeMaskDescriptor(32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, kInt);
    case kTexFormatARGBFloat: return MakeMaskDescriptor(128, 2, 4, 8, 1, PixelFormatDescriptor::kFloatLayout);
    case kTexFormatRGB565: return MakeMaskDescriptor(16, 0xF800, 0x07E0, 0x001F, 0, kInt);
    case kTexFormatRGBA4444: return MakeMaskDescriptor(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kInt);
    case kTexFormatBGRA32: return MakeMaskDescriptor(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, kInt);
    default: return PixelFormatDescriptor{ 0, 0, 0, 0, 0 };
    }
}

// Builds the table on the first call and returns a reference to the shared array. call_once makes
// concurrent first calls wait until it is complete.
const std::uint8_t (&GetLuminanceWeightTable())[256][4]
{
    std::call_once(gLuminanceOnce, &BuildLuminanceWeights);
    return gLuminanceWeights;
}

void BlitPixels(const BlitSurface& dst, const BlitSurface& src, int mode)
{
    // Called for its side effect: GeneralRow reads the weight table directly and does not build
    // it.
    GetLuminanceWeightTable();
    if (dst.width <= 0 || dst.height <= 0 || dst.pixels == nullptr || src.width <= 0 || src.height <= 0 ||
        src.pixels == nullptr)
        return;

    const bool convert = dst.descriptor != src.descriptor;
    const bool resize = dst.width != src.width || dst.height != src.height;
    int flags = convert ? kFlagConvert : 0;
    // The mode matters only when the sizes differ. With any other mode the blit is unscaled and
    // covers the area common to both rectangles, starting at row 0 and column 0.
    if (resize)
        flags |= mode == kBlitNearest ? kFlagScale : mode == kBlitFiltered ? (kFlagScale | kFlagFilter) : 0;

    // Equal descriptors without scaling need no channel work, so this path also serves float
    // formats. memcpy requires that the rows do not overlap.
    if (flags == 0)
    {
        const std::size_t bytes = std::size_t(src.descriptor.BytesPerPixel()) * std::size_t(std::min(dst.width, src.width));
        const int rows = std::min(dst.height, src.height);
        for (int y = 0; y < rows; ++y)
            std::memcpy(dst.pixels + std::ptrdiff_t(y) * dst.rowBytes, src.pixels + std::ptrdiff_t(y) * src.rowBytes, bytes);
        return;
    }
    if (!dst.descriptor.IsInteger() || !src.descriptor.IsInteger())
    {
        ErrorString("Float blitting is not supported in the standalone player");
        return;
    }
    // There is no routine that converts and filters at once, so a scaled conversion falls back to
    // nearest sampling. This must come before the plan and the axis steps, because both depend on
    // the filter flag.
    if (convert)
        flags &= ~kFlagFilter;

    BlitPlan plan;
    BuildBlitPlan(plan, dst.descriptor, src.descriptor, flags);
    if (plan.routine == nullptr)
        return;

    BlitRowState row = {};
    row.sourceWidth = src.width;
    if ((flags & kFlagScale) == 0)
    {
        row.count = std::min(dst.width, src.width);
        const int rows = std::min(dst.height, src.height);
        for (int y = 0; y < rows; ++y)
        {
            row.destination = dst.pixels + std::ptrdiff_t(y) * dst.rowBytes;
            row.source = src.pixels + std::ptrdiff_t(y) * src.rowBytes;
            row.nextSource = row.source;
            plan.routine(plan, row);
        }
        return;
    }

    const bool filter = (flags & kFlagFilter) != 0;
    std::uint32_t yStart, yStep;
    AxisSteps(src.width, dst.width, filter, row.xStart, row.xStep);
    AxisSteps(src.height, dst.height, filter, yStart, yStep);
    row.count = dst.width;
    std::uint32_t y = yStart;
    for (int i = 0; i < dst.height; ++i, y += yStep)
    {
        // The clamp keeps the row index inside the source, and the last row serves as its own
        // neighbour, just as FilterSamples does for columns.
        const int sy = std::min(int(y >> 16), src.height - 1);
        row.source = src.pixels + std::ptrdiff_t(sy) * src.rowBytes;
        row.nextSource = sy + 1 < src.height ? row.source + src.rowBytes : row.source;
        row.yFraction = y & 0xFFFF;
        row.destination = dst.pixels + std::ptrdiff_t(i) * dst.rowBytes;
        plan.routine(plan, row);
    }
}
