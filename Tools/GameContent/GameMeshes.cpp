/*
 * Builds the groceries' and props' meshes from boxes and flat face patches, and expands the short
 * recipes in a content description into full mesh assets, prefab children and placed prefab
 * copies. The mesh makers take their UVs from an atlas and append to parallel vertex arrays
 * through one builder, and the result is then packed into the byte lists of a serialized mesh. One
 * shape table drives both the meshes and the prefab parts, so colliders, shadows and pupils line
 * up with the body. The description is edited in place: recipes are expanded per owner first, and
 * prefab instances are placed afterwards because they copy the expanded prefabs. Failures are
 * collected in the error list with their JSON path, and the entry points return false when they
 * added any.
 */
#include "Tools/GameContent/GameMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "Tools/GameContent/GeneratedContent.h"

namespace
{
    // Index = grocery type. Colours are the body's; the face box's top row carries the face.
    const GroceryShape kShapes[kGroceryTypeCount + 1] = {
        { "none", {}, { 1, 1, 1 }, 0 },
        { "apple", { { 0, 0, 1, 1 } }, { 0.85f, 0.2f, 0.2f }, 0 },
        { "bottle", { { 0, 0, 1, 2 } }, { 0.2f, 0.65f, 0.3f }, 0 },
        { "bread", { { 0, 0, 2, 1 } }, { 0.8f, 0.55f, 0.3f }, 0 },
        { "cheese", { { 0, 0, 2, 1 } }, { 1.0f, 0.75f, 0.2f }, 0 },
        { "eggs", { { 0, 0, 2, 1 } }, { 0.95f, 0.92f, 0.8f }, 0 },
        { "cereal", { { 0, 0, 2, 2 } }, { 0.3f, 0.45f, 0.85f }, 0 },
        { "milk", { { 0, 0, 2, 3 } }, { 0.75f, 0.85f, 0.95f }, 0 },
        { "tomato", { { 0, 0, 1, 1 } }, { 0.95f, 0.35f, 0.15f }, 0 },
        { "carrots", { { 0, 0, 3, 1 } }, { 0.95f, 0.55f, 0.1f }, 0 },
        { "bananas", { { 0, 0, 2, 1 }, { 0, 1, 1, 1 } }, { 0.98f, 0.93f, 0.35f }, 1 },
    };

    // The face animation's tables (start, count) by type: eyes, then mouth.
    const FaceRange kEyeRanges[kGroceryTypeCount + 1] = { { 0, 0 }, { 0, 6 }, { 0, 8 }, { 6, 6 }, { 0, 6 }, { 0, 8 }, { 0, 21 },
        { 15, 21 }, { 0, 6 }, { 0, 8 }, { 4, 4 } };
    // For each type one range starts at 0 and the other starts where the first ends, so together
    // they cover the face's vertices without a gap. Type 7 has its mouth at 0 to 14 and its eyes
    // at 15 to 35. MakeGroceryMesh has to add the patches in that order, and an odd count must be
    // a multiple of three for AddPatch to produce it exactly.
    const FaceRange kMouthRanges[kGroceryTypeCount + 1] = { { 0, 0 }, { 6, 6 }, { 8, 4 }, { 0, 6 }, { 6, 6 }, { 8, 6 }, { 21, 10 },
        { 0, 15 }, { 6, 6 }, { 8, 8 }, { 0, 4 } };

    // The body sits this far inside its cells, so neighbours show apart; its depth about z 0.
    const float kInset = 0.03f;
    // The intact body spans z -0.45 to 0.45, so the face patches at -0.46 clear its front by 0.01.
    // Raising this value alone would bury the face in the body.
    const float kHalfDepth = 0.45f;
    // The face patches just in front of the body, the pupils in front of the face.
    const float kFaceZ = -0.46f;
    // The pupil prop is a box 0.02 deep, so a pupil placed here spans z -0.50 to -0.48 and stays
    // clear of the face at -0.46.
    const float kPupilZ = -0.49f;

    struct Vec3 { float x, y, z; };

    Vec3 Sub(const Vec3& a, const Vec3& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
    Vec3 Cross(const Vec3& a, const Vec3& b) { return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x }; }
    float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    // Appends vertices and triangles to a mesh it refers to but does not own. The position,
    // normal, colour and UV arrays grow together, so one vertex index addresses all four with
    // strides of 3, 3, 4 and 2.
    struct Builder
    {
        GeneratedMesh& mesh;
        // Written to each vertex that Add appends, with alpha 1; a mesh made through one builder
        // therefore has a single tint.
        float colour[3];

        Vec3 Position(int i) const { return { mesh.positions[3 * i], mesh.positions[3 * i + 1], mesh.positions[3 * i + 2] }; }
        Vec3 Normal(int i) const { return { mesh.normals[3 * i], mesh.normals[3 * i + 1], mesh.normals[3 * i + 2] }; }

        // Returns the new vertex's index, which is what Triangle takes. It is counted from the
        // positions, so it stays right when the mesh already holds vertices.
        int Add(const Vec3& p, const Vec3& n, float u, float v)
        {
            mesh.positions.insert(mesh.positions.end(), { p.x, p.y, p.z });
            mesh.normals.insert(mesh.normals.end(), { n.x, n.y, n.z });
            mesh.colours.insert(mesh.colours.end(), { colour[0], colour[1], colour[2], 1.0f });
            mesh.uvs.insert(mesh.uvs.end(), { u, v });
            return int(mesh.positions.size() / 3) - 1;
        }

        // Wound so that the face normal agrees with the vertices' normals (front faces are
        // clockwise seen from outside in this engine's left-handed space, as the primitives).
        void Triangle(int a, int b, int c)
        {
            // The vertices must already be in the mesh, because their positions and normals are
            // read back from it. For a -z face with corners (0,0), (1,0), (1,1) the cross product
            // points to +z while the summed normals give z -3; the dot product is -3, so b and c
            // trade places.
            const Vec3 face = Cross(Sub(Position(b), Position(a)), Sub(Position(c), Position(a)));
            const Vec3 na = Normal(a), nb = Normal(b), nc = Normal(c);
            const Vec3 normal = { na.x + nb.x + nc.x, na.y + nb.y + nc.y, na.z + nb.z + nc.z };
            // Callers can thus list corners in either direction. A triangle without area gives 0
            // and keeps the order it was passed in.
            if (Dot(face, normal) < 0.0f)
                std::swap(b, c);
            mesh.triangles.insert(mesh.triangles.end(), { a, b, c });
        }
    };

    // The UV rectangle of a cell (u0, v0 its lower left, u1, v1 its upper right), inset by
    // `inset` pixels.
    struct UvRect { float u0, v0, u1, v1; };

    // Cells are measured from the atlas's top and v from its bottom, hence the subtraction from 1.
    // In a 256 × 256 atlas, a cell at (64, 0) of 64 × 32 without inset gives u 0.25 to 0.5 and v
    // 0.875 to 1. Both atlas sizes must be above zero, which ReadMeshAtlas checks.
    UvRect CellRect(const MeshAtlas& atlas, const MeshAtlas::Cell& cell, float inset)
    {
        const float w = float(atlas.width), h = float(atlas.height);
        return { (float(cell.x) + inset) / w, 1.0f - (float(cell.y + cell.height) - inset) / h, (float(cell.x + cell.width) - inset) / w,
            1.0f - (float(cell.y) + inset) / h };
    }

    // How a box's corners take their UVs: with no picture area, every face spans the whole UV
    // rectangle; with one, every corner takes the UV of the point of the picture it lies in front
    // of, the area (x0, y0 to x1, y1 in the model's x and y) spread over the rectangle, so that a
    // picture drawn for a whole footprint shows across the boxes that make it up and the faces
    // along its edges carry the picture's edge.
    struct UvMap
    {
        UvRect uv;
        // Selects between the two mappings; the area below matters only when this is true, and
        // must then have a width and a height, since At divides by both.
        bool projected = false;
        float x0 = 0, y0 = 0, x1 = 1, y1 = 1;

        // The UV of a corner at (x, y), the corner of the face's span given by highU and highV.
        void At(float x, float y, bool highU, bool highV, float& u, float& v) const
        {
            // Milk is 2 wide, so its area runs from x -1 to 1, and a corner at -0.97 lies 0.03 / 2
            // = 1.5% across the rectangle. Depth plays no part: a side face has one u for all its
            // corners and so stretches the picture's edge column over the box's depth.
            u = projected ? uv.u0 + (x - x0) / (x1 - x0) * (uv.u1 - uv.u0) : (highU ? uv.u1 : uv.u0);
            v = projected ? uv.v0 + (y - y0) / (y1 - y0) * (uv.v1 - uv.v0) : (highV ? uv.v1 : uv.v0);
        }
    };

    // A closed box: four vertices a face with the face's normal, its UVs as the map gives them.
    void AddBox(Builder& builder, const Vec3& low, const Vec3& high, const UvMap& map)
    {
        // The axis is the one the face is perpendicular to (0 for x, 1 for y, 2 for z), and the
        // last member is the face's coordinate on it.
        struct Face { Vec3 normal; int axis; float at; };
        const Face faces[6] = { { { 1, 0, 0 }, 0, high.x }, { { -1, 0, 0 }, 0, low.x }, { { 0, 1, 0 }, 1, high.y },
            { { 0, -1, 0 }, 1, low.y }, { { 0, 0, 1 }, 2, high.z }, { { 0, 0, -1 }, 2, low.z } };
        const float lo[3] = { low.x, low.y, low.z }, hi[3] = { high.x, high.y, high.z };
        for (const Face& f : faces)
        {
            // The two axes that span the face, taken cyclically: x faces use y and z, y faces use
            // z and x, z faces use x and y. For an unprojected map the first of them carries u, so
            // on the x faces the picture's u runs along y.
            const int a1 = (f.axis + 1) % 3, a2 = (f.axis + 2) % 3;
            int corner[4];
            for (int k = 0; k < 4; ++k)
            {
                float p[3];
                p[f.axis] = f.at;
                // Corners in order around the face: (lo, lo), (hi, lo), (hi, hi), (lo, hi).
                p[a1] = (k == 1 || k == 2) ? hi[a1] : lo[a1];
                p[a2] = (k >= 2) ? hi[a2] : lo[a2];
                float u = 0, v = 0;
                map.At(p[0], p[1], k == 1 || k == 2, k >= 2, u, v);
                // No vertex is shared between faces, so every face keeps its own flat normal and
                // its own UVs. A box therefore costs 24 vertices and 36 indices.
                corner[k] = builder.Add({ p[0], p[1], p[2] }, f.normal, u, v);
            }
            // Both triangles share the diagonal from corner 0 to corner 2. Triangle settles the
            // winding, so the same corner order serves opposite faces.
            builder.Triangle(corner[0], corner[1], corner[2]);
            builder.Triangle(corner[0], corner[2], corner[3]);
        }
    }

    // A flat patch facing the camera (-z) of exactly `count` vertices in a grid (two rows, or
    // three when the count is odd), its UVs spread over the rectangle.
    void AddPatch(Builder& builder, int count, float cx, float cy, float width, float height, float z, const UvRect& uv)
    {
        // An empty range adds no vertices and leaves the mesh as it was.
        if (count <= 0)
            return;
        // 8 gives 2 rows of 4 and 21 gives 3 rows of 7. The product is the requested count for
        // even numbers and for odd multiples of three; the face ranges depend on that exact count.
        const int rows = count % 2 == 0 ? 2 : 3;
        const int columns = count / rows;
        const int first = int(builder.mesh.positions.size() / 3);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                // A single column sits in the middle, which also avoids dividing by zero. The rows
                // need no such case, as there are at least two.
                const float fx = columns > 1 ? float(c) / float(columns - 1) : 0.5f;
                const float fy = float(r) / float(rows - 1);
                builder.Add({ cx - width / 2 + fx * width, cy - height / 2 + fy * height, z }, { 0, 0, -1 },
                    uv.u0 + fx * (uv.u1 - uv.u0), uv.v0 + fy * (uv.v1 - uv.v0));
            }
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < columns; ++c)
            {
                // Vertices were added row by row from the lower left, so the vertex above this one
                // is `columns` further on. Six vertices in 2 rows of 3 make two quads, four
                // triangles.
                const int a = first + r * columns + c;
                builder.Triangle(a, a + 1, a + columns + 1);
                builder.Triangle(a, a + columns + 1, a + columns);
            }
    }

    // Finds a cell by its exact name and words the problem when it is absent. The pointer handed
    // back points into the atlas's own cell list, so it holds only while that list is unchanged.
    bool NeedCell(const MeshAtlas& atlas, const std::string& name, const MeshAtlas::Cell*& cell, std::string& problem)
    {
        cell = atlas.Find(name);
        if (cell == nullptr)
            problem = "the atlas has no cell \"" + name + "\"";
        return cell != nullptr;
    }

    template<class T>
    void AppendBytes(nlohmann::json& bytes, const T& value)
    {
        // Copies the value's bytes in the machine's memory order, one JSON number per byte. On a
        // little-endian machine 1.0f becomes 0, 0, 128, 63.
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (unsigned char b : raw)
            bytes.push_back(int(b));
    }

    // The extent is half the size: a box from -1 to 3 on an axis has centre 1 and extent 2.
    nlohmann::json Box(const float low[3], const float high[3])
    {
        return { { "m_Center", { (low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2 } },
            { "m_Extent", { (high[0] - low[0]) / 2, (high[1] - low[1]) / 2, (high[2] - low[2]) / 2 } } };
    }

    // The place of a face on a grocery, about its pivot (the footprint's centre).
    struct FacePlace
    {
        float cx, eyesY, mouthY, scale;
    };

    // The caller must have checked the type, as the table is indexed directly. The scale follows
    // the face box's shorter side, at most 2. Type 10 has a 2 × 2 footprint and its face on the
    // upper 1 × 1 box at (0, 1), which gives scale 1, centre x -0.5, top 1, eyes at y 0.62 and
    // mouth at 0.25.
    FacePlace PlaceFace(int type)
    {
        const GroceryShape& shape = kShapes[type];
        int w = 0, h = 0;
        GroceryFootprint(type, w, h);
        const GroceryBox& box = shape.boxes[std::size_t(shape.faceBox)];
        const float scale = float(std::min(std::min(box.width, box.height), 2));
        const float cx = float(box.x) + float(box.width) / 2 - float(w) / 2;
        const float top = float(box.y + box.height) - float(h) / 2;
        return { cx, top - 0.38f * scale, top - 0.75f * scale, scale };
    }

    // Each name has a branch in MakePropMesh; a new prop needs both, or it is either listed but
    // refused, or made but not listed.
    const char* const kPropNames[] = { "Bag", "Belt", "Pupil", "Shadow", "Backdrop", "Crate" };
}

// Any number outside the table gets entry 0, which has no boxes, so loops over the boxes do
// nothing and the footprint is 0 × 0. The reference is to a constant table and stays valid.
const GroceryShape& GetGroceryShape(int type)
{
    return kShapes[type >= 1 && type <= kGroceryTypeCount ? type : 0];
}

// The size is measured from cell (0, 0) to the farthest right and top edge of the boxes. The two
// boxes of type 10 reach 2 × 1 and 1 × 2, so the result is 2 × 2 although one cell stays empty.
void GroceryFootprint(int type, int& width, int& height)
{
    width = height = 0;
    for (const GroceryBox& b : GetGroceryShape(type).boxes)
    {
        width = std::max(width, b.x + b.width);
        height = std::max(height, b.y + b.height);
    }
}

// Vertex indices into the intact grocery mesh, which puts its face vertices first. An unknown type
// gets the empty range of row 0.
FaceRange GroceryEyeRange(int type) { return kEyeRanges[type >= 0 && type <= kGroceryTypeCount ? type : 0]; }
FaceRange GroceryMouthRange(int type) { return kMouthRanges[type >= 0 && type <= kGroceryTypeCount ? type : 0]; }

const std::vector<std::string>& PropNames()
{
    // Built on the first call and kept for the program's life, so callers may hold on to the
    // reference.
    static const std::vector<std::string> names(std::begin(kPropNames), std::end(kPropNames));
    return names;
}

// Finds the smallest rectangle around the cell `name` and all cells named `name` plus a dot and a
// suffix: "eyes" takes in "eyes.a" but not "eyesight". Whatever lies between those cells in the
// atlas falls inside the rectangle too.
bool MeshAtlas::Span(const std::string& name, Cell& span) const
{
    bool found = false;
    for (const Cell& cell : cells)
    {
        if (cell.name != name && cell.name.compare(0, name.size() + 1, name + ".") != 0)
            continue;
        // The first match seeds the rectangle, so the values the caller passed in do not widen it.
        if (!found)
            span = cell;
        // Right and bottom must be worked out before x and y move, because the old width and
        // height count from the old corner. Cells (0, 0, 64, 32) and (0, 32, 64, 32) join to (0,
        // 0, 64, 64).
        const int right = std::max(span.x + span.width, cell.x + cell.width), bottom = std::max(span.y + span.height, cell.y + cell.height);
        span.x = std::min(span.x, cell.x);
        span.y = std::min(span.y, cell.y);
        span.width = right - span.x;
        span.height = bottom - span.y;
        found = true;
    }
    // The name is set even when nothing matched; the rectangle is then left as the caller passed
    // it, so the return value has to be checked.
    span.name = name;
    return found;
}

// The first cell with exactly this name, or null. Unlike Span it ignores names with a dotted
// suffix.
const MeshAtlas::Cell* MeshAtlas::Find(const std::string& name) const
{
    for (const Cell& cell : cells)
        if (cell.name == name)
            return &cell;
    return nullptr;
}

// Intact groceries get the eye and mouth patches first and the body boxes after them; broken ones
// get shards and no face. The mesh is meaningful only when this returns true, since it is cleared
// before anything is checked.
bool MakeGroceryMesh(int type, bool broken, const MeshAtlas& atlas, GeneratedMesh& mesh, std::string& problem)
{
    mesh = GeneratedMesh();
    if (type < 1 || type > kGroceryTypeCount)
    {
        problem = "there is no grocery type " + std::to_string(type) + " (1 to " + std::to_string(kGroceryTypeCount) + ")";
        return false;
    }
    const GroceryShape& shape = kShapes[type];
    int w = 0, h = 0;
    GroceryFootprint(type, w, h);
    const MeshAtlas::Cell* body = nullptr;
    // The name is the kind followed by the type number, such as "body7" or "broken7".
    if (!NeedCell(atlas, (broken ? "broken" : "body") + std::to_string(type), body, problem))
        return false;
    Builder builder{ mesh, { shape.colour[0], shape.colour[1], shape.colour[2] } };
    if (!broken)
    {
        MeshAtlas::Cell eyesCell, mouthCell;
        // Each patch is laid over the joined rectangle of all eye cells or all mouth cells, not
        // over a single expression.
        if (!atlas.Span("eyes", eyesCell) || !atlas.Span("mouth", mouthCell))
        {
            problem = "the atlas has no cells \"eyes\" and \"mouth\" (or cells named from them)";
            return false;
        }
        const MeshAtlas::Cell* eyes = &eyesCell;
        const MeshAtlas::Cell* mouth = &mouthCell;
        const FacePlace face = PlaceFace(type);
        const FaceRange eyeRange = kEyeRanges[type], mouthRange = kMouthRanges[type];
        // The patch sizes grow with the face scale: at scale 2, as for milk, the eyes are 1.44 ×
        // 0.6 and the mouth 0.92 × 0.32. No inset is taken, so the UVs span the rectangle from
        // edge to edge.
        auto addEyes = [&] { AddPatch(builder, eyeRange.count, face.cx, face.eyesY, 0.72f * face.scale, 0.3f * face.scale, kFaceZ, CellRect(atlas, *eyes, 0)); };
        auto addMouth = [&] { AddPatch(builder, mouthRange.count, face.cx, face.mouthY, 0.46f * face.scale, 0.16f * face.scale, kFaceZ, CellRect(atlas, *mouth, 0)); };
        // The patch whose range starts at 0 has to go in first, or the vertices would not match
        // GroceryEyeRange and GroceryMouthRange. Type 7 starts its mouth at 0 and its eyes at 15,
        // so it takes the other branch.
        if (eyeRange.start <= mouthRange.start)
        {
            addEyes();
            addMouth();
        }
        else
        {
            addMouth();
            addEyes();
        }
    }
    // The index of the first body vertex: 12 for the apple (6 eye and 6 mouth vertices), 36 for
    // milk, and 0 for a broken grocery. It has to be taken after the patches and before the boxes.
    mesh.closedFrom = int(mesh.positions.size() / 3);
    // The body's cell holds the picture of the whole footprint (its lower left at the
    // footprint's lower left); half a texel in, so filtering at the edge stays in the cell.
    const float x0 = -float(w) / 2, y0 = -float(h) / 2;
    // The area is the full footprint without the body's inset, so a box's corners fall slightly
    // inside the picture and several boxes share one continuous image.
    UvMap uv{ CellRect(atlas, *body, 0.5f), true, x0, y0, x0 + float(w), y0 + float(h) };
    for (const GroceryBox& b : shape.boxes)
    {
        // For type 10 the origin is at (-1, -1): the lower box ends at y -0.03 and the upper one
        // starts at 0.03, leaving a gap of 0.06 between them. An apple runs from -0.47 to 0.47.
        const float left = x0 + float(b.x) + kInset, right = x0 + float(b.x + b.width) - kInset;
        const float bottom = y0 + float(b.y) + kInset, top = y0 + float(b.y + b.height) - kInset;
        if (!broken)
        {
            AddBox(builder, { left, bottom, -kHalfDepth }, { right, top, kHalfDepth }, uv);
            continue;
        }
        // Shards in the lower part of the box, at depths of their own so no edge is shared.
        const float span = right - left, rise = std::min(top - bottom, 1.0f);
        // The shards overlap a little in x and y, and their half depths of 0.4, 0.33 and 0.25 keep
        // their front and back faces in different planes. With the rise capped at 1, the pile of a
        // 2.94 tall milk reaches 0.55 above its bottom, about as high as that of a one-cell box.
        AddBox(builder, { left, bottom, -0.4f }, { left + span * 0.55f, bottom + rise * 0.42f, 0.4f }, uv);
        AddBox(builder, { left + span * 0.5f, bottom, -0.33f }, { right, bottom + rise * 0.3f, 0.33f }, uv);
        AddBox(builder, { left + span * 0.3f, bottom + rise * 0.38f, -0.25f }, { left + span * 0.7f, bottom + rise * 0.55f, 0.25f }, uv);
    }
    return true;
}

// Each prop is a list of boxes, each with the atlas cell it shows. An unknown name or an absent
// cell returns false with the problem set; in the second case the mesh may already hold earlier
// parts.
bool MakePropMesh(const std::string& prop, const MeshAtlas& atlas, GeneratedMesh& mesh, std::string& problem)
{
    mesh = GeneratedMesh();
    struct Part { const char* cell; Vec3 low, high; };
    std::vector<Part> parts;
    float colour[3] = { 1, 1, 1 };
    if (prop == "Bag")
        // The bag about its grid's origin: the paper back behind the groceries (8 × 12 cells),
        // the side walls beside the columns and the floor below row 0.
        parts = { { "paper", { -0.3f, -0.3f, 0.6f }, { 8.3f, 12.3f, 0.8f } }, { "side", { -0.45f, -0.35f, -0.6f }, { -0.05f, 12.3f, 0.6f } },
            { "side", { 8.05f, -0.35f, -0.6f }, { 8.45f, 12.3f, 0.6f } }, { "floor", { -0.4f, -0.45f, -0.65f }, { 8.4f, -0.05f, 0.65f } } };
    else if (prop == "Belt")
        // The belt's top at its object's y, 30 long about it (wider than the widest view), with a rail in front.
        parts = { { "belt", { -15, -0.6f, -1 }, { 15, 0, 1 } }, { "rail", { -15, -0.85f, -1.25f }, { 15, 0.08f, -1.05f } } };
    else if (prop == "Pupil")
    {
        // Centred on its own origin, so the prefab can place and scale it at an eye. Its thinness
        // matters for the depth order of face and pupil.
        parts = { { "pupil", { -0.07f, -0.07f, -0.01f }, { 0.07f, 0.07f, 0.01f } } };
        colour[0] = colour[1] = colour[2] = 0.05f;
    }
    else if (prop == "Shadow")
    {
        parts = { { "shadow", { -0.5f, -0.5f, -0.01f }, { 0.5f, 0.5f, 0.01f } } };
        // The darkness comes from the vertex colours, which lets the shadow use the same material
        // as the body.
        colour[0] = colour[1] = colour[2] = 0.2f;
    }
    else if (prop == "Backdrop")
        // The shop's wall behind the play field, 30 wide so it fills the widest view as well.
        parts = { { "wall", { -15, -18, -0.1f }, { 15, 18, 0.1f } } };
    else if (prop == "Crate")
        parts = { { "crate", { -1, -0.6f, -0.5f }, { 1, 0.6f, 0.5f } } };
    else
    {
        problem = "there is no prop \"" + prop + "\"";
        return false;
    }
    Builder builder{ mesh, { colour[0], colour[1], colour[2] } };
    for (const Part& part : parts)
    {
        const MeshAtlas::Cell* cell = nullptr;
        if (!NeedCell(atlas, part.cell, cell, problem))
            return false;
        // Unprojected, so every face of the box shows the whole cell, its sides included; the
        // inset of one pixel keeps the UVs off the neighbouring cells.
        AddBox(builder, part.low, part.high, UvMap{ CellRect(atlas, *cell, 1) });
    }
    return true;
}

// Packs the parallel arrays into the serialized layout: one interleaved vertex stream, 16-bit
// indices and a single submesh. The arrays must agree on the vertex count, which is taken from the
// positions alone.
nlohmann::json GeneratedMeshFields(const GeneratedMesh& mesh)
{
    const std::size_t count = mesh.positions.size() / 3;
    // An empty mesh keeps zero bounds. Otherwise the first vertex replaces the zeros, so the
    // origin does not count as a point of a mesh that lies away from it.
    float low[3] = { 0, 0, 0 }, high[3] = { 0, 0, 0 };
    for (std::size_t i = 0; i < count; ++i)
        for (int a = 0; a < 3; ++a)
        {
            const float p = mesh.positions[3 * i + std::size_t(a)];
            low[a] = i == 0 ? p : std::min(low[a], p);
            high[a] = i == 0 ? p : std::max(high[a], p);
        }
    // Vertex (0x01), Normal (0x02), Color (0x04) and TexCoord0 (0x08) interleaved in stream 0.
    const int channelMask = 0x0F, stride = 36;
    nlohmann::json vertexBytes = nlohmann::json::array();
    for (std::size_t i = 0; i < count; ++i)
    {
        // The write order must match the channel offsets below: 12 bytes of position, 12 of
        // normal, 4 of colour and 8 of UV add up to the stride of 36.
        for (int a = 0; a < 3; ++a)
            AppendBytes(vertexBytes, mesh.positions[3 * i + std::size_t(a)]);
        for (int a = 0; a < 3; ++a)
            AppendBytes(vertexBytes, mesh.normals[3 * i + std::size_t(a)]);
        // Colours shrink to a byte each, rounded: 0.85 becomes 216.75 and is stored as 217. The
        // clamp keeps values outside 0 to 1 from leaving the byte range.
        for (int a = 0; a < 4; ++a)
            vertexBytes.push_back(int(std::lround(std::clamp(mesh.colours[4 * i + std::size_t(a)], 0.0f, 1.0f) * 255.0f)));
        for (int a = 0; a < 2; ++a)
            AppendBytes(vertexBytes, mesh.uvs[2 * i + std::size_t(a)]);
    }
    nlohmann::json indexBytes = nlohmann::json::array();
    // Each index takes two bytes, so a mesh has to stay within 65536 vertices. The largest made
    // here is the broken type 10, whose two boxes give six shards and 144 vertices.
    for (int index : mesh.triangles)
        AppendBytes(indexBytes, std::uint16_t(index));
    // (offset, format, dimension) of Vertex, Normal, Color, TexCoord0, TexCoord1, Tangent; format
    // 0 is float, 2 four bytes of colour counted as one component.
    const int channels[6][3] = { { 0, 0, 3 }, { 12, 0, 3 }, { 24, 2, 1 }, { 28, 0, 2 }, { 0, 0, 0 }, { 0, 0, 0 } };
    nlohmann::json channelList = nlohmann::json::array();
    for (const auto& c : channels)
        channelList.push_back({ { "stream", 0 }, { "offset", c[0] }, { "format", c[1] }, { "dimension", c[2] } });
    nlohmann::json streams = nlohmann::json::array();
    // Only the first stream carries data; the three after it are empty objects that fill the list
    // up to four.
    streams.push_back({ { "channelMask", channelMask }, { "offset", 0 }, { "stride", stride } });
    for (int s = 1; s < 4; ++s)
        streams.push_back(nlohmann::json::object());
    const nlohmann::json bounds = Box(low, high);
    // The index count is the number of indices, not of triangles: a single box gives 36. The one
    // submesh spans the whole mesh, so both share the same bounds.
    const nlohmann::json subMesh = { { "firstByte", 0 }, { "indexCount", mesh.triangles.size() }, { "topology", 0 }, { "firstVertex", 0 },
        { "vertexCount", count }, { "localAABB", bounds } };
    return { { "m_SubMeshes", nlohmann::json::array({ subMesh }) }, { "m_MeshCompression", 0 }, { "m_StreamCompression", 0 },
        { "m_IsReadable", true }, { "m_KeepVertices", false }, { "m_KeepIndices", false }, { "m_IndexBuffer", indexBytes },
        { "m_VertexData",
            { { "m_CurrentChannels", channelMask }, { "m_VertexCount", count }, { "m_Channels", channelList }, { "m_Streams", streams },
                { "m_DataSize", vertexBytes } } },
        { "m_LocalAABB", bounds } };
}

// Cells are appended without clearing, so pass a fresh atlas. A false return may leave it partly
// filled.
bool ReadMeshAtlas(const nlohmann::json& recipe, MeshAtlas& atlas)
{
    if (!recipe.is_object() || !recipe.contains("width") || !recipe.contains("height") || !recipe.contains("cells")
        || !recipe["width"].is_number_integer() || !recipe["height"].is_number_integer() || !recipe["cells"].is_array())
        return false;
    atlas.width = recipe["width"].get<int>();
    atlas.height = recipe["height"].get<int>();
    for (const nlohmann::json& cell : recipe["cells"])
    {
        if (!cell.is_object() || !cell.contains("name") || !cell["name"].is_string() || !cell.contains("rect") || !cell["rect"].is_array()
            || cell["rect"].size() != 4)
            return false;
        // The four whole numbers are x, y, width and height, with y counted from the atlas's top
        // as CellRect reads it.
        const nlohmann::json& r = cell["rect"];
        for (const nlohmann::json& n : r)
            if (!n.is_number_integer())
                return false;
        atlas.cells.push_back({ cell["name"].get<std::string>(), r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>() });
    }
    // CellRect divides by both sizes, so a zero or negative one is refused here.
    return atlas.width > 0 && atlas.height > 0;
}

namespace
{
    void ExpandMesh(nlohmann::json& asset, const std::map<std::string, const nlohmann::json*>& atlases, const JsonPath& at, BuildErrors& errors)
    {
        // A copy, because the next step removes the original from the asset. The recipe is erased
        // even when it turns out wrong, so the key does not stay behind in the expanded
        // description.
        const nlohmann::json recipe = asset["mesh"];
        const JsonPath where = at.Key("mesh");
        asset.erase("mesh");
        // Exactly two keys are accepted, which rules out a recipe that names both a grocery and a
        // prop as well as misspelt extras.
        if (!recipe.is_object() || !recipe.contains("atlas") || !recipe["atlas"].is_string() || recipe.size() != 2)
        {
            errors.Add(where, "a mesh recipe is { \"grocery\" | \"broken\" | \"prop\": ..., \"atlas\": <atlas asset path> }");
            return;
        }
        const auto atlasEntry = atlases.find(recipe["atlas"].get<std::string>());
        MeshAtlas atlas;
        if (atlasEntry == atlases.end() || !ReadMeshAtlas(*atlasEntry->second, atlas))
        {
            errors.Add(where.Key("atlas"), "there is no atlas recipe " + recipe["atlas"].dump() + " among these assets");
            return;
        }
        // The class may be left out; it is filled in below once the mesh is made.
        if (const auto cls = asset.find("class"); cls != asset.end() && *cls != "Mesh")
        {
            errors.Add(at.Key("class"), "an asset with a mesh recipe is a Mesh, not " + cls->dump());
            return;
        }
        GeneratedMesh mesh;
        std::string problem;
        bool made = false;
        // The value's kind is part of the choice: "grocery" with a text instead of a number
        // matches no branch and gets the general message.
        if (recipe.contains("grocery") && recipe["grocery"].is_number_integer())
            made = MakeGroceryMesh(recipe["grocery"].get<int>(), false, atlas, mesh, problem);
        else if (recipe.contains("broken") && recipe["broken"].is_number_integer())
            made = MakeGroceryMesh(recipe["broken"].get<int>(), true, atlas, mesh, problem);
        else if (recipe.contains("prop") && recipe["prop"].is_string())
            made = MakePropMesh(recipe["prop"].get<std::string>(), atlas, mesh, problem);
        else
            problem = "a mesh recipe names a \"grocery\" or \"broken\" type (a number) or a \"prop\" (a name)";
        if (!made)
        {
            errors.Add(where, problem);
            return;
        }
        asset["class"] = "Mesh";
        nlohmann::json fields = GeneratedMeshFields(mesh);
        // Fields written by hand win over the generated ones. Each replaces the whole value under
        // its key, so a given "m_VertexData" is not merged with the generated one.
        if (asset.contains("fields") && asset["fields"].is_object())
            for (auto item = asset["fields"].begin(); item != asset["fields"].end(); ++item)
                fields[item.key()] = item.value();
        asset["fields"] = std::move(fields);
    }

    // A component entry with a local position and scale but no rotation; the scale is 1 on each
    // axis unless given.
    nlohmann::json Transform(float x, float y, float z, nlohmann::json scale = { 1, 1, 1 })
    {
        return { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { x, y, z } }, { "m_LocalScale", std::move(scale) } } } };
    }

    nlohmann::json Ref(const std::string& path) { return { { "ref", path } }; }

    // Sets a script component's field when the description left it out.
    void FillField(nlohmann::json& components, const std::vector<std::string>& scripts, const std::string& field, const nlohmann::json& value)
    {
        // Works on every component whose script is in the list, and does nothing when the prefab
        // has no component array.
        if (!components.is_array())
            return;
        for (nlohmann::json& component : components)
        {
            if (!component.is_object() || !component.contains("script") || !component["script"].is_string()
                || std::find(scripts.begin(), scripts.end(), component["script"].get<std::string>()) == scripts.end())
                continue;
            // Indexing creates the entry when it is absent, as null, which then becomes an empty
            // object. A value the description already gives is kept, even when it is null.
            nlohmann::json& fields = component["fields"];
            if (fields.is_null())
                fields = nlohmann::json::object();
            if (fields.is_object() && !fields.contains(field))
                fields[field] = value;
        }
    }

    // Replaces the recipe with the child objects of a grocery prefab: bounds, two sets of
    // colliders, the model, shadows and, unless broken, the pupils. It then points the grocery's
    // scripts at those children where the description has not done so itself.
    void ExpandGroceryParts(nlohmann::json& prefab, const JsonPath& at, BuildErrors& errors)
    {
        const nlohmann::json recipe = prefab["groceryParts"];
        const JsonPath where = at.Key("groceryParts");
        prefab.erase("groceryParts");
        auto text = [&](const char* key, bool required) -> std::string {
            // A key of the wrong kind counts as absent: it is reported for a required key and
            // passed over for an optional one.
            if (recipe.is_object() && recipe.contains(key) && recipe[key].is_string())
                return recipe[key].get<std::string>();
            if (required)
                errors.Add(where.Key(key), std::string("the grocery parts need \"") + key + "\" (a path or a name)");
            return "";
        };
        // The type must be valid before anything else is read, since the shape table and PlaceFace
        // are indexed with it unchecked.
        if (!recipe.is_object() || !recipe.contains("type") || !recipe["type"].is_number_integer() || recipe["type"].get<int>() < 1
            || recipe["type"].get<int>() > kGroceryTypeCount)
        {
            errors.Add(where.Key("type"), "the grocery parts name a grocery \"type\" from 1 to " + std::to_string(kGroceryTypeCount));
            return;
        }
        if (!prefab.contains("path") || !prefab["path"].is_string())
            return; // the builder reports a prefab without its path
        static const char* const kKeys[] = { "type", "broken", "mesh", "material", "shadowMesh", "pupilMesh", "gridChildTag", "physicsChildTag",
            "shadowTag", "modelName" };
        // Unknown keys are reported but do not stop the expansion, so one run can report several
        // problems.
        for (auto item = recipe.begin(); item != recipe.end(); ++item)
            if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return item.key() == k; }) == std::end(kKeys))
                errors.Add(where.Key(item.key()), "the grocery parts have no \"" + item.key() + "\"");
        const int type = recipe["type"].get<int>();
        const bool broken = recipe.contains("broken") && recipe["broken"].is_boolean() && recipe["broken"].get<bool>();
        const std::string root = prefab["path"].get<std::string>();
        const std::string mesh = text("mesh", true), material = text("material", true), shadowMesh = text("shadowMesh", true);
        const std::string gridTag = text("gridChildTag", true), physicsTag = text("physicsChildTag", true), shadowTag = text("shadowTag", true);
        // A broken grocery has no pupils, so the recipe is not asked for their mesh.
        const std::string pupilMesh = broken ? "" : text("pupilMesh", true);
        // The model's object: the one the body clips animate, when the recipe names it.
        std::string modelName = text("modelName", false);
        if (modelName.empty())
            modelName = "Model";

        const GroceryShape& shape = kShapes[type];
        int w = 0, h = 0;
        GroceryFootprint(type, w, h);
        // A box's centre from the middle of the bounding square, where the prefab's origin lies.
        const auto centreOf = [&](const GroceryBox& b) {
            // For type 10, with a 2 × 2 footprint, the lower box is centred at (0, -0.5) and the
            // upper one at (-0.5, 0.5). MakeGroceryMesh centres the body the same way, which keeps
            // the colliders on it.
            return std::pair<float, float>(float(b.x) + float(b.width) / 2 - float(w) / 2, float(b.y) + float(b.height) / 2 - float(h) / 2);
        };
        // Children written by hand stay in front; the generated ones are appended after them.
        nlohmann::json& children = prefab["gameObjects"];
        if (children.is_null())
            children = nlohmann::json::array();
        const nlohmann::json materials = nlohmann::json::array({ Ref(material) });
        for (std::size_t i = 0; i < shape.boxes.size(); ++i)
        {
            const GroceryBox& b = shape.boxes[i];
            const auto [cx, cy] = centreOf(b);
            const std::string n = std::to_string(i);
            children.push_back({ { "path", "Bounds" + n },
                { "components", { Transform(cx, cy, 0), { { "script", "BoundsGizmo" }, { "fields", { { "size", { b.width, b.height, 1 } } } } } } } });
        }
        children.push_back({ { "path", "GridCollider" }, { "tag", gridTag } });
        // Holds the same cells as the grid collider but starts inactive, so only the grid set is
        // live at first.
        children.push_back({ { "path", "PhysicsCollider" }, { "tag", physicsTag }, { "active", false } });
        for (const char* holder : { "GridCollider", "PhysicsCollider" })
            for (std::size_t i = 0; i < shape.boxes.size(); ++i)
            {
                const GroceryBox& b = shape.boxes[i];
                const auto [cx, cy] = centreOf(b);
                // Each collider is 0.02 smaller than its cells, 1.98 × 0.98 for a 2 × 1 box, so
                // colliders of neighbouring groceries leave a small gap instead of touching.
                children.push_back({ { "path", std::string(holder) + "/Cell" + std::to_string(i) },
                    { "components",
                        { Transform(cx, cy, 0),
                            { { "class", "BoxCollider" }, { "fields", { { "m_Size", { float(b.width) - 0.02f, float(b.height) - 0.02f, 1 } } } } } } } });
            }
        children.push_back({ { "path", modelName },
            { "components",
                { Transform(0, 0, 0), { { "class", "MeshFilter" }, { "fields", { { "m_Mesh", Ref(mesh) } } } },
                    { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", materials } } } } } } });
        // The shadow falls from each box, down and to the right, behind the body: one quad a box,
        // so a grocery that leaves a cell of its bounding square empty casts none there.
        children.push_back({ { "path", "Shadow" }, { "tag", shadowTag }, { "components", { Transform(0, 0, 0) } } });
        for (std::size_t i = 0; i < shape.boxes.size(); ++i)
        {
            const GroceryBox& b = shape.boxes[i];
            const auto [cx, cy] = centreOf(b);
            // At z 0.55 the quad lies behind the body's back at 0.45. With the one-unit shadow
            // prop, an apple's shadow is 0.9 wide and reaches x 0.57, showing 0.1 beyond the
            // body's edge at 0.47.
            children.push_back({ { "path", "Shadow/Box" + std::to_string(i) },
                { "components",
                    { Transform(cx + 0.12f, cy - 0.12f, 0.55f, { float(b.width) - 0.1f, float(b.height) - 0.1f, 1 }),
                        { { "class", "MeshFilter" }, { "fields", { { "m_Mesh", Ref(shadowMesh) } } } },
                        { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", materials } } } } } } });
        }
        // May add a new key to the prefab while `children` is still in use below; that reference
        // stays valid because the library's default JSON objects are maps, whose other entries do
        // not move.
        nlohmann::json& components = prefab["components"];
        const std::vector<std::string> groceries = { "QOB_Grocery", "QOB_Critter" };
        // The reference is built from the prefab's path and the model's name, so it has to use the
        // same name as the child made above.
        FillField(components, groceries, "mainRenderer", { { "ref", root + "/" + modelName }, { "component", "MeshRenderer" } });
        if (broken)
            return;
        const FacePlace face = PlaceFace(type);
        for (int side = 0; side < 2; ++side)
        {
            const char* name = side == 0 ? "PupilLeft" : "PupilRight";
            // The face centre and eye height come from PlaceFace, as for the mesh's eye patch, so
            // the pupils land on the eyes. Milk, at scale 2, has them at x -0.336 and 0.336.
            const float x = face.cx + (side == 0 ? -0.168f : 0.168f) * face.scale;
            children.push_back({ { "path", name },
                { "components",
                    { Transform(x, face.eyesY, kPupilZ, { face.scale, face.scale, 1 }),
                        { { "class", "MeshFilter" }, { "fields", { { "m_Mesh", Ref(pupilMesh) } } } },
                        { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", materials } } } }, { { "script", "EyePupil" } } } } });
        }
        FillField(components, { "QOB_GroceryAnim" }, "model", Ref(root + "/" + modelName));
        // The references ask for the pupil's script rather than its object, so the names here must
        // match the two children just made.
        FillField(components, { "EyeController" }, "pupilA", { { "ref", root + "/PupilLeft" }, { "script", "EyePupil" } });
        FillField(components, { "EyeController" }, "pupilB", { { "ref", root + "/PupilRight" }, { "script", "EyePupil" } });
    }

    void ExpandOwner(nlohmann::json& owner, const JsonPath& at, BuildErrors& errors)
    {
        if (!owner.is_object())
            return;
        // Points at the recipes inside the asset list. Expanding a mesh changes keys of single
        // assets but neither resizes the list nor touches an "atlas" entry, so the pointers stay
        // good for the whole loop.
        std::map<std::string, const nlohmann::json*> atlases;
        if (auto assets = owner.find("assets"); assets != owner.end() && assets->is_array())
        {
            // All atlases are gathered before any mesh is made, so a mesh may come before its
            // atlas in the list. When two share a path, the later one counts. Atlases of another
            // owner are not seen.
            for (const nlohmann::json& asset : *assets)
                if (asset.is_object() && asset.contains("atlas") && asset.contains("path") && asset["path"].is_string())
                    atlases[asset["path"].get<std::string>()] = &asset["atlas"];
            for (std::size_t i = 0; i < assets->size(); ++i)
                if ((*assets)[i].is_object() && (*assets)[i].contains("mesh"))
                    ExpandMesh((*assets)[i], atlases, at.Key("assets").Index(i), errors);
        }
        if (auto prefabs = owner.find("prefabs"); prefabs != owner.end() && prefabs->is_array())
            for (std::size_t i = 0; i < prefabs->size(); ++i)
                if ((*prefabs)[i].is_object() && (*prefabs)[i].contains("groceryParts"))
                    ExpandGroceryParts((*prefabs)[i], at.Key("prefabs").Index(i), errors);
    }

    // Turns references into a prefab (its root or below) into references into its copy.
    void Retarget(nlohmann::json& value, const std::string& from, const std::string& to)
    {
        if (value.is_object())
        {
            if (auto ref = value.find("ref"); ref != value.end() && ref->is_string())
            {
                // With `from` "Foods/Milk" and `to` "Shelf/M1", "Foods/Milk/Model" becomes
                // "Shelf/M1/Model". "Foods/MilkBox" stays as it is, because the character after
                // the prefix has to be a slash.
                const std::string path = ref->get<std::string>();
                if (path == from)
                    *ref = to;
                else if (path.size() > from.size() && path.compare(0, from.size(), from) == 0 && path[from.size()] == '/')
                    *ref = to + path.substr(from.size());
            }
            // Goes into every member, so references nested at any depth inside component fields
            // are found.
            for (auto item = value.begin(); item != value.end(); ++item)
                Retarget(item.value(), from, to);
        }
        else if (value.is_array())
            for (nlohmann::json& item : value)
                Retarget(item, from, to);
    }
}

bool ExpandGameplayContent(nlohmann::json& description, BuildErrors& errors)
{
    // Counting from here lets the result speak for this call alone; errors the caller collected
    // earlier do not make it fail.
    const std::size_t problems = errors.Count();
    if (!description.is_object())
        return true;
    if (auto resources = description.find("resources"); resources != description.end())
        ExpandOwner(*resources, JsonPath().Key("resources"), errors);
    if (auto levels = description.find("levels"); levels != description.end() && levels->is_array())
        for (std::size_t i = 0; i < levels->size(); ++i)
            ExpandOwner((*levels)[i], JsonPath().Key("levels").Index(i), errors);
    // Placing comes last and only after a clean expansion: an instance copies its prefab's
    // children, and those of a grocery exist only once its parts are expanded.
    return errors.Count() == problems && PlacePrefabInstances(description, errors);
}

bool ExpandLevelFiles(
    nlohmann::json& description, BuildErrors& errors, const std::string& baseFolder, ContentOrigins* origins)
{
    const std::size_t problems = errors.Count();
    if (!description.is_object() || !description.contains("levels") || !description["levels"].is_array())
        return true;
    // One read per file, however many levels name it.
    std::map<std::string, nlohmann::json> read;
    nlohmann::json& levels = description["levels"];
    // Every level gets the same `read` map, and the level's JSON path is passed along so that
    // errors can name their place.
    for (std::size_t i = 0; i < levels.size(); ++i)
        MergeContentFiles(levels[i], JsonPath().Key("levels").Index(i), baseFolder, kLevelFiles, read, errors, origins);
    return errors.Count() == problems;
}

// Replaces each "instanceOf" entry with a copy of the named prefab, its root followed by its
// children, with paths and inner references moved to the new place. Only prefabs of the same level
// can be named.
bool PlacePrefabInstances(nlohmann::json& description, BuildErrors& errors)
{
    const std::size_t problems = errors.Count();
    if (!description.is_object() || !description.contains("levels") || !description["levels"].is_array())
        return true;
    nlohmann::json& levels = description["levels"];
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        nlohmann::json& level = levels[i];
        if (!level.is_object() || !level.contains("gameObjects") || !level["gameObjects"].is_array())
            continue;
        std::map<std::string, const nlohmann::json*> prefabs;
        if (level.contains("prefabs") && level["prefabs"].is_array())
            for (const nlohmann::json& prefab : level["prefabs"])
                if (prefab.is_object() && prefab.contains("path") && prefab["path"].is_string())
                    prefabs[prefab["path"].get<std::string>()] = &prefab;
        // A new list is built because one entry can turn into several. Ordinary objects are
        // carried over unchanged and in their order.
        nlohmann::json placed = nlohmann::json::array();
        const nlohmann::json& objects = level["gameObjects"];
        for (std::size_t k = 0; k < objects.size(); ++k)
        {
            const nlohmann::json& entry = objects[k];
            if (!entry.is_object() || !entry.contains("instanceOf"))
            {
                placed.push_back(entry);
                continue;
            }
            const JsonPath at = JsonPath().Key("levels").Index(i).Key("gameObjects").Index(k);
            // A name that is not a text is treated like an unknown one. The entry is then reported
            // and dropped, and the loop goes on to find further problems.
            const auto prefab = entry["instanceOf"].is_string() ? prefabs.find(entry["instanceOf"].get<std::string>()) : prefabs.end();
            if (prefab == prefabs.end() || !entry.contains("path") || !entry["path"].is_string())
            {
                errors.Add(at.Key("instanceOf"), "a placed prefab has its \"path\" and names a prefab of the level: " + entry["instanceOf"].dump());
                continue;
            }
            const std::string from = prefab->first, to = entry["path"].get<std::string>();
            // Works on a copy, so the definition stays intact for the next instance. The children
            // come out of the root because the level's object list is flat and ties them to it by
            // path.
            nlohmann::json root = *prefab->second;
            nlohmann::json children = root.contains("gameObjects") ? root["gameObjects"] : nlohmann::json::array();
            root.erase("gameObjects");
            root["path"] = to;
            // These keys replace the prefab's own values when the entry has them; otherwise the
            // prefab's values remain.
            for (const char* key : { "tag", "layer", "active", "name", "parent" })
                if (entry.contains(key))
                    root[key] = entry[key];
            for (auto item = entry.begin(); item != entry.end(); ++item)
                if (item.key() != "path" && item.key() != "instanceOf" && item.key() != "position" && item.key() != "tag" && item.key() != "layer"
                    && item.key() != "active" && item.key() != "name" && item.key() != "parent")
                    errors.Add(at.Key(item.key()), "a placed prefab takes \"path\", \"instanceOf\", \"position\", \"tag\", \"layer\", \"active\", \"name\" and \"parent\"");
            if (entry.contains("position"))
            {
                // The position belongs to the transform component: an existing one keeps its scale
                // and other fields, and a prefab without one gets a new transform at the front of
                // its components.
                nlohmann::json& components = root["components"];
                if (components.is_null())
                    components = nlohmann::json::array();
                bool set = false;
                for (nlohmann::json& c : components)
                    if (c.is_object() && c.value("class", "") == "Transform")
                    {
                        c["fields"]["m_LocalPosition"] = entry["position"];
                        set = true;
                    }
                if (!set)
                    components.insert(components.begin(), { { "class", "Transform" }, { "fields", { { "m_LocalPosition", entry["position"] } } } });
            }
            // Changes "ref" values only, so the path set above is unaffected. References to assets
            // or to other prefabs do not match and stay.
            Retarget(root, from, to);
            placed.push_back(std::move(root));
            for (nlohmann::json& child : children)
            {
                // A child's path is relative to its prefab, so "Model" becomes "Shelf/M1/Model"
                // for an instance placed at "Shelf/M1".
                if (child.is_object() && child.contains("path") && child["path"].is_string())
                    child["path"] = to + "/" + child["path"].get<std::string>();
                Retarget(child, from, to);
                placed.push_back(std::move(child));
            }
        }
        // The swap has to wait until the loop is over, since `objects` and `entry` refer to the
        // old list.
        level["gameObjects"] = std::move(placed);
    }
    return errors.Count() == problems;
}
