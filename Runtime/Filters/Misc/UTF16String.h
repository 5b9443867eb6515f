#pragma once

// UTF16String: a counted text of 16-bit code units (no terminating zero), the form text layout,
// GUI content and the text internal calls work on. It either owns its buffer (allocated under
// kMemUTF16String, freed with it) or borrows characters that someone else keeps alive for the
// length of a call (a managed string's); an empty string has no buffer at all.
//
// Copies are deep: a borrowed string copied becomes an owned one, so a copy may outlive the
// characters the original borrowed.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class UTF16String
{
public:
    UTF16String() : text(nullptr), length(0), owns(false) {}
    // From NUL-terminated UTF-8; an illegal sequence anywhere, or one cut off by the end, gives
    // length 0 (the buffer stays owned).
    explicit UTF16String(const char* utf8);
    // An owned copy of count code units.
    UTF16String(const std::uint16_t* units, int count);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // Points at characters owned elsewhere (freeing an owned buffer first); null or a count of 0
    // gives the empty string.
    void BorrowFrom(const std::uint16_t* units, int count);

    bool operator==(const UTF16String& other) const;
    bool operator!=(const UTF16String& other) const { return !(*this == other); }

    std::uint16_t* text;
    int length;
    bool owns;

private:
    void Release();
    void CopyFrom(const std::uint16_t* units, int count);
};
