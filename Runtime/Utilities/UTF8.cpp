#include "Runtime/Utilities/UTF8.h"

namespace
{
const std::uint32_t kReplacementCharacter = 0xFFFD;

// Number of bytes of the sequence a lead byte starts; 0 for a byte that cannot lead one.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2) // continuation bytes and the overlong leads C0, C1
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    return 0; // five- and six-byte forms are not UTF-8
}

bool IsWellFormed(const unsigned char* s, int length)
{
    for (int i = 1; i < length; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF)
            return false;
    // Overlong three- and four-byte forms.
    if (length == 3 && s[0] == 0xE0 && s[1] < 0xA0)
        return false;
    if (length == 4 && s[0] == 0xF0 && s[1] < 0x90)
        return false;
    return true;
}

// The code point of the sequence at `s`, of which `available` bytes are left, and its length in
// bytes; 0 for a sequence that is malformed or cut off by the end.
int DecodeSequence(const unsigned char* s, std::size_t available, std::uint32_t& c)
{
    const int n = SequenceLength(*s);
    if (n == 0 || available < std::size_t(n) || !IsWellFormed(s, n))
        return 0;
    switch (n)
    {
    case 1: c = s[0]; break;
    case 2: c = (std::uint32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F); break;
    case 3: c = (std::uint32_t(s[0] & 0x0F) << 12) | (std::uint32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F); break;
    default:
        c = (std::uint32_t(s[0] & 0x07) << 18) | (std::uint32_t(s[1] & 0x3F) << 12) |
            (std::uint32_t(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
        break;
    }
    return n;
}

bool IsSurrogate(std::uint32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}
} // namespace

bool ConvertUTF8ToUTF16(const char* bytes, std::size_t length, std::uint16_t* out, std::size_t& outCount)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = s + length;
    std::size_t count = 0;

    while (s < end)
    {
        std::uint32_t c = 0;
        const int n = DecodeSequence(s, std::size_t(end - s), c);
        if (n == 0)
        {
            outCount = 0;
            return false;
        }
        s += n;

        if (c <= 0xFFFF)
            out[count++] = std::uint16_t(IsSurrogate(c) ? kReplacementCharacter : c);
        else if (c > 0x10FFFF)
            out[count++] = std::uint16_t(kReplacementCharacter);
        else
        {
            c -= 0x10000;
            out[count++] = std::uint16_t(0xD800 + (c >> 10));
            out[count++] = std::uint16_t(0xDC00 + (c & 0x3FF));
        }
    }

    outCount = count;
    return true;
}

bool ConvertUTF8ToUTF16(std::string_view text, dynamic_array<std::uint16_t>& out)
{
    out.resize_uninitialized(text.size());
    if (out.size() != text.size())
    {
        out.clear();
        return false; // out of memory, already reported
    }
    std::size_t count = 0;
    const bool ok = ConvertUTF8ToUTF16(text.data(), text.size(), out.data(), count);
    out.resize_uninitialized(count);
    return ok;
}

bool IsStrictUTF8(std::string_view text)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = s + text.size();
    while (s < end)
    {
        std::uint32_t c = 0;
        const int n = DecodeSequence(s, std::size_t(end - s), c);
        if (n == 0 || IsSurrogate(c) || c > 0x10FFFF)
            return false;
        s += n;
    }
    return true;
}
