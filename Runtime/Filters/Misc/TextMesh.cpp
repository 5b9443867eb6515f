/*
 * Keeps a registry of the text meshes that exist and turns each one's settings into geometry in
 * its own mesh. A refresh takes a layout from the shared generator cache, copies its vertices,
 * scales and moves them, and fills the mesh with them and the generator's index lists. The
 * constructor and destructor maintain the registry, which the global refresh walks.
 */
#include "Runtime/Filters/Misc/TextMesh.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/UTF16String.h"
#include "Runtime/Meshes/MeshForText.h"

namespace
{
    std::vector<TextMesh*>& LiveTextMeshes()
    {
        static std::vector<TextMesh*> meshes;
        return meshes;
    }
}

const std::vector<TextMesh*>& GetLiveTextMeshes()
{
    return LiveTextMeshes();
}

TextMesh::TextMesh()
{
    LiveTextMeshes().push_back(this);
}

TextMesh::~TextMesh()
{
    std::vector<TextMesh*>& meshes = LiveTextMeshes();
    meshes.erase(std::remove(meshes.begin(), meshes.end(), this), meshes.end());
    DestroySingleObject(mesh);
}

void TextMesh::ApplyToMesh()
{
    if (mesh == nullptr)
        mesh = CreateMeshForText();

    Font* textFont = DynamicCastByClassID<Font>(font.GetObject());
    TextMeshGenerator* g = TextMeshGenerator::Get(UTF16String(text.c_str()), textFont, anchor, alignment, 0.0f,
        tabSize, lineSpacing, richText, false, color, fontSize, fontStyle);
    const Rectf& r = g->GetRect();
    const float w = r.width, h = r.height;
    // The negative width and doubled height turn the anchor into an offset about the origin: for h
    // = 10, the upper, middle and lower anchors give an o.y of 0, 5 and 10.
    Vector2f o = g->GetTextOffset(Rectf(0.0f, 0.0f, -w, 2.0f * h));
    // Centred lines lie around x = 0 and right-aligned ones end there, so adding half or all of
    // the width puts the block's left edge back at 0 before the anchor's shift.
    if (alignment == 1)
        o.x += w * 0.5f;
    else if (alignment == 2)
        o.x += w;

    // Translation (s o.x, s o.y, z offset) times scale (s, -s, s).
    const Font* layoutFont = g->GetFont();
    const float s = characterSize * (layoutFont != nullptr ? layoutFont->m_PixelScale : 1.0f);
    auto place = [&](const Vector3f& p) {
        return Vector3f(s * o.x + s * p.x, s * o.y - s * p.y, offsetZ + s * p.z);
    };

    // Copied before being transformed, because the cached generator can serve other callers with
    // the same settings.
    vertices = g->GetVertices();
    for (TextVertex& v : vertices)
        v.position = place(v.position);

    // The generator's bounds, transformed.
    float box0[6];
    g->GetBounds(box0);
    // Flipping y swaps which corner is the lower one, so minimum and maximum are taken again
    // below.
    const Vector3f a = place(Vector3f(box0[0], box0[1], box0[2])), b = place(Vector3f(box0[3], box0[4], box0[5]));
    const float box[6] = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), std::max(a.x, b.x),
        std::max(a.y, b.y), std::max(a.z, b.z)};
    std::copy(box, box + 6, bounds);

    if (mesh != nullptr)
    {
        const std::uint16_t* lists[kMaxTextMaterials];
        int counts[kMaxTextMaterials];
        const int materials = g->GetMaterialCount();
        for (int m = 0; m < materials; ++m)
        {
            lists[m] = g->GetIndices(m).data();
            counts[m] = int(g->GetIndices(m).size());
        }
        MeshSetTextGeometry(*mesh, vertices.data(), int(vertices.size()), lists, counts, materials, bounds);
    }
    ++applyCount;
}

void RefreshAllTextMeshes()
{
    // A text mesh destroyed by an earlier one's refresh is skipped.
    const std::vector<TextMesh*> meshes = LiveTextMeshes();
    for (TextMesh* textMesh : meshes)
    {
        const std::vector<TextMesh*>& live = LiveTextMeshes();
        // Compares addresses without reading through them, since the object may already be gone.
        if (std::find(live.begin(), live.end(), textMesh) != live.end())
            textMesh->ApplyToMesh();
    }
}
