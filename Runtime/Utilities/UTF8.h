#pragma once
// UTF-8 to UTF-16 conversion (lenient): code points that UTF-16 cannot carry (surrogates written
// in UTF-8, values above U+10FFFF) become U+FFFD, code points above U+FFFF become surrogate
// pairs. A malformed byte sequence (a bad lead or continuation byte, an overlong form) or one
// cut off by the end of the input fails the whole conversion with a count of 0: no byte of the
// input is passed over.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// out must hold `length` units, which is enough for any input. outCount receives the number
// of units written (0 on failure).
bool ConvertUTF8ToUTF16(const char* bytes, std::size_t length, std::uint16_t* out, std::size_t& outCount);

// The same for a whole string into an array sized to the byte length first, then to the count
// (its storage stays under the array's own label). No terminator is added.
bool ConvertUTF8ToUTF16(std::string_view text, dynamic_array<std::uint16_t>& out);

// Strict UTF-8: every sequence whole and well formed, as the conversion requires, and no
// surrogate or code point above U+10FFFF either, which the conversion would replace.
bool IsStrictUTF8(std::string_view text);
