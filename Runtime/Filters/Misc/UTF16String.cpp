/*
 * Manages the buffer behind a counted 16-bit text, with owns deciding whether Release frees it.
 * Constructors start from the empty state and fill it by UTF-8 conversion or through CopyFrom,
 * both of which allocate, while BorrowFrom only stores the caller's pointer. Release restores the
 * empty state and runs before a text is replaced and on destruction.
 */
#include "Runtime/Filters/Misc/UTF16String.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/UTF8.h"

UTF16String::UTF16String(const char* utf8) : text(nullptr), length(0), owns(false)
{
    const std::size_t bytes = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (bytes == 0)
        return;
    // n bytes never make more than n code units.
    text = static_cast<std::uint16_t*>(ORVEL_MALLOC(kMemUTF16String, bytes * sizeof(std::uint16_t)));
    owns = true;
    std::size_t count = 0;
    // On failure the count is forced to 0, whatever the converter left in it, so no partial text
    // shows; the destructor still frees the buffer.
    if (!ConvertUTF8ToUTF16(utf8, bytes, text, count))
        count = 0;
    length = int(count);
}

UTF16String::UTF16String(const std::uint16_t* units, int count) : text(nullptr), length(0), owns(false)
{
    CopyFrom(units, count);
}

UTF16String::UTF16String(const UTF16String& other) : text(nullptr), length(0), owns(false)
{
    CopyFrom(other.text, other.length);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this == &other)
        return *this;
    // The source may borrow from our own buffer's characters: copy before releasing.
    UTF16String copy(other);
    Release();
    text = copy.text;
    length = copy.length;
    owns = copy.owns;
    // This string now holds the buffer; clearing copy keeps its destructor from freeing it on
    // return.
    copy.text = nullptr;
    copy.length = 0;
    copy.owns = false;
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::Release()
{
    if (owns && text != nullptr)
        ORVEL_FREE(kMemUTF16String, text);
    text = nullptr;
    length = 0;
    owns = false;
}

// Overwrites the members without releasing them, so the string must be empty on entry, as it is in
// the constructors. Null or a count of 0 or less leaves it empty.
void UTF16String::CopyFrom(const std::uint16_t* units, int count)
{
    if (units == nullptr || count <= 0)
        return;
    text = static_cast<std::uint16_t*>(ORVEL_MALLOC(kMemUTF16String, std::size_t(count) * sizeof(std::uint16_t)));
    std::memcpy(text, units, std::size_t(count) * sizeof(std::uint16_t));
    length = count;
    owns = true;
}

void UTF16String::BorrowFrom(const std::uint16_t* units, int count)
{
    Release();
    if (units == nullptr || count <= 0)
        return;
    text = const_cast<std::uint16_t*>(units);
    length = count;
    owns = false;
}

bool UTF16String::operator==(const UTF16String& other) const
{
    if (length != other.length)
        return false;
    // Length 0 is settled before memcmp because text may be null there.
    return length == 0 || std::memcmp(text, other.text, std::size_t(length) * sizeof(std::uint16_t)) == 0;
}
