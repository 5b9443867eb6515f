#pragma once
// For programs without a built-in resource file (the managed test runners, benchmarks): the GUI's
// shaders, and the built-in font from its font file, made in memory under the instance IDs the
// built-in table gives them, so the GUI finds them as it would in a player. Objects already there
// are kept.

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Filters/Misc/BuiltinFontResources.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Textures/Texture2D.h"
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
    for (const BuiltinResourceManager::Resource& row : resources.GetResources())
    {
        if (row.classID != ClassID(Font) || std::string(row.name) != "Arial.ttf" || Object::IDToPointerNoLock(row.instanceID) != nullptr)
            continue;
        Font* font = static_cast<Font*>(Object::Produce(ClassID(Font), row.instanceID, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        if (!MakeBuiltinDynamicFontFromFile(*font))
            continue;
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        font->m_Texture = texture;
        font->AwakeAfterLoad(kDidLoadFromDisk);
    }
}
