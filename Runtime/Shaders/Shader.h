#pragma once
// Shader (class 48): the asset holding shader-language source in its text slot. Loading it
// parses the text into a Tintcraft::IntShader and sets that up for the current device; a shader
// that does not parse, or none of whose sub-shaders can run, is given the shared parsed form of
// the built-in magenta default shader instead and reports itself unsupported.
//
// What it owns: its parsed form (never the shared default, which lives from the first Shader
// construction to DestroySharedDefault at shutdown), the list of shaders it names
// (m_Dependencies) and the declared name read from the source. It does not own the materials in
// its user list: that list only lets a reparse or a destruction find them, and clearing a link
// leaves the material's property sheet alone.
//
// The parsed form is swapped for the shared default BEFORE the old one is deleted, everywhere
// (Parse, ReloadAll, destruction): a nested parse reached through a name lookup can then never
// see a freed form, and a second delete of the same form cannot happen. A shader whose parse is
// running is not found by name, so fallback and UsePass cycles end with the missing-shader line.
//
// Main thread only, like every shader-language object; nothing is locked.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/TextAsset.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Material;
class VertexChannelBindings;
namespace Tintcraft
{
class IntShader;
class Pass;
class PropertySheet;
}

class Shader : public TextAsset
{
    DECLARE_OBJECT_CLASS(Shader, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    bool ReleaseMainThreadResources() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ThreadAwake() override;
    // The name declared in the source, not the object name.
    const char* GetName() const override { return m_DeclaredName.c_str(); }
    bool HasNoObjectReferences() const override { return false; }

    // Replaces the source and parses it again; true when the result can run.
    bool SetScript(std::string_view text);
    const std::string& GetDeclaredName() const { return m_DeclaredName; }

    // Parses the text (see the header comment for the order of the swap).
    void Parse(const char* text, std::size_t length);
    void PostLoadSetup();
    // Parses the stored source when the parsed form was dropped (not while a parse runs).
    void ParseIfNeeded();
    bool IsSupported() const;
    // The parsed form: the shader's own, or the shared default. Never null once constructed
    // (except between DestroySharedDefault and the end of the process).
    Tintcraft::IntShader* GetParsed() const { return m_Parsed; }
    bool NeedsParse() const { return m_NeedsParse; }
    bool IsBeingParsed() const { return m_BeingParsed; }

    Tintcraft::PropertySheet* CreatePropertySheet() const;
    const VertexChannelBindings* ApplyPass(int subShaderIndex, int passIndex, const Tintcraft::PropertySheet* sheet);
    int FindSubShaderWithTag(std::int32_t tag, std::int32_t value) const;
    std::int32_t GetTagValue(std::int32_t tag, bool activeOnly) const;
    int GetActiveSubShaderIndex() const;
    int GetPassCount(int subShaderIndex) const;
    bool CastsShadows(int subShaderIndex) const;
    Tintcraft::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Tintcraft::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    // The sub-shader's own shadow pass, else the shader's; null when neither exists.
    Tintcraft::Pass* FindShadowCasterPass(int subShaderIndex) const;
    Tintcraft::Pass* FindShadowCollectorPass(int subShaderIndex) const;
    const VertexChannelBindings* ApplyShadowCasterPass(int subShaderIndex, const Tintcraft::PropertySheet* sheet);
    const VertexChannelBindings* ApplyShadowCollectorPass(int subShaderIndex, const Tintcraft::PropertySheet* sheet);

    // Materials whose runtime sheet was built from this shader. A material already linked
    // elsewhere is moved here.
    void AddUser(Material& material);
    void RemoveUser(Material& material);
    const std::vector<Material*>& GetUsers() const { return m_Users; }

    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }

    // The default Shader object (hide flags 13), created on first use.
    static Shader* GetDefault();
    // The parsed form every unsupported shader shares; null before the first construction.
    static Tintcraft::IntShader* GetSharedDefaultParsed();
    // Device re-creation: every loaded shader is parsed and set up again.
    static void ReloadAll();
    // Shutdown: deletes the shared default parsed form, detaches it from the default object and
    // frees the shader language's globals.
    static void DestroySharedDefault();
    // The built-in default source (150 bytes).
    static std::string_view GetDefaultSource();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    void ForgetShadowPasses();
    void FindShadowPasses();
    // Points at the shared default and deletes the shader's own form, if it had one.
    void DropParsedForm();

    Tintcraft::IntShader* m_Parsed = nullptr;
    Tintcraft::Pass* m_ShadowCasterPass = nullptr;
    Tintcraft::Pass* m_ShadowCollectorPass = nullptr;
    std::vector<Material*> m_Users;
    std::string m_DeclaredName;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
    bool m_BeingParsed = false;
};

// The shader a parse finds by name (fallbacks, dependencies, UsePass). With listOnly only the
// shaders of the dependency list are considered, by declared name or the name the alias table
// gives; otherwise the ScriptMapper is asked and a found shader is recorded in the list (which
// may be null). A found shader that needs a parse is parsed first; a shader whose parse is
// running is never found.
Shader* FindShaderForParsing(const std::string& name, std::vector<PPtr<Shader>>* dependencies, bool listOnly);

// Shaders: the default shader, the global shader state and the shaders' temporary render
// textures, as start-up and teardown call them.
Object* ShaderGetDefault();
void CreateGlobalShaderState();
void CleanupGlobalShaderState();
void ForgetTemporaryRenderTexturesOfShaders();
// Shader::ReloadAll: every shader re-parsed (the device recreates its resources).
void ShaderReloadAll();
// Registers Shader (class 48) with its code.
void RegisterClass_Shader();
