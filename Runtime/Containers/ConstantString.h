#pragma once
// An immutable name held in one word. When the text is one of the process-wide common strings
// (seeded with the empty text and "TextMesh") the word points at the table's copy and costs no
// memory; otherwise it points into a heap block of the owner's memory label, whose header holds
// a 16-bit reference count and the label. Object names live in these.
//
// The word: low bit 0 - the characters of a common string; low bit 1 - (address of the
// characters) + 1 inside a heap block; 0 - released (only between Release and the next Assign).
//
// No operation copies a ConstantString, so every heap block has exactly one holder: two objects
// given the same uncommon name get two blocks. A ConstantString may be moved.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class ConstantString
{
public:
    // The empty common string (entry 0 of the table).
    ConstantString();
    ConstantString(const char* text, MemLabelId label) : m_Buffer(0) { Assign(text, label); }
    ~ConstantString() { Release(); }

    ConstantString(const ConstantString&) = delete;
    ConstantString& operator=(const ConstantString&) = delete;
    ConstantString(ConstantString&& other) noexcept : m_Buffer(other.m_Buffer) { other.m_Buffer = 0; }
    ConstantString& operator=(ConstantString&& other) noexcept;

    // Gives up the current text, then points at the common copy of text or copies it into a new
    // block under label with a count of 1. text may be this string's own characters.
    void Assign(const char* text, MemLabelId label);
    void Assign(std::string_view text, MemLabelId label);
    // Drops a reference to a heap block (freeing it under its own label at the last one); the
    // word becomes 0 in every case.
    void Release();

    const char* c_str() const { return reinterpret_cast<const char*>(m_Buffer & ~std::uintptr_t(1)); }
    std::string_view View() const { return m_Buffer ? std::string_view(c_str()) : std::string_view(); }
    bool empty() const { return m_Buffer == 0 || c_str()[0] == '\0'; }
    bool operator==(std::string_view text) const { return View() == text; }

    // True when the text lives in the common-string table.
    bool IsCommonString() const { return m_Buffer != 0 && (m_Buffer & 1) == 0; }
    // The raw word and, for a heap block, its header (count in bits 0-15, label in 16-31).
    std::uintptr_t GetRawWord() const { return m_Buffer; }
    std::uint32_t GetHeapHeader() const;

private:
    std::uintptr_t m_Buffer;
};

// Appends a private copy of text (label StaticString) to the common-string table. Start-up
// only: the table is read without a lock.
void AddCommonString(const char* text);
// The table's copy of text, or null when text is not a common string.
const char* FindCommonString(std::string_view text);
std::size_t GetCommonStringCount();

// Start-up initializer and shutdown clean-up of the table. The table is also built on first
// use, so names assigned by static initialisers before start-up work too.
void InitializeConstantStrings();
void CleanupConstantStrings();
