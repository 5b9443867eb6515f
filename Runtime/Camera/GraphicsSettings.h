#pragma once
// GraphicsSettings (class 30): the project's list of shaders a built player always includes. The
// player never looks shaders up in it; the references only keep those shaders reachable from the
// global managers, so loading brings them in and unloading unused assets never drops them. The
// class's registration owns the camera registry's lifetime.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/StoredReference.h"
#include "Runtime/Utilities/dynamic_array.h"

class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit GraphicsSettings(MemLabelId label);
    ~GraphicsSettings() override;

    void Reset() override {}

    dynamic_array<ShaderReference>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    const dynamic_array<ShaderReference>& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    static void CleanupClass();

private:
    dynamic_array<ShaderReference> m_AlwaysIncludedShaders;
    [[maybe_unused]] bool m_Flag; // part of the manager's layout; nothing reads it yet, and it is not stored
};
