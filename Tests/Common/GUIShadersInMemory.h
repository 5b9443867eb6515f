#pragma once
// For programs without a built-in resource file (the managed test runners, benchmarks): the GUI's
// shaders made in memory under the instance IDs the built-in table gives them, so the GUI finds
// them as it would in a player. Shaders already there are kept.

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"

inline void InstallGUIShadersInMemory()
{
    InitPersistentManager();
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (!resources.IsReady())
        resources.InitializeResources();
    const struct { const char* name; const char* source; } shaders[] = {
        { "Internal-GUITextureClip.shader", GetGUITextureClipShaderSource() },
        { "Internal-GUITextureClipText.shader", GetGUITextureClipTextShaderSource() },
        { "Internal-GUITextureBlit.shader", GetGUITextureBlitShaderSource() },
        { "Internal-GUITexture.shader", GetGUITextureShaderSource() },
    };
    for (const auto& shader : shaders)
        for (const BuiltinResourceManager::Resource& row : resources.GetResources())
        {
            if (row.classID != ClassID(Shader) || std::string(row.name) != shader.name ||
                Object::IDToPointerNoLock(row.instanceID) != nullptr)
                continue;
            Shader* made = static_cast<Shader*>(Object::Produce(ClassID(Shader), row.instanceID, kMemShader, kCreateObjectDefault));
            made->Reset();
            made->SetScriptText(shader.source);
            made->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        }
}
