// For programs that run the data-folder builder over the player runtime alone (the lifecycle
// tests, the start-up benchmarks). The builder calls the libraries above the runtime plainly: the
// scripting host for script components, the shaders' name table, the shader sources of the fonts,
// cameras and GUI, and the web stream's writer for asset bundles. These doubles stand in for those
// libraries, which such a program does not hold, and answer as their absence does: no shader
// sources or image shaders, no name table to fill, script components refused with the reason the
// builder reports, no asset bundles written. A program that links any of those libraries does not
// compile this file.

#include "PlatformDependent/CommonWebPlugin/WebFileWriter.h"
#include "Runtime/Camera/BuiltinImageShaders.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Filters/Misc/BuiltinFontResources.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManagerEntryPoints.h"
#include "Runtime/Shaders/ScriptMapper.h"

const char* GetGUITextureShaderSource() { return nullptr; }
const char* GetGUITextureClipShaderSource() { return nullptr; }
const char* GetGUITextureClipTextShaderSource() { return nullptr; }
const char* GetGUITextureBlitShaderSource() { return nullptr; }
const char* GetHaloShaderSource() { return nullptr; }
const char* GetFlareShaderSource() { return nullptr; }
const char* GetFontShaderSource() { return nullptr; }

const BuiltinImageShader* GetBuiltinImageShaders(std::size_t& count)
{
    count = 0;
    return nullptr;
}

void ScriptMapperAddShader(Object&, Object&, const char*) {}

bool MakeBuiltinDynamicFontFromFile(Font&) { return false; }

bool WriteStreamedWebFile(const std::vector<WebFileEntry>&, bool, Bytes&) { return false; }

// The scripting host: the builder writes the assemblies' list before it starts the runtime, so the
// list's refusal is where a program without the host says so.
bool WriteManagedAssemblyList(const std::string&, std::string& error)
{
    error = "this program has no scripting host: script components cannot be built";
    return false;
}
bool StartManagedRuntimeForDataBuilding(const char*) { return false; }
int InitScriptForDataBuilding(Object&, const char*, const char*, std::string& problem)
{
    problem = "this program has no scripting host";
    return -1;
}
bool MonoBehaviourIsOfScriptClass(Object&, const char*) { return false; }
bool MonoBehaviourSetScript(Object&, Object&) { return false; }
void CleanupMonoRuntime() {}
