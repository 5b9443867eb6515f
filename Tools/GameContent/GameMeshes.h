#pragma once
// The gameplay's models and prefab parts, made by code: the grocery models with their faces, the
// broken groceries, the bag, the belt and the props, as Mesh assets of the data-folder builder,
// and the parts every grocery prefab has below its root (bounds boxes, colliders, model, shadow,
// pupils), derived from one table of grocery shapes so that a model, its footprint and its
// colliders always agree.
//
// Mesh recipe (an asset of the resources or of a level):
//
//   { "path": "Gameplay/Meshes/Grocery03", "mesh": { "grocery": 3, "atlas": "Gameplay/Atlases/Groceries" } }
//       the model of grocery type 3: first its face (the eye and mouth patches, each a grid of
//       vertices whose count and place in the vertex list are those the face animation's tables
//       give for the type: eyes and mouth in the order of their first vertex), then its body, one
//       closed box per box of its footprint. The face patches lie just in front of the body (they
//       are decals, open by design); their UVs cover the spans of the atlas cells "eyes" and "mouth"
//       (MeshAtlas::Span: a drawing may be several cells "eyes.left", "eyes.right"; these are the
//       base frames, which a face frame moves by a UV offset); the body's project the
//       cell "body<type>" onto the footprint seen from the front: the cell is the picture of the
//       whole footprint (its sides in the footprint's proportions), each box shows its part of it
//       and the box's side, top and bottom faces carry the picture's edge there. Every vertex
//       carries the type's colour, which the grocery shader shows where the atlas is clear.
//   { "mesh": { "broken": 3, "atlas": ... } }
//       the broken grocery of type 3: shards (closed boxes) in the lower part of each footprint
//       box, "broken<type>" projected onto the footprint as the body's, no face.
//   { "mesh": { "prop": "Bag" | "Belt" | "Pupil" | "Shadow" | "Backdrop" | "Crate", "atlas": ... } }
//       a prop of closed boxes (PropNames), its UVs into the atlas cells the prop names.
//   The atlas is the path of an atlas asset of the same list (GeneratedContent.h), still in its
//   recipe form; a cell the model needs that the atlas lacks is a problem.
//
// Grocery parts recipe (a prefab of the resources or of a level):
//
//   { "path": "Gameplay/Groceries/Grocery03", "groceryParts": { "type": 3, "broken": false,
//       "mesh": "<mesh path>", "material": "<material path>", "shadowMesh": ..., "pupilMesh": ...,
//       "gridChildTag": ..., "physicsChildTag": ..., "shadowTag": ..., "modelName": "Body" },
//     "components": [ ... ] }
//       adds below the root: a bounds box (BoundsGizmo) per footprint box, on whole units about
//       the root (the pivot is the footprint's centre); "GridCollider" tagged as grid child and
//       "PhysicsCollider" tagged as physics child (inactive), each with a box collider per
//       footprint box; the model (named "modelName", default "Model") with the mesh and material; "Shadow" tagged as shadow; and, for a
//       grocery that is not broken, "PupilLeft" and "PupilRight" with their EyePupil. Component
//       fields the description leaves out are filled with the parts: the grocery's main renderer,
//       the face animation's model, the eye controller's two pupils.
//
// Placed prefabs (PlacePrefabInstances, after the parts are added; a level's own files are merged
// before, by ExpandLevelFiles: docs/content.md, "Scenes in several files"):
//
//   { "path": "Belt", "instanceOf": "Gameplay/Belt", "position": [0, 6, 0] }
//       a game object of a level made as a copy of that prefab of the level: the root and its
//       descendants placed under the object's path, the position (default the prefab's own)
//       replacing the root's, references into the prefab turned into references into the copy.
//       "tag", "layer", "active" and "name" of the entry replace the prefab's.
//
// Problems are reported at their JSON path.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Tools/DataBuilder/BuildErrors.h"

class ContentOrigins;

// A box of a grocery's footprint, in cells from the footprint's lower left corner.
struct GroceryBox
{
    int x, y, width, height;
};

struct GroceryShape
{
    const char* name;
    std::vector<GroceryBox> boxes;
    float colour[3];
    // The box whose top row carries the face.
    int faceBox;
};

// The shapes of the grocery kinds; the kinds themselves, and so their number, are the grocery
// table's (Prefabs/Groceries.txt, GroceryTable.h), which names a shape for each.
constexpr int kGroceryTypeCount = 10;

// The shape of grocery types 1 to kGroceryTypeCount (index = type); type 0 has no shape.
const GroceryShape& GetGroceryShape(int type);
// The footprint's size in cells.
void GroceryFootprint(int type, int& width, int& height);

// The face animation's vertex ranges (start, count) of the eyes and the mouth of a type, as the
// game's face animation reads them.
struct FaceRange
{
    int start, count;
};
FaceRange GroceryEyeRange(int type);
FaceRange GroceryMouthRange(int type);

// The props a mesh recipe may name.
const std::vector<std::string>& PropNames();

// A generated model before it becomes stored fields: positions, normals, colours (0..1), UVs and
// triangles; `closedFrom` is the first vertex of the closed part (the face patches lie before it).
struct GeneratedMesh
{
    std::vector<float> positions, normals, colours, uvs;
    std::vector<int> triangles;
    int closedFrom = 0;
};

// The atlas a model's UVs go into: its size and its cells by name (x, y from the top left, pixels).
struct MeshAtlas
{
    int width = 0, height = 0;
    struct Cell { std::string name; int x, y, width, height; };
    std::vector<Cell> cells;
    const Cell* Find(const std::string& name) const;
    // The smallest rectangle holding the cell of that name and the cells named "<name>.<part>";
    // false when there is none.
    bool Span(const std::string& name, Cell& span) const;
};

// The atlas of an atlas recipe (GeneratedContent.h); false when the recipe is not of that form.
bool ReadMeshAtlas(const nlohmann::json& recipe, MeshAtlas& atlas);

// The models; false (with `problem` naming the missing cell) when the atlas lacks one they need.
bool MakeGroceryMesh(int type, bool broken, const MeshAtlas& atlas, GeneratedMesh& mesh, std::string& problem);
bool MakePropMesh(const std::string& prop, const MeshAtlas& atlas, GeneratedMesh& mesh, std::string& problem);

// The Mesh's stored fields (the form PrimitiveMeshes.h gives): position, normal, colour and UV0
// interleaved in one stream, 16-bit indices, readable.
nlohmann::json GeneratedMeshFields(const GeneratedMesh& mesh);

// Expands the mesh and grocery parts recipes of the resources and the levels in place. False (with
// the problems) when one is refused.
bool ExpandGameplayContent(nlohmann::json& description, BuildErrors& errors);

// Merges the files named by each level's "files" (relative to `baseFolder`) into the level (with
// `origins`, the file of each merged object).
bool ExpandLevelFiles(nlohmann::json& description, BuildErrors& errors, const std::string& baseFolder,
    ContentOrigins* origins = nullptr);

// Replaces every level game object with "instanceOf" by the copy of its prefab.
bool PlacePrefabInstances(nlohmann::json& description, BuildErrors& errors);
