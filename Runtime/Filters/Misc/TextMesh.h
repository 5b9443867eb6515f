#pragma once

// TextMesh: the text of a text-mesh component laid out into a mesh of its own, in world units.
// It keeps the members its refresh reads (text, font, z offset, alignment, anchor, character
// size, line spacing, tab size, font size and style, colour, rich text) and asks the text-mesh
// generator for the layout, which it copies scaled by the character size times the font's pixel
// scale, with y flipped so that text reads upward in the world.
//
// This player registers no text-mesh component class, so nothing in the player makes one; the
// type exists so that a font texture rebuild can refresh every live text mesh (a rebuild moves the
// glyphs their UVs point at), and the refresh and its nesting can be tested. Every instance enters
// the list of live text meshes while it exists.
//
// Main thread only; the list of live text meshes is not locked.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/Math/Color.h"

class Font;
class Object;

class TextMesh
{
public:
    TextMesh();
    ~TextMesh();
    TextMesh(const TextMesh&) = delete;
    TextMesh& operator=(const TextMesh&) = delete;

    // Lays the text out again (through the generator's cache) and refills the own mesh.
    void ApplyToMesh();

    std::string text;           // UTF-8
    PPtr<Object> font;          // none: the built-in font
    float offsetZ = 0.0f;
    SInt16 alignment = 0;
    SInt16 anchor = 0;
    float characterSize = 1.0f;
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    int fontSize = 0;
    int fontStyle = 0;
    ColorRGBA color = ColorRGBA(255, 255, 255, 255);
    bool richText = true;

    // The laid-out vertices in mesh space, and the bounds (min x, y, z, max x, y, z).
    const std::vector<TextVertex>& GetVertices() const { return vertices; }
    const float* GetBounds() const { return bounds; }
    Object* GetMesh() const { return mesh; }
    // How many times the mesh was filled.
    int GetApplyCount() const { return applyCount; }

private:
    Object* mesh = nullptr;
    std::vector<TextVertex> vertices;
    float bounds[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int applyCount = 0;
};

// Every live text mesh, in creation order.
const std::vector<TextMesh*>& GetLiveTextMeshes();

// ApplyToMesh on every live text mesh (after a font texture rebuild and when a font wakes up).
// A refresh may run inside another (a text mesh's glyphs may themselves need a rebuild); each walks
// a copy of the list taken when it starts.
void RefreshAllTextMeshes();
