#pragma once
// String comparison, conversion and formatting shared by the whole engine. Every function
// returns a new string and leaves its inputs alone unless it says otherwise.

#include "Runtime/Utilities/EngineString.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Comparison. StrICmp folds "A" to "Z" to lower case (other bytes unchanged) and returns the
// difference of the first differing (folded) bytes, 0 when equal; the end of a text compares
// as a NUL. StrCmp is the same without folding.
int StrICmp(std::string_view a, std::string_view b);
int StrCmp(std::string_view a, std::string_view b);
// The first prefix.size() bytes of text equal prefix.
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);

// ASCII case conversion; every other byte is copied unchanged.
inline char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }
inline char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }
EngineString ToLowerCopy(std::string_view text);
EngineString ToUpperCopy(std::string_view text);
void ToLowerInPlace(EngineString& text);

// Numbers.
EngineString IntToString(int n); // "%i"
// Leading blanks, an optional sign and decimal digits, as the C library's long conversion reads
// them; values beyond 32 bits are clamped to the nearest 32-bit value.
int StringToInt(const char* text);
inline int StringToInt(const EngineString& text) { return StringToInt(text.c_str()); }
inline int StringToInt(const std::string& text) { return StringToInt(text.c_str()); }
// An optional "+" or "-", decimal digits, optionally "." and more digits; no exponent. The
// number of characters used goes to *outLength when given.
float StringToFloat(const char* text, int* outLength = nullptr);
inline float StringToFloat(const EngineString& text, int* outLength = nullptr) { return StringToFloat(text.c_str(), outLength); }

// printf-style formatting through a 10240-byte buffer; longer results are cut to 10239
// characters.
EngineString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString VFormatString(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
enum { kFormatStringBufferSize = 10240 };

EngineString ConcatCStrings(const char* a, const char* b);

// Reads count pairs of hexadecimal characters (0-9, a-f, A-F; the first of a pair gives the high
// four bits) into count bytes. A text that is too short or holds another character stops the
// conversion: the remaining bytes are zeroed and the result is false.
bool HexToBytes(std::string_view text, std::size_t count, std::uint8_t* out);
inline bool HexStringToBytes(std::string_view text, std::size_t count, std::uint8_t* out) { return HexToBytes(text, count, out); }

// The pieces of text between separator characters; empty pieces are left out.
std::vector<EngineString> SplitString(const char* text, std::size_t length, char separator);
inline std::vector<EngineString> SplitString(std::string_view text, char separator)
{
    return SplitString(text.data(), text.size(), separator);
}
