#pragma once

// The text-mesh generator and its cache. Every text the engine draws (GUI labels and fields, text
// meshes) is laid out by a TextMeshGenerator: for one text and one set of layout parameters it
// builds one quad per character, the rectangle the text occupies and the pen position before
// every character (text cursors and hit tests).
//
// Generators live in one process-wide list, in creation order, and are found again by an exact
// comparison of all their parameters, so that drawing the same label every frame costs a lookup;
// any changed parameter (even the colour) makes a new generator, and generators unused for six
// frames are deleted once per frame. A generator is never regenerated in place. A hash of the
// parameters would make the lookup constant-time but needs the same full comparison on a hit, and
// the list is short (the labels of a few frames); the linear walk won.
//
// The quads are kept here (24-byte vertices: position, colour, uv; one index list per material)
// and handed to the generator's own hidden mesh through the mesh owner's functions; while
// meshes are not part of the program the generator keeps its geometry alone.
//
// Layout works in pixels, x to the right and y downward from the text origin; snapping is
// floor(v + 0.5), applied only with pixelCorrect. Main thread only; the cache is not locked.

#include <cstdint>
#include <vector>

#include "Runtime/Filters/Misc/UTF16String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Font;
class Object;

// One vertex of a text quad, as the mesh stores it (channel mask 13).
struct TextVertex
{
    Vector3f position;
    ColorRGBA color;
    Vector2f uv;
};
static_assert(sizeof(TextVertex) == 24, "text vertices are interleaved 24-byte records");

enum
{
    kMaxTextMaterials = 8,
    kMaxTextCharacters = 16382   // 4 x 16382 + 4 vertices fit 16-bit indices
};

class TextMeshGenerator
{
public:
    // The cached generator of these parameters, made and laid out when there is none (never
    // null). A null font is the built-in font. Anchor 9 matches a generator of any anchor (a new
    // one gets anchor 0); alignment 3 follows the anchor.
    static TextMeshGenerator* Get(const UTF16String& text, Font* font, int anchor, int alignment, float wordWrapWidth,
        float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA color, int fontSize, int fontStyle);

    // Deletes the generators unused for six frames (once per frame, early in the player loop).
    static void GarbageCollect();
    // Deletes every generator (after a font texture rebuild, a level load, engine clean-up).
    static void Flush();
    static const std::vector<TextMeshGenerator*>& GetCache();

    // Where the text origin goes inside a rectangle, by the anchor.
    Vector2f GetTextOffset(const Rectf& r) const;
    Vector2f GetCursorPosition(const Rectf& r, int cursor) const;
    int GetCursorIndexAtPosition(const Rectf& r, const Vector2f& point) const;
    // Draws sub-mesh 0 and marks the generator used in this frame.
    void RenderRaw();
    // The font of `font`, else the built-in font (null when neither exists).
    Font* GetFont() const;

    const Rectf& GetRect() const { return rect; }
    // The mesh bounds: the box over the text origin and the rect (min x, y, z, max x, y, z).
    void GetBounds(float bounds[6]) const;
    const std::vector<TextVertex>& GetVertices() const { return vertices; }
    const std::vector<std::uint16_t>& GetIndices(int material) const { return indices[material]; }
    int GetMaterialCount() const { return materialCount; }
    const std::vector<Vector2f>& GetCursorPositions() const { return cursorPositions; }
    Object* GetMesh() const { return mesh; }

    float wordWrapWidth;
    int anchor;
    int alignment;
    float lineSpacing;
    float tabSize;
    bool richText;
    int font;
    int fontSize;
    int fontStyle;
    ColorRGBA color;
    bool pixelCorrect;
    Rectf rect;
    UTF16String text;
    int lastUsedFrame;

    ~TextMeshGenerator();

private:
    TextMeshGenerator() = default;
    TextMeshGenerator(const TextMeshGenerator&) = delete;
    TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;

    void Generate();

    Object* mesh = nullptr;
    std::vector<TextVertex> vertices;
    std::vector<std::uint16_t> indices[kMaxTextMaterials];
    int materialCount = 1;
    std::vector<Vector2f> cursorPositions;

    friend class TextFormatter;
};

// Drops every cached text mesh.
void TextMeshGeneratorFlush();
// Once per frame: drops the cached text meshes not used for a while.
void TextMeshGeneratorGarbageCollect();
