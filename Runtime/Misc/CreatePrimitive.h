#pragma once
// Primitive game objects: ready-to-use game objects of six simple shapes, each with a mesh
// filter holding one of the built-in primitive meshes, a mesh renderer with the default
// diffuse material and a collider that fits the shape. Main thread.

class GameObject;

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
