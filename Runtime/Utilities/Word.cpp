/*
 * Compares, case-folds, converts, formats and splits text, with case rules that touch ASCII
 * letters only. No function keeps state between calls, so they can be used in any order. Both
 * comparisons run through one template, all formatting goes through one stack buffer, and the two
 * case copies each change their own fresh string in place. Input that can't be converted gives a
 * fallback value such as zero, an empty string or false, and nothing is logged.
 */
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Walks to the longer length and reads the shorter text as zeros, so "ab" against "abc" gives 0 -
// 99 = -99, while extra trailing NULs make no difference. Bytes are compared unsigned, which puts
// UTF-8 lead and continuation bytes above ASCII.
template<bool Fold>
int CompareBytes(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() > b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        if constexpr (Fold)
        {
            ca = static_cast<unsigned char>(ToLower(char(ca)));
            cb = static_cast<unsigned char>(ToLower(char(cb)));
        }
        if (ca != cb)
            return int(ca) - int(cb);
    }
    return 0;
}

// Returns -1 for a non-digit, because 0 is itself a valid digit value.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

int StrICmp(std::string_view a, std::string_view b)
{
    return CompareBytes<true>(a, b);
}

int StrCmp(std::string_view a, std::string_view b)
{
    return CompareBytes<false>(a, b);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: with a suffix longer than the text, the subtraction would
    // wrap round to a huge offset.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

EngineString ToLowerCopy(std::string_view text)
{
    EngineString result(text);
    ToLowerInPlace(result);
    return result;
}

EngineString ToUpperCopy(std::string_view text)
{
    EngineString result(text);
    result.ModifyInPlace([](char* chars, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            chars[i] = ToUpper(chars[i]);
    });
    return result;
}

void ToLowerInPlace(EngineString& text)
{
    text.ModifyInPlace([](char* chars, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            chars[i] = ToLower(chars[i]);
    });
}

EngineString IntToString(int n)
{
    return FormatString("%i", n);
}

int StringToInt(const char* text)
{
    if (text == nullptr)
        return 0;
    // Where long has 64 bits the clamps below do the limiting; where it has 32, strtol has already
    // saturated.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// Adds up in double and rounds to float once, at the end. "-2.5x" goes from 2 to 2 + 5 * 0.1 =
// 2.5, then to -2.5, with length 4. Blanks are not skipped, so " 5" gives 0 with length 0.
float StringToFloat(const char* text, int* outLength)
{
    if (text == nullptr)
    {
        if (outLength)
            *outLength = 0;
        return 0.0f;
    }
    const char* p = text;
    double sign = 1.0;
    if (*p == '+' || *p == '-')
    {
        if (*p == '-')
            sign = -1.0;
        ++p;
    }
    double value = 0.0;
    while (*p >= '0' && *p <= '9')
        value = value * 10.0 + double(*p++ - '0');
    if (*p == '.')
    {
        ++p;
        double weight = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += double(*p++ - '0') * weight;
            weight *= 0.1;
        }
    }
    if (outLength)
        *outLength = int(p - text);
    return float(sign * value);
}

EngineString VFormatString(const char* format, va_list args)
{
    char buffer[kFormatStringBufferSize];
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        return EngineString();
    // vsnprintf returns the length the whole result would have had, so a cut result is limited to
    // what the buffer really holds.
    const std::size_t length = std::size_t(written) < sizeof(buffer) ? std::size_t(written) : sizeof(buffer) - 1;
    return EngineString(buffer, length);
}

EngineString FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineString result = VFormatString(format, args);
    va_end(args);
    return result;
}

EngineString ConcatCStrings(const char* a, const char* b)
{
    // A null argument counts as empty text.
    const std::size_t la = a ? std::strlen(a) : 0;
    const std::size_t lb = b ? std::strlen(b) : 0;
    EngineString result;
    result.reserve(la + lb);
    result.append(a, la);
    result.append(b, lb);
    return result;
}

bool HexToBytes(std::string_view text, std::size_t count, std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const int high = 2 * i < text.size() ? HexDigitValue(text[2 * i]) : -1;
        const int low = 2 * i + 1 < text.size() ? HexDigitValue(text[2 * i + 1]) : -1;
        if (high < 0 || low < 0)
        {
            // Bytes before i keep their converted values; the failing one is zeroed with the rest.
            std::memset(out + i, 0, count - i);
            return false;
        }
        out[i] = std::uint8_t((high << 4) | low);
    }
    return true;
}

std::vector<EngineString> SplitString(const char* text, std::size_t length, char separator)
{
    std::vector<EngineString> pieces;
    std::size_t start = 0;
    // Runs one step past the last character so that the final piece is closed too; testing i ==
    // length first keeps text[length] from being read. "a,,b" gives "a" at 1, nothing at 2, where
    // start is also 2, and "b" at 4.
    for (std::size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}
