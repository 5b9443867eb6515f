/*
 * Implements the counting of body references, the unsharing before a write, and the edits built on
 * them. An edit typically asks PrepareWrite for a private body with enough room, then writes the
 * characters, the NUL and the size itself; replace fills a second string and swaps it in, and
 * insert and erase go through replace. When PrepareWrite returns null, the editing methods return
 * without reporting it. A null m_Rep stands for an empty string, and constructors that call assign
 * set it first because assign inspects the old body.
 */
#include "Runtime/Utilities/EngineString.h"

#include "Runtime/Threads/AtomicOps.h"

#include <algorithm>
#include <cstring>
#include <ostream>

EngineString::Rep* EngineString::AllocateRep(size_type capacity, MemLabelId label)
{
    // The extra byte holds the NUL, so capacity counts characters only. PrepareWrite limits
    // capacity to max_size(), which keeps this sum from overflowing.
    void* block = LabeledMalloc(sizeof(Rep) + capacity + 1, 16, label, 0, __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    Rep* rep = static_cast<Rep*>(block);
    rep->refCount = 1;
    rep->shareable = 1;
    rep->label = label;
    rep->size = 0;
    rep->capacity = capacity;
    rep->Chars()[0] = '\0';
    return rep;
}

// The holder whose decrement reaches 0 frees the body. The label is read from the body because
// strings with different labels can share it, and set_memory_label can change a string's label
// later.
void EngineString::ReleaseRep(Rep* rep)
{
    if (rep != nullptr && AtomicDecrement(&rep->refCount) == 0)
        LabeledFree(rep, rep->label);
}

// A private body that is large enough comes back with its size and NUL untouched, while a new one
// gets size keep; callers that change the length must set both after writing. A new body
// invalidates pointers into the old one.
char* EngineString::PrepareWrite(size_type count, size_type keep)
{
    keep = std::min(keep, size());
    if (m_Rep != nullptr && AtomicLoad(&m_Rep->refCount) == 1 && count <= m_Rep->capacity)
        return m_Rep->Chars();
    if (count > max_size())
        return nullptr;

    // Grow geometrically so that appending one character at a time stays linear.
    size_type newCapacity = count;
    // Capacity 10 with count 11 gives 20, and with count 50 gives 50. Unsharing within the
    // capacity takes exactly count.
    if (m_Rep != nullptr && count > m_Rep->capacity)
        newCapacity = std::max(count, std::min(max_size(), m_Rep->capacity * 2));
    Rep* rep = AllocateRep(newCapacity, m_Label);
    if (rep == nullptr)
        return nullptr;
    if (keep != 0)
        std::memcpy(rep->Chars(), m_Rep->Chars(), keep);
    rep->Chars()[keep] = '\0';
    rep->size = keep;
    ReleaseRep(m_Rep);
    m_Rep = rep;
    return rep->Chars();
}

EngineString::EngineString(const char* text) : m_Rep(nullptr), m_Label(kMemString)
{
    assign(text);
}

EngineString::EngineString(const char* text, size_type length) : m_Rep(nullptr), m_Label(kMemString)
{
    assign(text, length);
}

EngineString::EngineString(const char* text, size_type length, MemLabelId label) : m_Rep(nullptr), m_Label(label)
{
    assign(text, length);
}

EngineString::EngineString(const char* first, const char* last) : m_Rep(nullptr), m_Label(kMemString)
{
    assign(first, size_type(last - first));
}

EngineString::EngineString(std::string_view text) : m_Rep(nullptr), m_Label(kMemString)
{
    assign(text.data(), text.size());
}

EngineString::EngineString(MemLabelId label, std::string_view text) : m_Rep(nullptr), m_Label(label)
{
    assign(text.data(), text.size());
}

EngineString::EngineString(const std::string& text) : m_Rep(nullptr), m_Label(kMemString)
{
    assign(text.data(), text.size());
}

EngineString::EngineString(size_type count, char c) : m_Rep(nullptr), m_Label(kMemString)
{
    assign(count, c);
}

EngineString::EngineString(size_type count, char c, MemLabelId label) : m_Rep(nullptr), m_Label(label)
{
    assign(count, c);
}

EngineString::EngineString(const EngineString& other) : m_Rep(nullptr), m_Label(other.m_Label)
{
    *this = other;
}

EngineString::EngineString(EngineString&& other) noexcept : m_Rep(other.m_Rep), m_Label(other.m_Label)
{
    other.m_Rep = nullptr;
}

EngineString::~EngineString()
{
    ReleaseRep(m_Rep);
}

EngineString& EngineString::operator=(const EngineString& other)
{
    if (this == &other || m_Rep == other.m_Rep)
        return *this;
    if (other.m_Rep == nullptr)
    {
        clear();
        return *this;
    }
    // A writable pointer into that body may still be in use, so its characters are copied instead
    // of shared.
    if (AtomicLoad(&other.m_Rep->shareable) == 0)
        return assign(other.data(), other.size());
    // m_Label stays as it was: the shared body keeps its own label, and the next body this string
    // allocates uses m_Label.
    AtomicIncrement(&other.m_Rep->refCount);
    ReleaseRep(m_Rep);
    m_Rep = other.m_Rep;
    return *this;
}

EngineString& EngineString::operator=(EngineString&& other) noexcept
{
    if (this != &other)
    {
        ReleaseRep(m_Rep);
        m_Rep = other.m_Rep;
        // Unlike copy assignment, a move takes over the label too.
        m_Label = other.m_Label;
        other.m_Rep = nullptr;
    }
    return *this;
}

EngineString& EngineString::assign(const char* text)
{
    return assign(text, text ? std::strlen(text) : 0);
}

EngineString& EngineString::assign(const char* text, size_type length)
{
    if (length == 0)
    {
        clear();
        return *this;
    }
    // The text may lie inside our own body: build the new body before the old one goes.
    if (m_Rep != nullptr && text >= m_Rep->Chars() && text < m_Rep->Chars() + m_Rep->capacity + 1)
    {
        // Assigning "abcdef" from its own offset 2 with length 3 gives "cde"; done in place,
        // memcpy would get overlapping ranges.
        EngineString copy(text, length, m_Label);
        swap(copy);
        return *this;
    }
    char* chars = PrepareWrite(length, 0);
    if (chars == nullptr)
        return *this;
    std::memcpy(chars, text, length);
    chars[length] = '\0';
    m_Rep->size = length;
    return *this;
}

EngineString& EngineString::assign(size_type count, char c)
{
    if (count == 0)
    {
        clear();
        return *this;
    }
    char* chars = PrepareWrite(count, 0);
    if (chars == nullptr)
        return *this;
    std::memset(chars, c, count);
    chars[count] = '\0';
    m_Rep->size = count;
    return *this;
}

char* EngineString::MutableData()
{
    if (m_Rep == nullptr)
    {
        // Nothing to write into; hand out a writable empty text that nobody else sees.
        static thread_local char empty[1];
        empty[0] = '\0';
        return empty;
    }
    char* chars = PrepareWrite(size(), size());
    if (chars == nullptr)
    {
        // Out of memory while unsharing: a shared body must not be written; give a scratch NUL.
        static thread_local char scratch[1];
        scratch[0] = '\0';
        return scratch;
    }
    // Marked after PrepareWrite so that the flag lands on this string's own body, not on one still
    // shared. A later reallocation starts with a shareable body again, as pointers into the old
    // one are no longer valid.
    AtomicStore(&m_Rep->shareable, 0);
    return chars;
}

void EngineString::clear()
{
    if (m_Rep == nullptr)
        return;
    // A private body is kept with its capacity for reuse. A shared one is let go, since emptying
    // it would empty the other holders too.
    if (AtomicLoad(&m_Rep->refCount) == 1)
    {
        m_Rep->size = 0;
        m_Rep->Chars()[0] = '\0';
        return;
    }
    ReleaseRep(m_Rep);
    m_Rep = nullptr;
}

void EngineString::reserve(size_type count)
{
    // A shared body is replaced even when large enough, so that later edits within the capacity
    // need no allocation. Taking the larger of count and size() preserves the whole text.
    if (count > capacity() || (m_Rep != nullptr && AtomicLoad(&m_Rep->refCount) != 1))
        PrepareWrite(std::max(count, size()), size());
}

void EngineString::resize(size_type count, char c)
{
    const size_type oldSize = size();
    if (count == oldSize)
        return;
    if (count == 0)
    {
        clear();
        return;
    }
    // Growing "abc" to 5 with 'x' gives "abcxx"; shrinking keeps the first count characters.
    char* chars = PrepareWrite(count, std::min(count, oldSize));
    if (chars == nullptr)
        return;
    if (count > oldSize)
        std::memset(chars + oldSize, c, count - oldSize);
    chars[count] = '\0';
    m_Rep->size = count;
}

void EngineString::swap(EngineString& other) noexcept
{
    std::swap(m_Rep, other.m_Rep);
    std::swap(m_Label, other.m_Label);
}

EngineString& EngineString::append(const char* text, size_type length)
{
    if (length == 0)
        return *this;
    const size_type oldSize = size();
    if (oldSize > max_size() - length)
        return *this;
    // Keep a text that lies inside our own body alive across a reallocation.
    Rep* hold = nullptr;
    if (m_Rep != nullptr && text >= m_Rep->Chars() && text < m_Rep->Chars() + m_Rep->capacity + 1)
    {
        hold = m_Rep;
        // The extra reference makes PrepareWrite see a shared body and build a new one, while the
        // old characters stay readable for the copy below. Appending "ab" to itself thus gives
        // "abab".
        AtomicIncrement(&hold->refCount);
    }
    char* chars = PrepareWrite(oldSize + length, oldSize);
    if (chars != nullptr)
    {
        std::memmove(chars + oldSize, text, length);
        chars[oldSize + length] = '\0';
        m_Rep->size = oldSize + length;
    }
    ReleaseRep(hold);
    return *this;
}

EngineString& EngineString::append(const char* text)
{
    return append(text, text ? std::strlen(text) : 0);
}

EngineString& EngineString::append(size_type count, char c)
{
    if (count == 0)
        return *this;
    const size_type oldSize = size();
    char* chars = PrepareWrite(oldSize + count, oldSize);
    if (chars == nullptr)
        return *this;
    std::memset(chars + oldSize, c, count);
    chars[oldSize + count] = '\0';
    m_Rep->size = oldSize + count;
    return *this;
}

EngineString& EngineString::insert(size_type position, std::string_view text)
{
    return replace(position, 0, text);
}

EngineString& EngineString::insert(size_type position, size_type count, char c)
{
    return replace(position, 0, EngineString(count, c, m_Label));
}

EngineString& EngineString::erase(size_type position, size_type count)
{
    return replace(position, count, std::string_view());
}

EngineString::iterator EngineString::erase(const_iterator first, const_iterator last)
{
    // Computed before the edit, because erase may swap in a new body and leave first dangling. The
    // returned pointer comes from MutableData, so the body also stops being shareable.
    const size_type position = size_type(first - c_str());
    erase(position, size_type(last - first));
    return MutableData() + position;
}

EngineString& EngineString::replace(size_type position, size_type count, std::string_view text)
{
    const size_type oldSize = size();
    // A position past the end is clamped rather than rejected, so an insert there appends.
    if (position > oldSize)
        position = oldSize;
    count = std::min(count, oldSize - position);
    if (count == 0 && text.empty())
        return *this;
    // Built into a fresh string, then swapped in: correct even when text points into us.
    EngineString result(m_Label);
    // For "abcdef" with position 2, count 3 and text "XY", this is 6 - 3 + 2 = 5: the prefix "ab",
    // the text, and the tail "f" from offset 5.
    const size_type newSize = oldSize - count + text.size();
    if (newSize == 0)
    {
        clear();
        return *this;
    }
    char* chars = result.PrepareWrite(newSize, 0);
    if (chars == nullptr)
        return *this;
    std::memcpy(chars, c_str(), position);
    if (!text.empty())
        std::memcpy(chars + position, text.data(), text.size());
    std::memcpy(chars + position + text.size(), c_str() + position + count, oldSize - position - count);
    chars[newSize] = '\0';
    result.m_Rep->size = newSize;
    swap(result);
    return *this;
}

EngineString EngineString::substr(size_type position, size_type count) const
{
    const size_type n = size();
    if (position >= n)
        return EngineString(m_Label);
    // The whole string goes through the copy constructor, which can share the body instead of
    // allocating.
    if (position == 0 && count >= n)
        return *this;
    return EngineString(c_str() + position, std::min(count, n - position), m_Label);
}

EngineString operator+(const EngineString& a, const EngineString& b)
{
    // The result takes the left operand's label. Reserving the sum first spares the appends a
    // reallocation.
    EngineString result(a.get_memory_label());
    result.reserve(a.size() + b.size());
    result.append(a.data(), a.size());
    result.append(b.data(), b.size());
    return result;
}

EngineString operator+(const EngineString& a, const char* b)
{
    EngineString result(a);
    result.append(b);
    return result;
}

EngineString operator+(const EngineString& a, const std::string& b)
{
    EngineString result(a);
    result.append(b.data(), b.size());
    return result;
}

EngineString operator+(const EngineString& a, char b)
{
    EngineString result(a);
    result.push_back(b);
    return result;
}

EngineString operator+(const char* a, const EngineString& b)
{
    // The temporary on the left carries kMemString, so the result does too, whatever label b has.
    return EngineString(a) + b;
}

EngineString operator+(const std::string& a, const EngineString& b)
{
    return EngineString(a) + b;
}

EngineString operator+(char a, const EngineString& b)
{
    return EngineString(1, a) + b;
}

std::ostream& operator<<(std::ostream& stream, const EngineString& text)
{
    // Unformatted output: embedded NULs are written, and the stream's width and fill are ignored.
    return stream.write(text.data(), std::streamsize(text.size()));
}
