/*
 * Finds the rich-text tags in UTF-16 text and turns them into a list of format changes, each with
 * its position and length. ParseFormatTags scans the text, has the tag name and value read by the
 * helpers, and hands out the list only if the tags nest properly. A user of the list then walks
 * the text, skips each change's characters and passes the change to TextFormatStack, whose top is
 * the format in force. The parsing helpers share one position that each moves forward past what it
 * has read.
 */
#include "Runtime/Filters/Misc/TextFormat.h"

#include <cstdio>
#include <cstdlib>

#include "Runtime/Utilities/Word.h"

namespace
{
    // Indexed by tag kind, so the order must match the kind constants and the flag table in
    // ParseFormatTags. The last four are attributes of quad and have no format flag of their own.
    const char* const kTagNames[kTagKindCount] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};

    struct NamedColor
    {
        const char* name;
        ColorRGBA color;
    };

    // Some names share a value, such as cyan and aqua. Note that green is the half-bright (0, 128,
    // 0) and that lime is the full (0, 255, 0).
    const NamedColor kNamedColors[] = {
        {"red", ColorRGBA(255, 0, 0, 255)},
        {"cyan", ColorRGBA(0, 255, 255, 255)},
        {"blue", ColorRGBA(0, 0, 255, 255)},
        {"darkblue", ColorRGBA(0, 0, 160, 255)},
        {"lightblue", ColorRGBA(173, 216, 230, 255)},
        {"purple", ColorRGBA(128, 0, 128, 255)},
        {"yellow", ColorRGBA(255, 255, 0, 255)},
        {"lime", ColorRGBA(0, 255, 0, 255)},
        {"fuchsia", ColorRGBA(255, 0, 255, 255)},
        {"white", ColorRGBA(255, 255, 255, 255)},
        {"silver", ColorRGBA(192, 192, 192, 255)},
        {"grey", ColorRGBA(128, 128, 128, 255)},
        {"black", ColorRGBA(0, 0, 0, 255)},
        {"orange", ColorRGBA(255, 165, 0, 255)},
        {"brown", ColorRGBA(165, 42, 42, 255)},
        {"maroon", ColorRGBA(128, 0, 0, 255)},
        {"green", ColorRGBA(0, 128, 0, 255)},
        {"olive", ColorRGBA(128, 128, 0, 255)},
        {"navy", ColorRGBA(0, 0, 128, 255)},
        {"teal", ColorRGBA(0, 128, 128, 255)},
        {"aqua", ColorRGBA(0, 255, 255, 255)},
        {"magenta", ColorRGBA(255, 0, 255, 255)},
    };

    // Upper-case A to Z are folded, so "<B>" and "<b>" are the same tag.
    char LowerUnit(std::uint16_t unit)
    {
        char c = char(unit & 0xFF);
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        return c;
    }

    // Index just past the kind's name at position, or -1 when the name does not match there
    // (the text must not end inside the name).
    int MatchName(const std::uint16_t* text, int length, int position, int kind)
    {
        const char* name = kTagNames[kind];
        int j = position;
        for (; *name != 0; ++name, ++j)
        {
            if (j >= length || LowerUnit(text[j]) != *name)
                return -1;
        }
        return j;
    }

    // The standard decimal conversion: leading digits (with an optional sign), 0 when none.
    int DecimalValue(const std::string& value)
    {
        return int(std::strtol(value.c_str(), nullptr, 10));
    }

    int HexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        // Tells a character that is no digit from the digit 0; ParseColorValue then decides what
        // it counts as.
        return -1;
    }
}

// An opening change pushes a changed copy of the top, a closing one drops it, so that the outer
// format comes back by itself. With "<b><i>" the style goes from 0 to 1 to 3, and the first
// closing tag returns it to 1.
void TextFormatStack::Apply(const FormatChange& change)
{
    if (change.flags & kFormatClosing)
    {
        // The first element is the caller's format: an unbalanced close never removes it.
        if (m_Stack.size() > 1)
            m_Stack.pop_back();
        return;
    }
    // Starting from a copy lets the inner format inherit whatever the tag does not set.
    TextFormat top = m_Stack.back();
    if (change.flags & kFormatBold)
        top.style |= 1;
    if (change.flags & kFormatItalic)
        top.style |= 2;
    if (change.flags & kFormatColor)
        top.color = change.color;
    if (change.flags & kFormatSize)
        top.size = change.size;
    if (change.flags & kFormatMaterial)
        top.material = change.material;
    m_Stack.push_back(top);
}

// On success position moves to the character that ended the name, so "<size=20>" at 0 gives 5, the
// "=". On -1 position is unchanged, and closing may still have been written.
int ParseTagName(const std::uint16_t* text, int length, int& position, bool& closing)
{
    const int p = position;
    if (p < 0 || p >= length || text[p] != '<' || p + 1 >= length)
        return -1;
    closing = text[p + 1] == '/';
    const int nameStart = closing ? p + 2 : p + 1;
    for (int kind = 0; kind < kTagKindCount; ++kind)
    {
        const int j = MatchName(text, length, nameStart, kind);
        if (j < 0 || j >= length)
            continue;
        // The character after the name decides whether it is a tag: "<br>" matches b, but r ends
        // no name, so it stays text. A value is accepted only on an opening tag, and a space only
        // after quad, whose attributes follow it.
        if ((!closing && text[j] == '=') || (text[j] == ' ' && kind == kTagQuad) || text[j] == '>')
        {
            position = j;
            return kind;
        }
    }
    return -1;
}

// Works like ParseTagName, but needs an "=" right after the name and leaves position on it, where
// ReadTagValue expects it.
int ParseAttributeName(const std::uint16_t* text, int length, int& position)
{
    for (int kind = 0; kind < kTagKindCount; ++kind)
    {
        const int j = MatchName(text, length, position, kind);
        if (j >= 0 && j < length && text[j] == '=')
        {
            position = j;
            return kind;
        }
    }
    return -1;
}

// Without an "=" at position it returns an empty string and moves nothing. Otherwise position ends
// on the ">", on the space if stopAtSpace is set, or at the end of the text. Quad attributes stop
// at spaces because more attributes may follow.
std::string ReadTagValue(const std::uint16_t* text, int length, int& position, bool stopAtSpace)
{
    std::string value;
    if (position >= length || text[position] != '=')
        return value;
    ++position;
    while (position < length && text[position] != '>' && !(stopAtSpace && text[position] == ' '))
        value.push_back(char(text[position++] & 0xFF));
    if (value.size() >= 3 && value.front() == value.back())
        value = value.substr(1, value.size() - 2);
    return value;
}

ColorRGBA ParseColorValue(const std::string& value)
{
    // White is the result for an unknown name or a "#" value of another length, so a bad color
    // does not reject the tag.
    ColorRGBA color(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        std::string hex = value;
        // The short forms double each digit: "#f80" becomes "#ff8800", which is (255, 136, 0) with
        // alpha 255.
        if (hex.size() == 4 || hex.size() == 5)
        {
            std::string expanded = "#";
            for (std::size_t i = 1; i < hex.size(); ++i)
            {
                expanded.push_back(hex[i]);
                expanded.push_back(hex[i]);
            }
            hex = expanded;
        }
        if (hex.size() == 7 || hex.size() == 9)
        {
            std::uint8_t bytes[4] = {255, 255, 255, 255};
            // Six digits fill three bytes and leave alpha at 255; eight digits set alpha too.
            const std::size_t count = (hex.size() - 1) / 2;
            for (std::size_t i = 0; i < count; ++i)
            {
                const int high = HexDigit(hex[1 + 2 * i]);
                const int low = HexDigit(hex[2 + 2 * i]);
                // A pair that is not hexadecimal reads as 0, as the digit conversion gives.
                bytes[i] = std::uint8_t((high < 0 ? 0 : high) * 16 + (low < 0 ? 0 : low));
            }
            color = ColorRGBA(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        return color;
    }
    for (const NamedColor& named : kNamedColors)
    {
        if (StrICmp(value, named.name) == 0)
            return named.color;
    }
    return color;
}

// Reads attributes until the ">" and sets the flag of each format attribute it finds, so that the
// quad's change carries its own color, size and material.
void ParseQuadAttributes(const std::uint16_t* text, int length, int& position, FormatChange& change)
{
    while (position < length && text[position] != '>')
    {
        const int kind = ParseAttributeName(text, length, position);
        switch (kind)
        {
        case kTagColor:
            change.flags |= kFormatColor;
            change.color = ParseColorValue(ReadTagValue(text, length, position, true));
            break;
        case kTagSize:
            change.flags |= kFormatSize;
            change.size = DecimalValue(ReadTagValue(text, length, position, true));
            break;
        case kTagMaterial:
            change.flags |= kFormatMaterial;
            change.material = DecimalValue(ReadTagValue(text, length, position, true));
            break;
        case kTagX:
        case kTagY:
        case kTagWidth:
        case kTagHeight:
        {
            const std::string value = ReadTagValue(text, length, position, true);
            float number;
            // The kinds from x to height follow one another, so the difference gives 0 to 3. A
            // value that is no number leaves the field as it was.
            if (std::sscanf(value.c_str(), "%f", &number) == 1)
                change.quadRect[kind - kTagX] = number;
            break;
        }
        case -1:
            // Spaces and unknown characters are passed one at a time; without this step the loop
            // would not end.
            ++position;
            break;
        default:
            // b, i, quad: nothing to read; the "=" is skipped by the next round.
            break;
        }
    }
}

// A closing change must match the latest one still open, and nothing may stay open.
// "<b><i></i></b>" passes, while "<b><i></b></i>" and a lone "<b>" fail.
bool IsFormatNestingValid(const std::vector<FormatChange>& changes)
{
    std::vector<int> open;
    for (const FormatChange& change : changes)
    {
        if (change.flags & kFormatClosing)
        {
            if (open.empty() || open.back() != (change.flags & ~kFormatClosing))
                return false;
            open.pop_back();
        }
        else
            open.push_back(change.flags);
    }
    return open.empty();
}

// All or nothing: one badly nested tag leaves changes as it was, and the tags remain ordinary
// text. Valid changes are added behind what the list already holds, in the order of the text.
void ParseFormatTags(const std::uint16_t* text, int length, std::vector<FormatChange>& changes)
{
    std::vector<FormatChange> found;
    int a = 0;
    while (a < length)
    {
        int p = a;
        bool closing = false;
        const int kind = ParseTagName(text, length, p, closing);
        if (kind < 0)
        {
            // A "<" that starts no known tag counts as text, and the scan goes on with the next
            // character.
            ++a;
            continue;
        }
        static const int kKindFlags[kTagKindCount] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize,
            kFormatMaterial, kFormatQuad, 0, 0, 0, 0};
        FormatChange change;
        // Attribute names used as tags, such as "<x>", keep this bare closing flag. It matches no
        // open tag, so the nesting check rejects the list.
        change.flags = kFormatClosing;
        if (kKindFlags[kind] != 0)
            change.flags = closing ? (kFormatClosing | kKindFlags[kind]) : kKindFlags[kind];
        if (!closing)
        {
            switch (kind)
            {
            case kTagColor:
                change.color = ParseColorValue(ReadTagValue(text, length, p, false));
                break;
            case kTagSize:
                change.size = DecimalValue(ReadTagValue(text, length, p, false));
                break;
            case kTagMaterial:
                change.material = DecimalValue(ReadTagValue(text, length, p, false));
                break;
            case kTagQuad:
                ParseQuadAttributes(text, length, p, change);
                break;
            default:
                break;
            }
        }
        // A tag without ">" runs to the end of the text.
        if (p >= length)
            p = length - 1;
        change.position = a;
        // The length includes both brackets: "<b>" at 4 ends at 6 and has length 3, and the scan
        // goes on at 7.
        change.length = p - a + 1;
        found.push_back(change);
        if (kind == kTagQuad && !closing)
        {
            // A quad has no closing tag in the text, so its end is added here. The copy keeps the
            // attribute flags, because the nesting check compares them all. Its length is 0, so
            // that a reader skips the tag's characters once.
            FormatChange closingCopy = change;
            closingCopy.flags |= kFormatClosing;
            closingCopy.length = 0;
            found.push_back(closingCopy);
        }
        a = p + 1;
    }
    if (IsFormatNestingValid(found))
        changes.insert(changes.end(), found.begin(), found.end());
}
