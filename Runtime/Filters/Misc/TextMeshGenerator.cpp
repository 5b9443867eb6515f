/*
 * Lays UTF-16 text out into textured quads, index lists per material and cursor positions, and
 * caches each result under the inputs that shaped it. A lookup either returns a cached generator
 * or builds one: a formatter walks the text once with a pen, wrapping and aligning lines as they
 * end, and the result fills a mesh. Every code unit owns four vertices and one cursor position at
 * its own index, even when it draws nothing, and later steps rely on that mapping. Layout y grows
 * downward. The cache owns the generators and deletes them when they go unused for some frames or
 * when it is flushed.
 */
#include "Runtime/Filters/Misc/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Meshes/MeshForText.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Misc/PlayerSteps.h"

namespace
{
    std::vector<TextMeshGenerator*>& Cache()
    {
        static std::vector<TextMeshGenerator*> cache;
        return cache;
    }

    int CurrentFrame()
    {
        const TimeManager* time = GetTimeManager();
        return time != nullptr ? time->GetFrameCount() : 0;
    }

    // The built-in font, looked up once; kept as an ID so that a destroyed font reads as gone.
    Font* BuiltinFont()
    {
        static SInt32 instanceID = 0;
        if (instanceID != 0)
        {
            if (Font* font = DynamicCastByClassID<Font>(PPtrDereference(instanceID)))
                return font;
        }
        Font* font = GetBuiltinDefaultFont();
        instanceID = font != nullptr ? font->GetInstanceID() : 0;
        return font;
    }

    // Anchors run row by row with three columns each, so the remainder is the column: anchor 5
    // gives 2, right alignment.
    int AlignmentOfAnchor(int anchor)
    {
        return anchor % 3;
    }

    // A generator last used in frame 10 is deleted by the first collection in frame 16 or later.
    const int kGarbageFrames = 6;
}

// The working state of one layout.
class TextFormatter
{
public:
    // The stack's first element holds the generator's own style, colour and size, which apply
    // wherever no tag is open.
    TextFormatter(TextMeshGenerator& generator, Font* font)
        : g(generator), font(font), stack(generator.fontStyle, generator.color, generator.fontSize) {}

    void Run();

private:
    // Rounds halves upward when pixel-correct: 2.5 becomes 3 and -2.5 becomes -2.
    float Snap(float v) const { return g.pixelCorrect ? std::floor(v + 0.5f) : v; }

    // Collapses the slot's four vertices onto the pen. The slot draws nothing but keeps its place,
    // so vertex 4 * i still belongs to code unit i.
    void Degenerate(int slot)
    {
        for (int k = 0; k < 4; ++k)
            g.vertices[std::size_t(4 * slot + k)].position = Vector3f(x, y, 0.0f);
    }

    // Appends the slot's two triangles to the list of the material now on top of the stack.
    // Indices are 16-bit, which is why Run limits the text's length. Slot 2 yields 9, 10, 8, 10,
    // 11, 8.
    void Quad(int slot, const std::uint16_t* order)
    {
        std::vector<std::uint16_t>& list = g.indices[stack.Top().material];
        for (int k = 0; k < 6; ++k)
            list.push_back(std::uint16_t(4 * slot + order[k]));
    }

    void AlignLine(int first, int count, float width)
    {
        float dx = 0.0f;
        if (g.alignment == 1)
            dx = Snap(-width * 0.5f);
        else if (g.alignment == 2)
            dx = -width;
        else
            return;
        for (int c = first; c < first + count; ++c)
        {
            for (int k = 0; k < 4; ++k)
                g.vertices[std::size_t(4 * c + k)].position.x += dx;
            g.cursorPositions[std::size_t(c)].x += dx;
        }
    }

    void ApplyDueChanges(int& i);
    void CharacterRule(int i, unsigned code);
    void SpaceRule(int i);
    void LineBreakRule(int i);
    void TabRule(int i);

    TextMeshGenerator& g;
    Font* font;
    TextFormatStack stack;
    std::vector<FormatChange> changes;
    // Index of the first change not yet applied; it only moves forward, so the changes must be in
    // text order.
    std::size_t nextChange = 0;
    int count = 0;
    // The last code CharacterRule placed, for kerning pairs; -1 before the first one.
    int previous = -1;
    int wordStart = 0, lineStart = 0;
    float lineHeight = 0.0f;
    // lineWidth leaves out trailing spaces: their width waits in pendingSpace until another
    // character follows. wordEndX is the pen where the last word ended, before its spaces, and
    // wordX is where the current word began.
    float lineWidth = 0.0f, wordWidth = 0.0f, wordEndX = 0.0f, wordX = 0.0f, pendingSpace = 0.0f, widest = 0.0f;
    bool wrap = false;
    float x = 0.0f, y = 0.0f;
    float ascentOffset = 0.0f;
    bool dynamicFont = false;
};

namespace
{
    // Triangles 1-2-0 and 2-3-0 share the diagonal between corners 0 and 2.
    const std::uint16_t kQuadOrder[6] = {1, 2, 0, 2, 3, 0};
}

// Moves i past each tag that starts at or before it. The loop is needed for adjacent tags: with a
// three-unit tag at 0 and another at 3, i goes from 0 to 3 to 6. It runs before a character is
// laid out, so the character sees the new format.
void TextFormatter::ApplyDueChanges(int& i)
{
    while (nextChange < changes.size() && i >= changes[nextChange].position)
    {
        const FormatChange& change = changes[nextChange++];
        i += change.length;
        // The text was cut inside this tag. Stopping at count lets Run close the last line there
        // without writing past the vertex array.
        if (i > count)
        {
            i = count;
            return;
        }
        for (int s = i - change.length; s < i; ++s)
            Degenerate(s);
        // Applied before the quad is built, so that the quad uses its own material and the colour
        // now on top.
        stack.Apply(change);
        if ((change.flags & kFormatQuad) && !(change.flags & kFormatClosing) && change.length > 0 && font != nullptr)
        {
            // The image takes the slot of the tag's last character, replacing the collapsed
            // vertices written above.
            const int s = i - 1;
            const float ascent = font->m_Ascent;
            float h = ascent;
            if (dynamicFont && font->m_FontSize != 0)
            {
                const int size = stack.Top().size != 0 ? stack.Top().size : font->m_FontSize;
                // Scales the ascent to the current size: size 32 in a font of size 16 with an
                // ascent of 12 gives a square of 24.
                h = float(size) / float(font->m_FontSize) * ascent;
            }
            const float qx = change.quadRect[0], qy = change.quadRect[1], qw = change.quadRect[2], qh = change.quadRect[3];
            const Vector3f corners[4] = {Vector3f(x, y + ascent - h, 0.0f), Vector3f(x + h, y + ascent - h, 0.0f),
                Vector3f(x + h, y + ascent, 0.0f), Vector3f(x, y + ascent, 0.0f)};
            const Vector2f uvs[4] = {Vector2f(qx, qy + qh), Vector2f(qx + qw, qy + qh), Vector2f(qx + qw, qy), Vector2f(qx, qy)};
            for (int k = 0; k < 4; ++k)
            {
                TextVertex& v = g.vertices[std::size_t(4 * s + k)];
                v.position = corners[k];
                v.uv = uvs[k];
                v.color = stack.Top().color;
            }
            x += Snap(h);
            Quad(s, kQuadOrder);
        }
    }
}

// Places one glyph at the pen, then checks whether it overflows the line. The quad is written
// first because wrapping moves the whole current word, this glyph included, to the next line.
void TextFormatter::CharacterRule(int i, unsigned code)
{
    Rectf vert, uv;
    bool flipped = false;
    float advance = 0.0f;
    if (font != nullptr)
    {
        // A static font is laid out at its own size and style (the override was warned about).
        const int size = dynamicFont ? stack.Top().size : 0;
        const unsigned style = dynamicFont ? unsigned(stack.Top().style) : 0;
        font->GetCharacterInfo(code, size, style, vert, uv, flipped);
        advance = font->GetCharacterWidth(code, size, style);
    }
    advance = Snap(advance);
    vert = Rectf(Snap(vert.x), Snap(vert.y), Snap(vert.width), Snap(vert.height));

    if (font != nullptr && !font->GetKerningValues().empty() && previous != -1)
    {
        if (const float* value = font->FindKerning(UInt16(previous), UInt16(code)))
        {
            float k = *value;
            // Kerning values are scaled from the font's own size to the generator's: a value of 1
            // in a size 16 font becomes 2 at size 32.
            if (g.fontSize != 0 && font->m_FontSize != 0)
                k = Snap(k * float(g.fontSize) / float(font->m_FontSize));
            x += k;
        }
    }

    // The pen's y grows downward, so the glyph rectangle's y and height are subtracted from it.
    const Vector3f corners[4] = {Vector3f(x + vert.x, y - vert.y, 0.0f), Vector3f(x + vert.x + vert.width, y - vert.y, 0.0f),
        Vector3f(x + vert.x + vert.width, y - vert.y - vert.height, 0.0f), Vector3f(x + vert.x, y - vert.y - vert.height, 0.0f)};
    const float u = uv.x, v = uv.y, uw = uv.width, uh = uv.height;
    Vector2f uvs[4];
    if (!flipped)
    {
        uvs[0] = Vector2f(u, v + uh);
        uvs[1] = Vector2f(u + uw, v + uh);
        uvs[2] = Vector2f(u + uw, v);
        uvs[3] = Vector2f(u, v);
    }
    else
    {
        // For a flipped glyph corners 0 and 2 trade texture coordinates while 1 and 3 keep theirs,
        // which transposes the image.
        uvs[0] = Vector2f(u + uw, v);
        uvs[1] = Vector2f(u + uw, v + uh);
        uvs[2] = Vector2f(u, v + uh);
        uvs[3] = Vector2f(u, v);
    }
    for (int k = 0; k < 4; ++k)
    {
        TextVertex& out = g.vertices[std::size_t(4 * i + k)];
        out.position = corners[k];
        out.uv = uvs[k];
        out.color = stack.Top().color;
    }
    Quad(i, kQuadOrder);

    // With a wrap width of 100, a word begun at 80 and the pen at 95, an advance of 10 reaches
    // 105. The word then moves left by 80 and down one line, and the pen continues from 15.
    if (wrap && x + advance > g.wordWrapWidth)
    {
        if (wordStart == lineStart)
        {
            // One word fills the line: break before this character.
            wordStart = i;
            wordWidth = 0.0f;
            wordEndX = wordX = x;
        }
        // Covers the line up to the word that moves, spaces before it included, but aligns by
        // wordEndX so that those spaces do not count.
        AlignLine(lineStart, wordStart - lineStart, wordEndX);
        // Runs through i itself, whose quad and cursor position were already written at the old
        // pen.
        for (int c = wordStart; c <= i; ++c)
        {
            for (int k = 0; k < 4; ++k)
            {
                Vector3f& p = g.vertices[std::size_t(4 * c + k)].position;
                p.x -= wordX;
                p.y += lineHeight;
            }
            g.cursorPositions[std::size_t(c)].x -= wordX;
            g.cursorPositions[std::size_t(c)].y += lineHeight;
        }
        widest = std::max(widest, lineWidth);
        x -= wordX;
        // The new line starts out as wide as the part of the word already placed; this glyph's
        // advance is added below.
        lineWidth = wordWidth;
        y += lineHeight;
        lineStart = wordStart;
        wordX = 0.0f;
        pendingSpace = 0.0f;
    }

    wordWidth += advance;
    x += advance;
    // A visible character turns the spaces before it into inner spaces, so their width now counts.
    lineWidth += pendingSpace + advance;
    pendingSpace = 0.0f;
    previous = int(code);
}

// Advances the pen without drawing and makes the next code unit the start of a new word, the place
// where CharacterRule may break the line.
void TextFormatter::SpaceRule(int i)
{
    Degenerate(i);
    float w = 0.0f;
    if (font != nullptr)
    {
        const int size = dynamicFont ? stack.Top().size : 0;
        const unsigned style = dynamicFont ? unsigned(stack.Top().style) : 0;
        w = font->GetCharacterWidth(32, size, style);
    }
    // Only the first space of a run records the word's end. With the pen at 20 and two spaces of
    // 5, wordEndX stays 20 while pendingSpace becomes 10 and wordX 30.
    if (pendingSpace == 0.0f)
        wordEndX = x;
    pendingSpace += w;
    wordStart = i + 1;
    wordWidth = 0.0f;
    wordX = x + w;
    x += w;
}

// Ends the line and starts the next at x = 0. Run also calls it once past the last code unit, so
// the final line is aligned and its height counted like the others.
void TextFormatter::LineBreakRule(int i)
{
    Degenerate(i);
    // The count includes the break's own slot, so the caret at the end of the line shifts with it.
    AlignLine(lineStart, i - lineStart + 1, lineWidth);
    x = 0.0f;
    y += lineHeight;
    widest = std::max(widest, lineWidth);
    lineWidth = 0.0f;
    pendingSpace = 0.0f;
    wordStart = lineStart = i + 1;
}

// Moves the pen to the next multiple of the tab size: with size 40, both 50 and 40 lead to 80.
// Unlike a space, a tab counts toward the line's width at once.
void TextFormatter::TabRule(int i)
{
    if (pendingSpace == 0.0f)
        wordEndX = x;
    pendingSpace = 0.0f;
    // A tab size of 0 would divide by zero, a non-finite one truncate an infinite quotient: the pen
    // stays where it is.
    const float size = g.tabSize;
    if (size > 0.0f && std::isfinite(size) && std::isfinite(x))
    {
        float q = x / size;
        // Truncation rounds toward zero, so a negative quotient is lowered first: x = -10 with
        // size 40 gives -0.25, then -1.25, and the stop is 0.
        if (q < 0.0f)
            q += -0.99999994f;
        const float tabX = size * (std::trunc(q) + 1.0f);
        // A stop past the wrap width goes to the first stop of the next line. With width 100, size
        // 40 and the pen at 90, the stop 120 does not fit, so the pen lands at 40 one line down.
        if (wrap && tabX > g.wordWrapWidth)
        {
            AlignLine(lineStart, i - lineStart, lineWidth);
            widest = std::max(widest, lineWidth);
            y += lineHeight;
            x = lineWidth = size;
            wordStart = lineStart = i + 1;
        }
        else
            x = lineWidth = tabX;
    }
    // Done after the pen has moved, so the tab's slot collapses at the stop and not where the tab
    // began.
    Degenerate(i);
    wordStart = i + 1;
    wordWidth = 0.0f;
    wordX = x;
}

// Prepares everything the walk depends on, in order: tags, clamped sizes and materials, the
// character limit, cached glyphs, line metrics and output arrays. The walk then fills the arrays,
// and the rectangle is taken from the final pen and the widest line.
void TextFormatter::Run()
{
    dynamicFont = font != nullptr && font->IsDynamic();
    const int fontFontSize = font != nullptr ? font->m_FontSize : 0;
    if (g.richText)
        ParseFormatTags(g.text.text, g.text.length, changes);

    // Sizes from tags are clamped as the glyph cache clamps them, so that the layout asks for the
    // glyphs the cache rendered.
    bool warned = false;
    for (FormatChange& change : changes)
    {
        if ((change.flags & kFormatSize) && (change.size < 0 || change.size > kMaxGlyphPixelSize))
        {
            // Warns once per layout, and before the size is overwritten so that the message shows
            // the requested value.
            if (!warned)
                WarningString(FormatString("Font size %d is out of range; text is laid out at %d.", change.size,
                    change.size < 0 ? fontFontSize : kMaxGlyphPixelSize));
            warned = true;
            change.size = change.size < 0 ? 0 : kMaxGlyphPixelSize;
        }
    }

    // Line height comes from the largest size anywhere in the text, so one size 40 tag in size 20
    // text spaces all lines for 40. A size of 0 stands for the font's own.
    int largest = g.fontSize != 0 ? g.fontSize : fontFontSize;
    g.materialCount = 1;
    for (FormatChange& change : changes)
    {
        if (change.flags & kFormatSize)
            largest = std::max(largest, change.size != 0 ? change.size : fontFontSize);
        if (change.flags & (kFormatMaterial | kFormatQuad))
        {
            // The unsigned comparison also catches negative indices. Replacing them with 0 keeps
            // Quad inside the index arrays, so this must come before the walk.
            if (unsigned(change.material) >= unsigned(kMaxTextMaterials))
            {
                WarningString(FormatString("Only %d materials are allowed per TextMesh.", int(kMaxTextMaterials)));
                change.material = 0;
            }
            g.materialCount = std::max(g.materialCount, change.material + 1);
        }
    }

    count = g.text.length;
    // The closing break needs four vertices too, and all of them must be reachable by 16-bit
    // indices. A text of 16382 units needs 65532 and passes; 16383 would need 65536 and is cut.
    if (4 * std::int64_t(count) + 4 >= 65536)
        count = kMaxTextCharacters;

    if (font != nullptr)
    {
        // Glyphs are requested for the whole text before any is measured, because the walk reads
        // their rectangles and texture coordinates from the font.
        font->CacheFontForText(g.text.text, count, g.fontSize, unsigned(g.fontStyle), changes);
        // Pushes the first baseline down to make room for larger text: ascent 12, font size 16 and
        // largest size 32 give 12 * (2 - 1) = 12.
        if (dynamicFont && font->m_FontSize != 0)
            ascentOffset = Snap(font->m_Ascent * (float(largest) / float(font->m_FontSize) - 1.0f));
        lineHeight = Snap(font->GetLineHeight(largest) * g.lineSpacing);
    }
    x = 0.0f;
    y = ascentOffset;
    wrap = g.wordWrapWidth != 0.0f;

    g.vertices.assign(std::size_t(4 * count + 4), TextVertex{Vector3f(0.0f, 0.0f, 0.0f), ColorRGBA(0, 0, 0, 0), Vector2f(0.0f, 0.0f)});
    g.cursorPositions.assign(std::size_t(count + 1), Vector2f(0.0f, 0.0f));
    g.indices[0].reserve(std::size_t(6 * count));

    // Includes i == count, which is treated as a line break and never reads the text there.
    // ApplyDueChanges may raise i, but not above count.
    for (int i = 0; i <= count; ++i)
    {
        ApplyDueChanges(i);
        // Stored without the ascent offset, so the first line's carets start at y = 0.
        g.cursorPositions[std::size_t(i)] = Vector2f(x, y - ascentOffset);
        const unsigned code = i < count ? g.text.text[i] : 10u;
        if (code == 9)
            TabRule(i);
        else if (code == 32)
            SpaceRule(i);
        else if (code == 10)
            LineBreakRule(i);
        else
            CharacterRule(i, code);
    }

    // After the closing break y has advanced one line height per line, so the height is that of
    // all lines, empty ones included.
    g.rect.y = ascentOffset;
    g.rect.height = y - ascentOffset;
    g.rect.x = 0.0f;
    g.rect.width = 0.0f;
    if (g.alignment == 0)
        g.rect.width = Snap(widest);
    else if (g.alignment == 1)
    {
        // Matches the shift AlignLine gave the lines: a widest line of 100 spans -50 to 50.
        g.rect.x = -Snap(widest * 0.5f);
        g.rect.width = Snap(widest);
    }
    else if (g.alignment == 2)
    {
        const float w = Snap(widest);
        g.rect.x = -w;
        g.rect.width = std::fabs(w);
    }
}

TextMeshGenerator::~TextMeshGenerator()
{
    DestroySingleObject(mesh);
}

// Runs the layout first, since the bounds and index lists come from it. If no mesh can be created,
// the vertices, rectangle and cursor positions can still be used.
void TextMeshGenerator::Generate()
{
    TextFormatter formatter(*this, GetFont());
    formatter.Run();

    mesh = CreateMeshForText();
    if (mesh != nullptr)
    {
        const std::uint16_t* lists[kMaxTextMaterials];
        int counts[kMaxTextMaterials];
        for (int m = 0; m < materialCount; ++m)
        {
            lists[m] = indices[m].data();
            counts[m] = int(indices[m].size());
        }
        float bounds[6];
        GetBounds(bounds);
        MeshSetTextGeometry(*mesh, vertices.data(), int(vertices.size()), lists, counts, materialCount, bounds);
    }
}

// The box is stretched to contain the origin and stays ordered even for a negative width: a
// right-aligned block 100 wide gives x from -100 to 0.
void TextMeshGenerator::GetBounds(float bounds[6]) const
{
    bounds[0] = std::min(0.0f, std::min(rect.x, rect.x + rect.width));
    bounds[1] = std::min(0.0f, std::min(rect.y, rect.y + rect.height));
    bounds[2] = 0.0f;
    bounds[3] = std::max(0.0f, std::max(rect.x, rect.x + rect.width));
    bounds[4] = std::max(0.0f, std::max(rect.y, rect.y + rect.height));
    bounds[5] = 0.0f;
}

// Normalises the inputs, then searches the cache for a generator whose settings all match. The
// cache keeps ownership of the result, so a caller must not delete it or hold it across a flush or
// a collection that may drop it.
TextMeshGenerator* TextMeshGenerator::Get(const UTF16String& text, Font* font, int anchor, int alignment,
    float wordWrapWidth, float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA color,
    int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = BuiltinFont();
    const bool dynamicFont = font != nullptr && font->IsDynamic();
    // Overrides have no effect on a static font, so they are zeroed in the key and requests
    // differing only in them share one generator.
    const int keySize = dynamicFont ? fontSize : 0;
    const int keyStyle = dynamicFont ? fontStyle : 0;
    // Alignment 3 follows the anchor's column: anchor 4 becomes 1, centred. Resolved before the
    // search, so it shares entries with an explicit 1.
    if (alignment == 3)
        alignment = anchor >= 0 && anchor <= 8 ? AlignmentOfAnchor(anchor) : 0;
    const int fontID = font != nullptr ? font->GetInstanceID() : 0;

    for (TextMeshGenerator* g : Cache())
    {
        // Anchor 9 accepts an entry with any anchor and alignment; when nothing matches, the new
        // generator is stored with anchor 0.
        if (g->font == fontID && (anchor == 9 || (g->anchor == anchor && g->alignment == alignment)) &&
            g->wordWrapWidth == wordWrapWidth && g->tabSize == tabSize && g->lineSpacing == lineSpacing &&
            g->text == text && g->fontSize == keySize && g->fontStyle == keyStyle && g->richText == richText &&
            g->pixelCorrect == pixelCorrect && g->color.GetUInt32() == color.GetUInt32())
        {
            g->lastUsedFrame = CurrentFrame();
            return g;
        }
    }

    // Reached only when the cache has no match, so a repeated request served from the cache does
    // not warn again.
    if (!dynamicFont && (fontSize != 0 || fontStyle != 0))
        WarningString("Font size and style overrides are only supported for dynamic fonts.");

    TextMeshGenerator* g = new TextMeshGenerator();
    g->wordWrapWidth = wordWrapWidth;
    g->anchor = anchor == 9 ? 0 : anchor;
    g->alignment = alignment;
    g->lineSpacing = lineSpacing;
    g->tabSize = tabSize;
    g->richText = richText;
    g->font = fontID;
    g->fontSize = keySize;
    g->fontStyle = keyStyle;
    g->color = color;
    g->pixelCorrect = pixelCorrect;
    g->text = text;
    // A new entry has no recorded use until a later Get finds it or RenderRaw draws it. From frame
    // 6 on, a collection that comes before either one deletes it.
    g->lastUsedFrame = 0;
    g->Generate();
    // Added only once complete, so a Get made while the layout runs cannot return a half-filled
    // generator.
    Cache().push_back(g);
    return g;
}

void TextMeshGenerator::GarbageCollect()
{
    std::vector<TextMeshGenerator*>& cache = Cache();
    const int frame = CurrentFrame();
    // Walks backward so that erasing an entry does not shift the ones still to be visited.
    for (std::size_t i = cache.size(); i-- > 0;)
    {
        if (frame - cache[i]->lastUsedFrame >= kGarbageFrames)
        {
            delete cache[i];
            cache.erase(cache.begin() + long(i));
        }
    }
}

void TextMeshGenerator::Flush()
{
    std::vector<TextMeshGenerator*> cache;
    // The shared list is emptied before any generator is deleted, so nothing can find a dying one
    // through it.
    cache.swap(Cache());
    for (TextMeshGenerator* g : cache)
        delete g;
}

const std::vector<TextMeshGenerator*>& TextMeshGenerator::GetCache()
{
    return Cache();
}

// Looks the font up by ID on each call; if it has been destroyed, the built-in font takes its
// place.
Font* TextMeshGenerator::GetFont() const
{
    if (Font* own = DynamicCastByClassID<Font>(PPtrDereference(font)))
        return own;
    return BuiltinFont();
}

// Places the text block in r: the anchor's column picks x and its row picks y. For r.y = 0,
// r.height = 100 and a text height of 20, the rows give 0, 40 and 80. An anchor outside 0 to 8
// gives no offset.
Vector2f TextMeshGenerator::GetTextOffset(const Rectf& r) const
{
    const float H = rect.height;
    float ox, oy;
    switch (anchor)
    {
    case 0: case 3: case 6: ox = r.x; break;
    case 1: case 4: case 7: ox = r.x + r.width * 0.5f; break;
    case 2: case 5: case 8: ox = r.x + r.width; break;
    default: return Vector2f(0.0f, 0.0f);
    }
    switch (anchor)
    {
    case 0: case 1: case 2: oy = r.y; break;
    case 3: case 4: case 5: oy = (r.y + (r.y + r.height) - H) * 0.5f; break;
    default: oy = r.y + r.height - H; break;
    }
    if (pixelCorrect)
    {
        ox = std::floor(ox + 0.5f);
        oy = std::floor(oy + 0.5f);
    }
    return Vector2f(ox, oy);
}

Vector2f TextMeshGenerator::GetCursorPosition(const Rectf& r, int cursor) const
{
    // Out-of-range cursors go to the nearest end; text.length itself is valid and means the caret
    // after the last character. The next two lines keep the index within a text that was cut.
    int index = cursor < 0 ? 0 : std::min(cursor, text.length);
    if (4 * std::int64_t(index) + 4 > 65535)
        index = kMaxTextCharacters;
    index = std::min(index, int(cursorPositions.size()) - 1);
    return GetTextOffset(r) + cursorPositions[std::size_t(index)];
}

// Binary search over the carets, first by line and then by x within the line. It relies on cursor
// positions being ordered from top to bottom and left to right.
int TextMeshGenerator::GetCursorIndexAtPosition(const Rectf& r, const Vector2f& point) const
{
    const Vector2f local = point - GetTextOffset(r);
    float lineHeight = 0.0f;
    if (Font* f = GetFont())
        lineHeight = f->GetLineHeight(fontSize);
    if (pixelCorrect)
        lineHeight = std::floor(lineHeight + 0.5f);

    const std::vector<Vector2f>& p = cursorPositions;
    int lo = 0, hi = int(p.size()) - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) >> 1;
        if (p[std::size_t(mid)].y <= local.y - lineHeight)
            lo = mid + 1;
        else if (p[std::size_t(mid)].y > local.y)
            hi = mid - 1;
        else
        {
            const Vector2f& next = p[std::size_t(std::min(mid + 1, int(p.size()) - 1))];
            const Vector2f& prev = p[std::size_t(std::max(mid - 1, 0))];
            const float right = (p[std::size_t(mid)].x + (next.y == p[std::size_t(mid)].y ? next.x : 10000.0f)) * 0.5f;
            const float left = (p[std::size_t(mid)].x + (prev.y == p[std::size_t(mid)].y ? prev.x : -10000.0f)) * 0.5f;
            if (right < local.x)
                lo = mid + 1;
            else if (left > local.x)
                hi = mid - 1;
            else
                return mid;
        }
    }
    // No caret matched, so the nearest one before the point is returned, or 0 for a point above
    // the text.
    return std::max(hi, 0);
}

void TextMeshGenerator::RenderRaw()
{
    if (mesh != nullptr)
        DrawMeshSubMesh(*mesh, 0);
    // Stamps the use even when there is no mesh, which keeps a generator drawn every frame from
    // being collected.
    lastUsedFrame = CurrentFrame();
}

// Plain function for the step registrations below; pointers obtained from Get are invalid once it
// has run.
void TextMeshGeneratorFlush()
{
    TextMeshGenerator::Flush();
}

void TextMeshGeneratorGarbageCollect()
{
    TextMeshGenerator::GarbageCollect();
}

namespace
{
    // A replacing level change deletes the cached generators in its clean-up.
    const bool gTextMeshGeneratorLevelChangeStepRegistered = RegisterLevelChangeStep(kLevelChangeFlushTextMeshGenerators, &TextMeshGeneratorFlush);
}

namespace
{
    // Each frame drops the generators the cache no longer needs.
    const bool gTextMeshGeneratorPlayerLoopStepRegistered =
        RegisterPlayerLoopStep(kPlayerLoopCollectTextMeshGenerators, &TextMeshGeneratorGarbageCollect);
}

namespace
{
    // The engine's clean-up deletes the cached generators before and during the objects' teardown.
    const bool gTextMeshGeneratorPlayerStepRegistered = RegisterPlayerStep(kPlayerDeleteTextMeshGenerators, &TextMeshGeneratorFlush);
}
