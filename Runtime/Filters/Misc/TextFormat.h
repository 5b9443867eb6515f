#pragma once

// Rich-text tags: <b>, <i>, <color=...>, <size=...>, <material=...> and the self-closing
// <quad ...> image tag. ParseFormatTags turns a text into one FormatChange per tag without
// changing the text; layout and the glyph cache skip each tag's characters and apply the
// changes to a TextFormatStack as they walk the text. A text whose tags do not nest properly
// gets no changes at all, so its tags are laid out as ordinary characters: a half-applied tag
// set would colour or size the wrong runs.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"

enum FormatChangeFlags
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 16,
    kFormatQuad = 32,
    kFormatClosing = 0x8000
};

struct FormatChange
{
    int position = 0;                       // index of the tag's "<"
    int length = 0;                         // code units from "<" through ">" (0: a quad's closing copy)
    ColorRGBA color = ColorRGBA(255, 255, 255, 255);
    int size = 0;                           // 0: the font's size
    int material = 0;
    float quadRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};   // x, y, width, height
    int flags = kFormatClosing;
};

struct TextFormat
{
    int style;
    ColorRGBA color;
    int size;
    int material;
};

class TextFormatStack
{
public:
    TextFormatStack(int style, ColorRGBA color, int size) { m_Stack.push_back(TextFormat{style, color, size, 0}); }
    // A closing change pops (never the first element); an opening one pushes a changed copy.
    void Apply(const FormatChange& change);
    const TextFormat& Top() const { return m_Stack.back(); }
    std::size_t Depth() const { return m_Stack.size(); }

private:
    std::vector<TextFormat> m_Stack;
};

// Tag kinds, the index into the name table: b, i, color, size, material, quad, x, y, width, height.
enum FormatTagKind
{
    kTagBold, kTagItalic, kTagColor, kTagSize, kTagMaterial, kTagQuad,
    kTagX, kTagY, kTagWidth, kTagHeight, kTagKindCount
};

// Appends the changes of a text's tags (none when they do not nest properly).
void ParseFormatTags(const std::uint16_t* text, int length, std::vector<FormatChange>& changes);
int ParseTagName(const std::uint16_t* text, int length, int& position, bool& closing);
int ParseAttributeName(const std::uint16_t* text, int length, int& position);
std::string ReadTagValue(const std::uint16_t* text, int length, int& position, bool stopAtSpace);
ColorRGBA ParseColorValue(const std::string& value);
void ParseQuadAttributes(const std::uint16_t* text, int length, int& position, FormatChange& change);
bool IsFormatNestingValid(const std::vector<FormatChange>& changes);
