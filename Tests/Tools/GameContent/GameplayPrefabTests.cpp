// The gameplay's generated models and prefab parts, over the game's own description of them
// (Tools/GameContent/Prefabs/Gameplay.json): every model closed where it should be, with unit
// normals that face out and UVs inside the atlas cells it names, every grocery's face vertices
// first in the ranges the face animation reads, the face frames pointing at drawings; the grocery
// parts on whole units; the recipes it refuses; a prefab placed in a level.

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Utilities/FileUtilities.h"
#include "Tools/DataBuilder/BuildErrors.h"
#include "Tools/GameContent/GameMeshes.h"
#include "Tools/GameContent/SpriteAtlases.h"
#include "Tools/GameContent/GroceryTable.h"
#include "Tests/Tools/GameContent/AtlasRecipe.h"

namespace
{
    // EXPECT is used rather than ASSERT because this function returns a value, and a fatal
    // assertion compiles only where the function returns void. If the file can't be read, `text`
    // stays empty and the parse below throws, which ends the test that asked for the description.
    nlohmann::json GameplayDescription()
    {
        const std::string content = ORVEL_GAME_CONTENT;
        std::string text;
        // Cutting at the last slash gives the folder that holds the content description:
        // "a/b/Content.json" becomes "a/b", and the gameplay description is looked up beneath it.
        // The same cut gives the base folder for the grocery expansion below and for the atlas
        // drawing further down.
        EXPECT_TRUE(ReadFileToString(content.substr(0, content.rfind('/')) + "/Prefabs/Gameplay.json", text));
        // The kinds' prefabs, meshes and cells, as the content program makes them from the grocery table.
        nlohmann::json description = nlohmann::json::parse(text);
        // The expansion changes `description` in place, so the tests see the prefabs and meshes
        // made for the kinds next to those written out in the file.
        BuildErrors errors;
        EXPECT_TRUE(ExpandGroceryKinds(description, JsonPath(), content.substr(0, content.rfind('/')), errors));
        return description;
    }

    // An atlas recipe of the description by the game name of its path.
    nlohmann::json AtlasRecipe(const nlohmann::json& description, const std::string& gameName)
    {
        // The path is compared as a whole object, so an asset whose path is a plain string doesn't
        // match, nor does one with further keys. `contains` must come first: on a const json,
        // operator[] with a missing key is undefined rather than null.
        for (const nlohmann::json& asset : description["assets"])
            if (asset.contains("atlas") && asset["path"] == nlohmann::json({ { "gameName", gameName } }))
                return asset["atlas"];
        ADD_FAILURE() << "no atlas " << gameName;
        return nlohmann::json();
    }

    MeshAtlas Atlas(const nlohmann::json& recipe)
    {
        MeshAtlas atlas;
        EXPECT_TRUE(ReadMeshAtlas(recipe, atlas));
        return atlas;
    }

    struct Point3 { float x, y, z; };

    // Positions and normals are flat arrays with three floats to a vertex, so vertex 2 sits at
    // elements 6, 7 and 8. The index is not checked here; callers keep it below positions.size() /
    // 3.
    Point3 Position(const GeneratedMesh& m, int i) { return { m.positions[3 * i], m.positions[3 * i + 1], m.positions[3 * i + 2] }; }
    Point3 Normal(const GeneratedMesh& m, int i) { return { m.normals[3 * i], m.normals[3 * i + 1], m.normals[3 * i + 2] }; }

    bool InsideCell(const MeshAtlas& atlas, const MeshAtlas::Cell& cell, float u, float v)
    {
        // V runs up from the bottom of the page while cells are measured down from its top, hence
        // the flip: on a page 512 high, v = 0.75 lies 128 texels from the top. The edges count as
        // inside, and the thousandth of a texel on each side absorbs float rounding.
        const float x = u * float(atlas.width), yFromTop = (1.0f - v) * float(atlas.height);
        return x >= float(cell.x) - 1e-3f && x <= float(cell.x + cell.width) + 1e-3f && yFromTop >= float(cell.y) - 1e-3f
            && yFromTop <= float(cell.y + cell.height) + 1e-3f;
    }

    // The problems of the closed part of a model (its vertices from `closedFrom`): an edge that is
    // not met exactly once in each direction by the triangles (by position, so the vertices a face
    // of its own repeats still join up), a normal that is not of unit length, a triangle facing
    // against its vertices' normals.
    std::vector<std::string> ClosedProblems(const GeneratedMesh& mesh)
    {
        std::vector<std::string> problems;
        using Key = std::tuple<long, long, long>;
        // Corners are matched on a grid of a thousandth of a unit, so 0.1231 and 0.1234 both
        // become 123. This hides rounding differences between copies of a corner, but it also
        // means that a model's real details must be coarser than the grid or separate corners
        // would merge.
        auto key = [&](int i) {
            const Point3 p = Position(mesh, i);
            return Key(std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000));
        };
        // Counts directed edges: A to B and B to A are separate entries. In a closed surface with
        // consistent winding, two neighbouring triangles run along their shared edge in opposite
        // directions, so a tetrahedron gives 12 entries of 1, forming 6 opposite pairs.
        std::map<std::pair<Key, Key>, int> edges;
        for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
        {
            const int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
            // The first corner decides which part a triangle belongs to. One that starts in the
            // face is skipped here even if it ends in the body; for groceries, the range check on
            // the face's triangles catches that case.
            if (a < mesh.closedFrom)
                continue;
            if (b < mesh.closedFrom || c < mesh.closedFrom)
                problems.push_back("a triangle joins the face to the body");
            for (auto [from, to] : { std::pair(a, b), std::pair(b, c), std::pair(c, a) })
                ++edges[{ key(from), key(to) }];
            const Point3 pa = Position(mesh, a), pb = Position(mesh, b), pc = Position(mesh, c), n = Normal(mesh, a);
            const Point3 e1 = { pb.x - pa.x, pb.y - pa.y, pb.z - pa.z }, e2 = { pc.x - pa.x, pc.y - pa.y, pc.z - pa.z };
            // The cross product of two sides points where the winding faces. With a = (0,0,0), b =
            // (0,1,0), c = (1,0,0) it is (0,0,-1), towards the camera. It isn't normalised since
            // just the sign of the dot product matters, and a triangle without area gives zero and
            // is reported as well.
            const Point3 face = { e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x };
            if (face.x * n.x + face.y * n.y + face.z * n.z <= 0)
                problems.push_back("triangle " + std::to_string(t / 3) + " faces against its normal");
        }
        for (const auto& [edge, count] : edges)
        {
            // A hole shows up as an edge with no opposite entry and reads "1 times one way and 0
            // the other". Where both directions exist but one is used twice, each direction is
            // reported, so one bad edge can give two lines.
            const auto back = edges.find({ edge.second, edge.first });
            if (count != 1 || back == edges.end() || back->second != 1)
                problems.push_back("an edge is met " + std::to_string(count) + " times one way and "
                    + std::to_string(back == edges.end() ? 0 : back->second) + " the other");
        }
        for (int i = mesh.closedFrom; i < int(mesh.positions.size() / 3); ++i)
        {
            const Point3 n = Normal(mesh, i);
            // The squared length is compared, which saves the root; near 1, a tolerance of 1e-4 on
            // the square is about 5e-5 on the length itself.
            if (std::fabs(n.x * n.x + n.y * n.y + n.z * n.z - 1.0f) > 1e-4f)
                problems.push_back("vertex " + std::to_string(i) + " has a normal that is not of unit length");
        }
        // Without this, a mesh with no triangles past `closedFrom` would pass the edge and facing
        // checks simply by having nothing to check.
        if (edges.empty())
            problems.push_back("no closed part");
        return problems;
    }

    // Runs each type twice, whole and broken. A whole mesh is expected to hold its face vertices
    // first and its body from `closedFrom` on, and the checks split along that border: the closed
    // surface and the footprint for the body, the animation ranges and the face cells for what
    // comes before it.
    TEST(GameMeshes, EveryGroceryModelIsClosedWithItsFaceFirstAndItsUvsInsideItsCells)
    {
        const nlohmann::json description = GameplayDescription();
        const MeshAtlas atlas = Atlas(AtlasRecipe(description, "GroceryAtlasPath"));
        MeshAtlas::Cell eyes, mouth;
        // The two spans are the same for all types, since the face drawings are shared while each
        // type has a body cell of its own. They are settled once, fatally, because the face checks
        // below compare against them.
        ASSERT_TRUE(atlas.Span("eyes", eyes) && atlas.Span("mouth", mouth));
        for (int type = 1; type <= kGroceryTypeCount; ++type)
            for (bool broken : { false, true })
            {
                SCOPED_TRACE("type " + std::to_string(type) + (broken ? " broken" : ""));
                GeneratedMesh mesh;
                std::string problem;
                ASSERT_TRUE(MakeGroceryMesh(type, broken, atlas, mesh, problem)) << problem;
                const int vertices = int(mesh.positions.size() / 3);
                // The lengths are checked fatally before anything else, because `ClosedProblems`
                // and the loops below index normals and UVs by vertex number with no bounds check
                // of their own.
                ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
                ASSERT_EQ(mesh.uvs.size(), std::size_t(2 * vertices));
                for (const std::string& p : ClosedProblems(mesh))
                    ADD_FAILURE() << p;

                // The face: the eye and the mouth vertices exactly where the animation's tables
                // say, facing the camera in front of the body, their UVs on the base frames.
                const FaceRange eyeRange = GroceryEyeRange(type), mouthRange = GroceryMouthRange(type);
                // A broken grocery has no face, so its closed part starts at vertex 0 and the
                // whole mesh must be closed. For a whole one, with say 8 eye and 4 mouth vertices,
                // the body would have to start at vertex 12.
                EXPECT_EQ(mesh.closedFrom, broken ? 0 : eyeRange.count + mouthRange.count);
                float bodyFront = 1e9f;
                // The camera looks along +z, so the body's smallest z is its nearest point. Face
                // vertices must be strictly nearer than that; at equal depth the face and the body
                // would compete for the same pixels.
                for (int i = mesh.closedFrom; i < vertices; ++i)
                    bodyFront = std::fmin(bodyFront, Position(mesh, i).z);
                if (!broken)
                    for (const auto& [range, span] : { std::pair(eyeRange, eyes), std::pair(mouthRange, mouth) })
                        for (int i = range.start; i < range.start + range.count; ++i)
                        {
                            EXPECT_LT(Position(mesh, i).z, bodyFront) << "face vertex " << i;
                            // Compared exactly, without a tolerance: the face is flat, and its
                            // normals must be precisely -1 in z.
                            EXPECT_EQ(Normal(mesh, i).z, -1.0f) << "face vertex " << i;
                            EXPECT_TRUE(InsideCell(atlas, span, mesh.uvs[2 * i], mesh.uvs[2 * i + 1])) << "face vertex " << i << " in " << span.name;
                        }
                // Each triangle of the face stays inside one of the two ranges.
                for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
                {
                    const int a = mesh.triangles[t];
                    if (a >= mesh.closedFrom)
                        continue;
                    // A face triangle that doesn't start in the eye range is held to the mouth
                    // range, so one that starts in neither fails too. Eyes and mouth are moved by
                    // separate offsets, and a triangle with corners in both would be stretched
                    // over the atlas as soon as one moved without the other.
                    const FaceRange& range = a >= eyeRange.start && a < eyeRange.start + eyeRange.count ? eyeRange : mouthRange;
                    for (int k = 0; k < 3; ++k)
                        EXPECT_TRUE(mesh.triangles[t + k] >= range.start && mesh.triangles[t + k] < range.start + range.count);
                }

                // The body: its own cell's UVs, inside the footprint (pivot at its centre). The
                // cell is the picture of the whole footprint, in its proportions, and every body
                // vertex shows the point of the picture it lies in front of (within half a texel).
                const MeshAtlas::Cell* body = atlas.Find((broken ? "broken" : "body") + std::to_string(type));
                ASSERT_NE(body, nullptr);
                int width = 0, height = 0;
                GroceryFootprint(type, width, height);
                // Proportions are compared by cross-multiplying, which stays in whole numbers: a
                // footprint of 2 by 3 with a cell of 128 by 192 gives 128 * 3 = 384 = 192 * 2.
                EXPECT_EQ(body->width * height, body->height * width) << body->name << " is not in the footprint's proportions";
                // Collects the highest body vertex for the check after the loop. With a footprint
                // 2 high, whose top edge is at y = 1, a whole grocery must reach above 0.95 and a
                // broken one must stay below 0.6.
                float top = -1e9f;
                for (int i = mesh.closedFrom; i < vertices; ++i)
                {
                    EXPECT_TRUE(InsideCell(atlas, *body, mesh.uvs[2 * i], mesh.uvs[2 * i + 1])) << "body vertex " << i;
                    const Point3 p = Position(mesh, i);
                    EXPECT_TRUE(std::fabs(p.x) < width / 2.0f && std::fabs(p.y) < height / 2.0f) << "body vertex " << i << " outside the footprint";
                    const float texelX = mesh.uvs[2 * i] * float(atlas.width), texelYFromTop = (1.0f - mesh.uvs[2 * i + 1]) * float(atlas.height);
                    // Maps x from the centred footprint to a distance from the cell's left edge.
                    // For width 2 and a cell 128 texels wide, x = -0.5 gives (-0.25 + 0.5) * 128 =
                    // 32. The y check below subtracts instead, because y grows upwards and texels
                    // are counted downwards. The allowance is half a texel plus a hundredth for
                    // rounding.
                    EXPECT_NEAR(texelX, float(body->x) + (p.x / float(width) + 0.5f) * float(body->width), 0.51f) << "body vertex " << i;
                    EXPECT_NEAR(texelYFromTop, float(body->y) + (0.5f - p.y / float(height)) * float(body->height), 0.51f) << "body vertex " << i;
                    top = std::fmax(top, p.y);
                }
                // A whole grocery fills its footprint to its top; a broken one lies in its lower part.
                if (broken)
                    EXPECT_LT(top, height / 2.0f - 0.4f);
                else
                    EXPECT_GT(top, height / 2.0f - 0.05f);
            }
    }

    // Takes the props from the description, not from the generator, so each is built with the
    // atlas its own asset names. The comparison at the end closes the gap this leaves: a prop that
    // no asset describes would otherwise go unbuilt and unnoticed.
    TEST(GameMeshes, EveryPropIsClosedWithItsUvsInsideTheCellsOfItsAtlas)
    {
        const nlohmann::json description = GameplayDescription();
        for (const nlohmann::json& asset : description["assets"])
        {
            // Mesh recipes for groceries carry no "prop" key and are passed over here; the grocery
            // test builds those by type number.
            if (!asset.contains("mesh") || !asset["mesh"].contains("prop"))
                continue;
            const std::string prop = asset["mesh"]["prop"].get<std::string>();
            SCOPED_TRACE(prop);
            const MeshAtlas atlas = Atlas(AtlasRecipe(description, asset["mesh"]["atlas"]["gameName"].get<std::string>()));
            GeneratedMesh mesh;
            std::string problem;
            ASSERT_TRUE(MakePropMesh(prop, atlas, mesh, problem)) << problem;
            for (const std::string& p : ClosedProblems(mesh))
                ADD_FAILURE() << p;
            for (std::size_t i = 0; i < mesh.uvs.size() / 2; ++i)
            {
                // Unlike a grocery's body, a prop may use several cells of its atlas, so lying in
                // any one of them is enough for a vertex.
                bool inside = false;
                for (const MeshAtlas::Cell& cell : atlas.cells)
                    inside = inside || InsideCell(atlas, cell, mesh.uvs[2 * i], mesh.uvs[2 * i + 1]);
                EXPECT_TRUE(inside) << "vertex " << i << " outside every cell";
            }
        }
        // Every prop the generator knows is described.
        std::set<std::string> described;
        for (const nlohmann::json& asset : description["assets"])
            if (asset.contains("mesh") && asset["mesh"].contains("prop"))
                described.insert(asset["mesh"]["prop"].get<std::string>());
        // Comparing sets works in both directions: a name only in the description fails just as
        // one only in the generator does. The two iterators come from two calls, so `PropNames`
        // has to return the same container each time, not a fresh copy.
        EXPECT_EQ(described, std::set<std::string>(PropNames().begin(), PropNames().end()));
    }

    // A face frame moves the face's UVs onto a drawing of the atlas: the base spans moved by each
    // frame's offset stay inside the page and land on drawn texels, and no two frames of one part
    // share an offset.
    TEST(GameMeshes, EveryFaceFrameMovesTheFaceOntoADrawingOfTheAtlas)
    {
        const nlohmann::json description = GameplayDescription();
        const nlohmann::json recipe = AtlasRecipe(description, "GroceryAtlasPath");
        const MeshAtlas atlas = Atlas(recipe);
        const AtlasTable table = AtlasTableOfRecipe(recipe);
        // The table must be free of problems before it is drawn, since the texels drawn from it
        // are what the frame offsets are judged against.
        ASSERT_TRUE(AtlasTableProblems(table).empty());
        const std::string content = ORVEL_GAME_CONTENT;
        std::vector<std::string> problems;
        const std::vector<unsigned char> texels = DrawAtlas(table, content.substr(0, content.rfind('/')), &problems);
        // `problems.front()` is reached only when the check fails, because googletest evaluates
        // the streamed message just for a failure. An empty list is therefore never asked for its
        // first element; the `Lines()[0]` messages in the tests below depend on the same thing.
        EXPECT_TRUE(problems.empty()) << problems.front();
        auto drawnInside = [&](const MeshAtlas::Cell& span, float du, float dv) {
            // Offsets are fractions of the page, turned into whole texels here. A positive dv
            // moves up, which lowers a y counted from the top: on a page of 1024 by 1024, du =
            // 0.125 and dv = -0.25 move the span 128 texels right and 256 down.
            const int x0 = span.x + int(std::lround(du * float(atlas.width))), y0 = span.y - int(std::lround(dv * float(atlas.height)));
            int drawn = 0;
            // The drawn texels are stored bottom row first with four bytes each, alpha last, hence
            // `height - 1 - y` and the + 3. The bounds test inside the loop protects the array
            // when an offset pushes the span off the page; such a span is then refused by the
            // return below, however much of it was drawn.
            for (int y = y0; y < y0 + span.height; ++y)
                for (int x = x0; x < x0 + span.width; ++x)
                    if (x >= 0 && y >= 0 && x < atlas.width && y < atlas.height && texels[std::size_t(((atlas.height - 1 - y) * atlas.width + x) * 4 + 3)] > 0)
                        ++drawn;
            return x0 >= 0 && y0 >= 0 && x0 + span.width <= atlas.width && y0 + span.height <= atlas.height && drawn > 0;
        };
        MeshAtlas::Cell eyes, mouth;
        ASSERT_TRUE(atlas.Span("eyes", eyes) && atlas.Span("mouth", mouth));
        int prefabs = 0;
        for (const nlohmann::json& prefab : description["prefabs"])
            for (const nlohmann::json& component : prefab["components"])
            {
                // `value` supplies an empty string for components that have no "script" key, such
                // as those named by "class", so they are skipped rather than throwing.
                if (component.value("script", "") != "QOB_GroceryAnim")
                    continue;
                ++prefabs;
                // The sets are made anew for each prefab: two groceries may share an offset, but
                // two frames of one grocery may not use the same one for the same part.
                std::set<std::pair<float, float>> eyeOffsets, mouthOffsets;
                for (const nlohmann::json& frame : component["fields"]["faceFrames"])
                {
                    const std::string name = frame["name"].get<std::string>();
                    for (const char* part : { "eyesOffset", "mouthOffset" })
                    {
                        // A frame may move just the eyes or just the mouth, so a missing offset is
                        // not an error. The minimum of three distinct offsets for each part,
                        // checked after the loop, keeps a prefab with no offsets from passing.
                        if (!frame.contains(part))
                            continue;
                        const float du = frame[part][0].get<float>(), dv = frame[part][1].get<float>();
                        const bool isEyes = std::string(part) == "eyesOffset";
                        EXPECT_TRUE(drawnInside(isEyes ? eyes : mouth, du, dv)) << name << " " << part;
                        EXPECT_TRUE((isEyes ? eyeOffsets : mouthOffsets).insert({ du, dv }).second) << name << " repeats an offset";
                    }
                }
                EXPECT_GE(eyeOffsets.size(), 3u);
                EXPECT_GE(mouthOffsets.size(), 3u);
            }
        EXPECT_EQ(prefabs, kGroceryTypeCount) << "every grocery has its face";
    }

    // Expands a small made-up recipe for each type, whole and broken, and compares the resulting
    // child objects with the boxes of the grocery's shape. The names given for meshes, materials
    // and tags are placeholders, so the test needs no real assets.
    TEST(GroceryParts, BoundsBoxesLieOnWholeUnitsAndTheCollidersPupilsAndReferencesAreAdded)
    {
        for (int type = 1; type <= kGroceryTypeCount; ++type)
            for (bool broken : { false, true })
            {
                SCOPED_TRACE("type " + std::to_string(type) + (broken ? " broken" : ""));
                nlohmann::json parts = { { "type", type }, { "mesh", "M" }, { "material", "Mat" }, { "shadowMesh", "S" }, { "gridChildTag", "GridChild" },
                    { "physicsChildTag", "PhysicsChild" }, { "shadowTag", "Shadow" } };
                // The two states take different keys: a broken grocery is marked as such and gets
                // no pupils, while a whole one has to name a pupil mesh.
                if (broken)
                    parts["broken"] = true;
                else
                    parts["pupilMesh"] = "P";
                nlohmann::json description = { { "resources",
                    { { "prefabs",
                        { { { "path", "G" }, { "groceryParts", parts },
                            { "components", { { { "script", "QOB_Grocery" } }, { { "script", "QOB_GroceryAnim" } }, { { "script", "EyeController" } } } } } } } } } };
                BuildErrors errors;
                ASSERT_TRUE(ExpandGameplayContent(description, errors)) << errors.Lines()[0];
                // Taken after the expansion, which rewrites the description in place. From here on
                // the description isn't changed, so this reference and the child pointers
                // collected below stay valid.
                const nlohmann::json& prefab = description["resources"]["prefabs"][0];
                EXPECT_FALSE(prefab.contains("groceryParts"));
                int width = 0, height = 0;
                GroceryFootprint(type, width, height);
                std::map<std::string, const nlohmann::json*> children;
                for (const nlohmann::json& child : prefab["gameObjects"])
                    children[child["path"].get<std::string>()] = &child;
                // The boxes' corners, moved by half the footprint (the pivot is its centre), are
                // whole numbers, and their cells are the shape's.
                int cells = 0, boxes = 0;
                for (const auto& [path, child] : children)
                {
                    // `rfind` with position 0 can match only at the start, which makes it a prefix
                    // test.
                    if (path.rfind("Bounds", 0) != 0)
                        continue;
                    ++boxes;
                    const nlohmann::json& at = (*child)["components"][0]["fields"]["m_LocalPosition"];
                    const nlohmann::json& size = (*child)["components"][1]["fields"]["size"];
                    for (int axis = 0; axis < 2; ++axis)
                    {
                        // The box's low edge, moved from the centred pivot to the footprint's
                        // corner. With width 3, a box 2 wide centred at -0.5 gives -0.5 - 1 + 1.5
                        // = 0, the first column. Half units are exact in a double, so comparing
                        // with the rounded value needs no tolerance.
                        const double low = at[axis].get<double>() - size[axis].get<double>() / 2 + (axis == 0 ? width : height) / 2.0;
                        EXPECT_EQ(low, std::round(low)) << path;
                    }
                    cells += size[0].get<int>() * size[1].get<int>();
                }
                int shapeCells = 0;
                for (const GroceryBox& b : GetGroceryShape(type).boxes)
                    shapeCells += b.width * b.height;
                EXPECT_EQ(boxes, int(GetGroceryShape(type).boxes.size()));
                // Equal areas together with an equal number of boxes tie the generated boxes to
                // the shape without relying on their order.
                EXPECT_EQ(cells, shapeCells);
                // Fatal, because operator[] on the map below would insert a null pointer for a
                // missing child, and it would then be dereferenced.
                ASSERT_TRUE(children.count("GridCollider") && children.count("PhysicsCollider") && children.count("Shadow") && children.count("Model"));
                EXPECT_EQ((*children["GridCollider"])["tag"], "GridChild");
                EXPECT_EQ((*children["PhysicsCollider"])["tag"], "PhysicsChild");
                EXPECT_EQ((*children["PhysicsCollider"])["active"], false);
                EXPECT_EQ((*children["Shadow"])["tag"], "Shadow");
                // The shadow lies behind the cells of the boxes and nowhere else: every cell of
                // the bounding square that a box covers has shadow under its middle, an empty cell
                // (the bananas' upper right) has none.
                const auto shadowed = [&](double x, double y) {
                    for (const auto& [path, child] : children)
                    {
                        // The slash in the prefix leaves out the "Shadow" object itself, so just
                        // the pieces beneath it count as shadow. Each piece is read as a rectangle
                        // whose scale is its full size, hence the halves below.
                        if (path.rfind("Shadow/", 0) != 0)
                            continue;
                        const nlohmann::json& fields = (*child)["components"][0]["fields"];
                        const nlohmann::json &at = fields["m_LocalPosition"], &scale = fields["m_LocalScale"];
                        if (std::abs(x - at[0].get<double>()) < scale[0].get<double>() / 2 && std::abs(y - at[1].get<double>()) < scale[1].get<double>() / 2)
                            return true;
                    }
                    return false;
                };
                for (int cx = 0; cx < width; ++cx)
                    for (int cy = 0; cy < height; ++cy)
                    {
                        bool covered = false;
                        for (const GroceryBox& b : GetGroceryShape(type).boxes)
                            covered = covered || (cx >= b.x && cx < b.x + b.width && cy >= b.y && cy < b.y + b.height);
                        // The middle of a cell is moved to the centred pivot: with width 3,
                        // columns 0, 1 and 2 have their middles at -1, 0 and 1. Testing middles
                        // keeps the answer clear of shadow edges that run along cell borders.
                        EXPECT_EQ(shadowed(cx + 0.5 - width / 2.0, cy + 0.5 - height / 2.0), covered) << "cell " << cx << "," << cy;
                    }
                // Both collider parents hold one child for each bounds box, numbered from 0
                // without gaps.
                for (std::size_t i = 0; i < std::size_t(boxes); ++i)
                    EXPECT_TRUE(children.count("GridCollider/Cell" + std::to_string(i)) && children.count("PhysicsCollider/Cell" + std::to_string(i)));
                EXPECT_EQ(children.count("PupilLeft") + children.count("PupilRight"), broken ? 0u : 2u);
                const nlohmann::json& components = prefab["components"];
                // The indices follow the order of the component list written into the recipe
                // above, so the two must be changed together. A reference is the prefab's path
                // followed by the child's, here "G" and "Model".
                EXPECT_EQ(components[0]["fields"]["mainRenderer"], nlohmann::json({ { "ref", "G/Model" }, { "component", "MeshRenderer" } }));
                if (!broken)
                {
                    EXPECT_EQ(components[1]["fields"]["model"], nlohmann::json({ { "ref", "G/Model" } }));
                    EXPECT_EQ(components[2]["fields"]["pupilB"], nlohmann::json({ { "ref", "G/PupilRight" }, { "script", "EyePupil" } }));
                }
            }
    }

    TEST(GameMeshes, RefusedRecipesAreReportedAtTheirPlace)
    {
        // One cell is enough for a readable atlas, yet leaves out "eyes" and "mouth". Grocery 1 is
        // thus refused for its missing face cells, although its body cell is there.
        const nlohmann::json atlas = { { "width", 16 }, { "height", 16 }, { "cells", { { { "name", "body1" }, { "rect", { 0, 0, 8, 8 } } } } } };
        // The order of the entries matters, as the expected messages name them by index: the atlas
        // is asset 0, so the bad meshes are assets 1 to 5. Each bad mesh has one reported problem,
        // and so does the first prefab, whose type 0 lies just below the valid range.
        nlohmann::json description = { { "resources",
            { { "assets",
                  { { { "path", "A" }, { "atlas", atlas } },
                      { { "path", "M0" }, { "mesh", { { "grocery", kGroceryTypeCount + 1 }, { "atlas", "A" } } } },
                      { { "path", "M1" }, { "mesh", { { "grocery", 1 }, { "atlas", "A" } } } },
                      { { "path", "M2" }, { "mesh", { { "prop", "Bag" }, { "atlas", "Nowhere" } } } },
                      { { "path", "M3" }, { "mesh", { { "prop", "Lamp" }, { "atlas", "A" } } } },
                      { { "path", "M4" }, { "class", "Texture2D" },
                          { "mesh", { { "broken", 1 }, { "atlas", "A" } } } } } },
                { "prefabs",
                    { { { "path", "G" }, { "groceryParts", { { "type", 0 } } } },
                        { { "path", "H" }, { "groceryParts", { { "type", 2 } } } } } } } } };
        BuildErrors errors;
        EXPECT_FALSE(ExpandGameplayContent(description, errors));
        const std::string kinds = std::to_string(kGroceryTypeCount);
        const std::vector<std::string> expected = { "/resources/assets/1/mesh: there is no grocery type "
                + std::to_string(kGroceryTypeCount + 1) + " (1 to " + kinds + ")",
            "/resources/assets/2/mesh: the atlas has no cells \"eyes\" and \"mouth\" (or cells named from them)",
            "/resources/assets/3/mesh/atlas: there is no atlas recipe \"Nowhere\" among these assets",
            "/resources/assets/4/mesh: there is no prop \"Lamp\"", "/resources/assets/5/class: an asset with a mesh recipe is a Mesh, not \"Texture2D\"",
            "/resources/prefabs/0/groceryParts/type: the grocery parts name a grocery \"type\" from 1 to " + kinds };
        // Fatal, so the loop below can't read past the end of the reported lines. The six expected
        // ones must come first and in this order; the second prefab then adds seven, one for each
        // mesh, material and tag name that the parts test supplies for a whole grocery, making 13.
        ASSERT_GE(errors.Lines().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(errors.Lines()[i], expected[i]);
        // The second prefab names none of its paths: one problem per missing one.
        EXPECT_EQ(errors.Lines().size(), expected.size() + 7);
        // The pupil mesh is the last of the seven to be reported. Type 2 is not marked broken
        // here, which is why it is required at all.
        EXPECT_NE(errors.Lines().back().find("/resources/prefabs/1/groceryParts/pupilMesh"), std::string::npos) << errors.Lines().back();
    }

    // A level lists a file of prefabs and places one of them: the copy stands under its own path at
    // its position, its references into the prefab turned into references into the copy, the
    // others (an asset) left alone.
    TEST(PrefabInstances, APlacedPrefabIsCopiedIntoTheLevelWithItsReferencesTurned)
    {
        // The two references are chosen to differ in one respect: "Kit/Belt/End" lies inside the
        // prefab, while "Kit/Beltway" merely begins with the same letters. Turning references by a
        // bare text prefix would wrongly change the second into "Line/Beltway".
        const nlohmann::json prefab = { { "path", "Kit/Belt" }, { "tag", "Belt" },
            { "components", { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { 1, 2, 3 } } } } },
                                { { "script", "ConveyorBelt" }, { "fields", { { "endTrigger", { { "ref", "Kit/Belt/End" }, { "component", "BoxCollider" } } },
                                                                                { "progressEffect", { { "ref", "Kit/Beltway" } } } } } } } },
            { "gameObjects", { { { "path", "End" }, { "components", { { { "class", "BoxCollider" } } } } } } } };
        nlohmann::json description = { { "levels",
            { { { "name", "Levels/A.level" }, { "prefabs", { prefab } },
                { "gameObjects", { { { "path", "Camera" } }, { { "path", "Line/Belt" }, { "instanceOf", "Kit/Belt" }, { "position", { 0, 4, 0 } } } } } } } } };
        BuildErrors errors;
        ASSERT_TRUE(PlacePrefabInstances(description, errors)) << errors.Lines()[0];
        const nlohmann::json& objects = description["levels"][0]["gameObjects"];
        // The camera, the copied root and its child "End". The copy takes the place of the entry
        // that asked for it, and its child follows as an object of its own, with its full path in
        // the level.
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(objects[1]["path"], "Line/Belt");
        EXPECT_EQ(objects[1]["tag"], "Belt");
        // The position given in the level replaces the prefab's own (1, 2, 3); it is not added to
        // it.
        EXPECT_EQ(objects[1]["components"][0]["fields"]["m_LocalPosition"], nlohmann::json({ 0, 4, 0 }));
        EXPECT_EQ(objects[1]["components"][1]["fields"]["endTrigger"]["ref"], "Line/Belt/End");
        EXPECT_EQ(objects[1]["components"][1]["fields"]["progressEffect"]["ref"], "Kit/Beltway") << "a path that only starts alike is not the prefab's";
        EXPECT_EQ(objects[2]["path"], "Line/Belt/End");
        EXPECT_EQ(description["levels"][0]["prefabs"][0], prefab) << "the prefab itself stays";

        // This level lists no prefabs at all, so the name it asks for can't be found. The check
        // compares just the place at the start of the message, leaving the wording after it free
        // to change.
        nlohmann::json unknown = { { "levels", { { { "name", "Levels/A.level" }, { "gameObjects", { { { "path", "B" }, { "instanceOf", "Kit/None" } } } } } } } };
        BuildErrors refused;
        EXPECT_FALSE(PlacePrefabInstances(unknown, refused));
        ASSERT_EQ(refused.Lines().size(), 1u);
        EXPECT_EQ(refused.Lines()[0].rfind("/levels/0/gameObjects/0/instanceOf: ", 0), 0u) << refused.Lines()[0];
    }
}
