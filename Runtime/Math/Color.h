/*
 * Holds a colour as four bytes or as four floats and passes either form through a transfer object.
 * The byte type packs into one 32-bit word, and both its comparison and its storage use that word,
 * so the shifts in GetUInt32 and in the packed constructor must stay exact inverses. The float
 * type is stored channel by channel and adds componentwise arithmetic, alpha included.
 */
#pragma once

#include <cstdint>

// Colour of four bytes r, g, b, a. As a 32-bit value r is in bits 0-7, g in 8-15, b in 16-23
// and a in 24-31 (the byte order in memory on a little-endian machine).
struct ColorRGBA
{
    std::uint8_t r, g, b, a;

    ColorRGBA() = default;
    constexpr ColorRGBA(std::uint8_t inR, std::uint8_t inG, std::uint8_t inB, std::uint8_t inA)
        : r(inR), g(inG), b(inB), a(inA) {}
    explicit constexpr ColorRGBA(std::uint32_t packed)
        : r(std::uint8_t(packed)), g(std::uint8_t(packed >> 8)), b(std::uint8_t(packed >> 16)), a(std::uint8_t(packed >> 24)) {}

    constexpr std::uint32_t GetUInt32() const
    {
        // The bytes are widened to unsigned before shifting, since an a of 128 or more moved up 24
        // places as a plain int would reach the sign bit. (255, 128, 0, 255) gives 0xFF0080FF.
        return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16) | (std::uint32_t(a) << 24);
    }
    void SetUInt32(std::uint32_t packed) { *this = ColorRGBA(packed); }

    // Relies on the members lying in r, g, b, a order; i must be 0..3, as nothing checks it.
    std::uint8_t& operator[](int i) { return (&r)[i]; }
    const std::uint8_t& operator[](int i) const { return (&r)[i]; }

    // Stored form: ColorRGBA.
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // One 32-bit word, r in the low byte.
        transfer.SetVersion(2);
        // The word is filled first so that a writing transfer has a value to store; a reading one
        // replaces it, and the bytes are updated afterwards.
        std::uint32_t rgba = GetUInt32();
        transfer.Transfer(rgba, "rgba", 1);
        if constexpr (TransferFunction::IsReading())
            SetUInt32(rgba);
    }

    friend bool operator==(const ColorRGBA& x, const ColorRGBA& y) { return x.GetUInt32() == y.GetUInt32(); }
    friend bool operator!=(const ColorRGBA& x, const ColorRGBA& y) { return !(x == y); }
};

// Colour of four floats r, g, b, a.
struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    // Stored form: ColorRGBA.
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }

    friend ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
    friend ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
    friend ColorRGBAf operator*(const ColorRGBAf& x, float s) { return ColorRGBAf(x.r * s, x.g * s, x.b * s, x.a * s); }
    friend ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
    // Exact comparison without tolerance: a NaN channel makes a colour unequal even to itself,
    // while 0 and -0 match.
    friend bool operator==(const ColorRGBAf& x, const ColorRGBAf& y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
    friend bool operator!=(const ColorRGBAf& x, const ColorRGBAf& y) { return !(x == y); }
};

static_assert(sizeof(ColorRGBA) == 4, "ColorRGBA is four bytes");
static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four floats");
