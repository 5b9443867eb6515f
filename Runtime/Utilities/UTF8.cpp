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
} // namespace

bool ConvertUTF8ToUTF16(const char* bytes, std::size_t length, std::uint16_t* out, std::size_t& outCount)
{
    std::size_t bytesRead = 0;
    return ConvertUTF8ToUTF16(bytes, length, out, outCount, bytesRead);
}

bool ConvertUTF8ToUTF16(const char* bytes, std::size_t length, std::uint16_t* out, std::size_t& outCount,
    std::size_t& bytesRead)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
    bytesRead = 0;
    const unsigned char* end = s + length;
    std::size_t count = 0;

    while (s < end)
    {
        const int n = SequenceLength(*s);
        if (n == 0)
        {
            outCount = 0;
            return false;
        }
        if (std::size_t(end - s) < std::size_t(n))
            break; // cut off by the end of the input
        if (!IsWellFormed(s, n))
        {
            outCount = 0;
            return false;
        }

        std::uint32_t c;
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
        s += n;

        if (c <= 0xFFFF)
            out[count++] = std::uint16_t((c >= 0xD800 && c <= 0xDFFF) ? kReplacementCharacter : c);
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
    bytesRead = std::size_t(s - reinterpret_cast<const unsigned char*>(bytes));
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
