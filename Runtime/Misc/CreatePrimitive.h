#pragma once
// Primitive game objects: ready-to-use game objects of six simple shapes, each with a mesh
// filter holding one of the built-in primitive meshes, a mesh renderer with the default
// diffuse material and a collider that fits the shape. Main thread.

class Component;
class GameObject;
class Object;

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
    kPrimitiveTypeCount = 6
};

// A new active game object named after the shape ("Sphere", "Capsule", "Cylinder", "Cube",
// "Plane", "Quad"), or null (creating nothing) for any other type value. A component whose
// class cannot be added is reported by the game-object creation and left off; the steps that
// set up that component are skipped.
GameObject* CreatePrimitive(int type);

// What the set-up asks of the subsystems above the runtime: the mesh filter's mesh, the capsule's
// height, the default diffuse material and the renderer's material. Each owner fills its slot at
// start-up beside the code (a static initialiser); an empty slot is reported once by name and its
// part of the set-up is left out. Each returns true, for the registering file's initialiser.
typedef void PrimitiveSetMeshFunction(Component& filter, int meshInstanceID);
typedef void PrimitiveSetCapsuleHeightFunction(Component& collider, float height);
typedef Object* PrimitiveDefaultMaterialFunction();
typedef void PrimitiveSetMaterialFunction(Component& renderer, int materialInstanceID, int index);
bool RegisterPrimitiveSetMesh(PrimitiveSetMeshFunction* function);
bool RegisterPrimitiveSetCapsuleHeight(PrimitiveSetCapsuleHeightFunction* function);
bool RegisterPrimitiveDefaultMaterial(PrimitiveDefaultMaterialFunction* function);
bool RegisterPrimitiveSetMaterial(PrimitiveSetMaterialFunction* function);
