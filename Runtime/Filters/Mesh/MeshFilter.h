#pragma once
// MeshFilter (class 33): names the mesh a game object shows. It holds nothing but the reference
// and hands it to the game object's MeshRenderer whenever it changes, when the filter wakes up,
// and when a component is added (so a renderer added after the filter gets the mesh at once).

#include "Runtime/BaseClasses/Component.h"

class Mesh;

class MeshFilter : public Component
{
    DECLARE_OBJECT_CLASS(MeshFilter, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MeshFilter(MemLabelId label);

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Stores the reference and always hands it to the game object's MeshRenderer.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // Hands the mesh to the game object's MeshRenderer when that renderer names another one.
    void AssignMeshToRenderer();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

private:
    PPtr<Mesh> m_Mesh;
};

