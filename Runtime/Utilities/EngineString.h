#pragma once
// The engine's string: a copy-on-write byte string whose body is allocated under a memory label
// (String unless the owner gives another). Copies share the body until one of them changes;
// the last holder frees it under the label it was allocated with. The characters are always
// followed by a NUL, so c_str() is free. Equality compares length and bytes.
//
// Handing out writable access to the characters (non-const operator[], begin(), MutableData())
// makes the body private to this string for good: later copies take their own body, so a
// character written through such a pointer never shows up in another string.

#include "Runtime/Allocator/MemoryManager.h"

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

class EngineString
{
public:
    typedef char value_type;
    typedef std::size_t size_type;
    typedef std::ptrdiff_t difference_type;
    typedef const char* const_iterator;
    typedef char* iterator;
    typedef char& reference;
    typedef const char& const_reference;
    static constexpr size_type npos = static_cast<size_type>(-1);

    EngineString() noexcept : m_Rep(nullptr), m_Label(kMemString) {}
    explicit EngineString(MemLabelId label) noexcept : m_Rep(nullptr), m_Label(label) {}
    EngineString(const char* text);
    EngineString(const char* text, size_type length);
    EngineString(const char* text, size_type length, MemLabelId label);
    EngineString(const char* first, const char* last);
    EngineString(std::string_view text);
    // The label comes first so that it can never be taken for a length.
    EngineString(MemLabelId label, std::string_view text);
    EngineString(const std::string& text);
    EngineString(size_type count, char c);
    EngineString(size_type count, char c, MemLabelId label);
    EngineString(const EngineString& other);
    EngineString(EngineString&& other) noexcept;
    ~EngineString();

    EngineString& operator=(const EngineString& other);
    EngineString& operator=(EngineString&& other) noexcept;
    EngineString& operator=(const char* text) { return assign(text); }
    EngineString& operator=(std::string_view text) { return assign(text); }
    EngineString& operator=(const std::string& text) { return assign(text.data(), text.size()); }
    EngineString& operator=(char c) { return assign(&c, 1); }

    EngineString& assign(const char* text);
    EngineString& assign(const char* text, size_type length);
    EngineString& assign(std::string_view text) { return assign(text.data(), text.size()); }
    EngineString& assign(const EngineString& other) { return *this = other; }
    EngineString& assign(size_type count, char c);

    // Size and characters.
    size_type size() const noexcept { return m_Rep ? m_Rep->size : 0; }
    size_type length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    size_type capacity() const noexcept { return m_Rep ? m_Rep->capacity : 0; }
    size_type max_size() const noexcept { return size_type(0x7fffffff); }
    const char* c_str() const noexcept { return m_Rep ? m_Rep->Chars() : ""; }
    const char* data() const noexcept { return c_str(); }
    char operator[](size_type i) const noexcept { return c_str()[i]; }
    char& operator[](size_type i) { return MutableData()[i]; }
    char front() const noexcept { return c_str()[0]; }
    char back() const noexcept { return c_str()[size() - 1]; }
    const_iterator begin() const noexcept { return c_str(); }
    const_iterator end() const noexcept { return c_str() + size(); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    iterator begin() { return MutableData(); }
    iterator end() { return MutableData() + size(); }
    // Writable characters (size() of them, then the NUL); the body becomes private to this string.
    char* MutableData();
    // Calls f(chars, size) on a private copy of the characters without handing the pointer out
    // for good (the body stays shareable afterwards).
    template<class F>
    void ModifyInPlace(F&& f)
    {
        if (empty())
            return;
        if (char* chars = PrepareWrite(size(), size()))
            f(chars, size());
    }

    // Memory label of the bodies this string allocates.
    MemLabelId get_memory_label() const noexcept { return m_Label; }
    void set_memory_label(MemLabelId label) noexcept { m_Label = label; }
    // True when another string holds the same body (mainly for tests).
    bool IsSharedWith(const EngineString& other) const noexcept { return m_Rep && m_Rep == other.m_Rep; }

    // Changes.
    void clear();
    void reserve(size_type count);
    void resize(size_type count, char c = '\0');
    void push_back(char c) { append(&c, 1); }
    void pop_back() { if (!empty()) resize(size() - 1); }
    void swap(EngineString& other) noexcept;

    EngineString& append(const char* text, size_type length);
    EngineString& append(const char* text);
    EngineString& append(std::string_view text) { return append(text.data(), text.size()); }
    EngineString& append(const char* first, const char* last) { return append(first, size_type(last - first)); }
    EngineString& append(size_type count, char c);
    EngineString& operator+=(std::string_view text) { return append(text); }
    EngineString& operator+=(const char* text) { return append(text); }
    EngineString& operator+=(const EngineString& text) { return append(text.data(), text.size()); }
    EngineString& operator+=(const std::string& text) { return append(text.data(), text.size()); }
    EngineString& operator+=(char c) { return append(&c, 1); }

    EngineString& insert(size_type position, std::string_view text);
    EngineString& insert(size_type position, size_type count, char c);
    EngineString& erase(size_type position = 0, size_type count = npos);
    iterator erase(const_iterator first, const_iterator last);
    EngineString& replace(size_type position, size_type count, std::string_view text);

    // Searching and parts (the std::string contract).
    size_type find(std::string_view text, size_type position = 0) const noexcept { return View().find(text, position); }
    size_type find(char c, size_type position = 0) const noexcept { return View().find(c, position); }
    size_type find(const char* text, size_type position = 0) const noexcept { return View().find(text, position); }
    size_type rfind(std::string_view text, size_type position = npos) const noexcept { return View().rfind(text, position); }
    size_type rfind(char c, size_type position = npos) const noexcept { return View().rfind(c, position); }
    size_type rfind(const char* text, size_type position = npos) const noexcept { return View().rfind(text, position); }
    size_type find_first_of(std::string_view set, size_type position = 0) const noexcept { return View().find_first_of(set, position); }
    size_type find_first_of(char c, size_type position = 0) const noexcept { return View().find_first_of(c, position); }
    size_type find_last_of(std::string_view set, size_type position = npos) const noexcept { return View().find_last_of(set, position); }
    size_type find_last_of(char c, size_type position = npos) const noexcept { return View().find_last_of(c, position); }
    size_type find_first_not_of(std::string_view set, size_type position = 0) const noexcept { return View().find_first_not_of(set, position); }
    size_type find_last_not_of(std::string_view set, size_type position = npos) const noexcept { return View().find_last_not_of(set, position); }
    // Part of the string; a position past the end gives an empty string.
    EngineString substr(size_type position = 0, size_type count = npos) const;
    int compare(std::string_view text) const noexcept { return View().compare(text); }
    bool starts_with(std::string_view prefix) const noexcept { return View().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const noexcept { return View().ends_with(suffix); }

    std::string_view View() const noexcept { return std::string_view(c_str(), size()); }
    operator std::string_view() const noexcept { return View(); }
    std::string str() const { return std::string(c_str(), size()); }

    friend bool operator==(const EngineString& a, std::string_view b) noexcept { return a.View() == b; }
    friend std::strong_ordering operator<=>(const EngineString& a, std::string_view b) noexcept
    {
        const int c = a.View().compare(b);
        return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    // Two engine strings: an exact match (a template, so no conversion reaches it), which spares the
    // comparison a choice between the view operators above and their reversed forms.
    template<class Other> requires std::same_as<Other, EngineString>
    friend bool operator==(const EngineString& a, const Other& b) noexcept { return a.View() == b.View(); }
    template<class Other> requires std::same_as<Other, EngineString>
    friend std::strong_ordering operator<=>(const EngineString& a, const Other& b) noexcept { return a <=> b.View(); }

private:
    // Body: header then the characters and a NUL, in one block under the body's label.
    struct Rep
    {
        std::int32_t refCount;  // changed atomically
        std::int32_t shareable; // 0 once writable access was handed out
        MemLabelId label;
        size_type size;
        size_type capacity;
        char* Chars() { return reinterpret_cast<char*>(this + 1); }
    };

    static Rep* AllocateRep(size_type capacity, MemLabelId label);
    static void ReleaseRep(Rep* rep);
    // Makes the body private and able to hold `count` characters, keeping the first `keep`.
    // Returns the characters, or null when memory ran out (the string is then unchanged).
    char* PrepareWrite(size_type count, size_type keep);

    Rep* m_Rep;
    MemLabelId m_Label;
};

EngineString operator+(const EngineString& a, const EngineString& b);
EngineString operator+(const EngineString& a, const char* b);
EngineString operator+(const EngineString& a, const std::string& b);
EngineString operator+(const EngineString& a, char b);
EngineString operator+(const char* a, const EngineString& b);
EngineString operator+(const std::string& a, const EngineString& b);
EngineString operator+(char a, const EngineString& b);

std::ostream& operator<<(std::ostream& stream, const EngineString& text);

template<>
struct std::hash<EngineString>
{
    std::size_t operator()(const EngineString& text) const noexcept { return std::hash<std::string_view>()(text.View()); }
};
