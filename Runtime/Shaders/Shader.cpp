/*
 * Turns shader source into a parsed form, sets it up for the current graphics device and hands its
 * passes, tags and property sheets to materials and renderers. Shaders without a usable form of
 * their own point at one shared default form, and comparing against that pointer is how the code
 * tells the two cases apart. Each new parse drops the old form, forgets the shadow passes that
 * point into it and releases the sheets of linked materials; PostLoadSetup must follow to prepare
 * the new form and find its shadow passes. When there is no device the parse is postponed through
 * m_NeedsParse. The file-level default form and default object are shared by all shaders and are
 * torn down by DestroySharedDefault.
 */
#include "Runtime/Shaders/Shader.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/Pass.h"
#include "External/tintcraft/Library/TintcraftParse.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/PlayerSteps.h"

#include <algorithm>
#include <strings.h>
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"

namespace
{
// The built-in default: opaque magenta, culling off, supported on every device.
const char kDefaultSource[] =
    "Shader \"Default\" {"
    "\t"
    "SubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] { constantColor (1,0,1,1) "
    "combine constant }}}"
    "\t \n"
    "}";

// Owned here and not by the shaders pointing at it: DropParsedForm never deletes it, only
// DestroySharedDefault does.
Tintcraft::IntShader* s_SharedDefault = nullptr;
// Kept apart because the default object never parses a source, so it has to be given its declared
// name from here.
std::string s_DefaultDeclaredName;
Shader* s_DefaultShader = nullptr;

std::int32_t CurrentRendererKind()
{
    GfxDevice* device = GetGfxDevice();
    return device ? device->GetRenderer() : kGfxRendererOpenGLES20;
}

// Parses the built-in default into the shared form; the default object takes the new form.
void ParseSharedDefault()
{
    // With no device s_SharedDefault stays null, and the next Shader construction tries again.
    if (GetGfxDevice() == nullptr)
        return;
    ShaderErrors errors;
    // sizeof counts the terminating zero of the literal, hence the minus one.
    Tintcraft::IntShader* parsed = Tintcraft::ParseShader(kDefaultSource, sizeof(kDefaultSource) - 1,
        Tintcraft::ShaderLookup(), nullptr, errors, CurrentRendererKind());
    if (errors.HasErrors() || parsed == nullptr)
        ErrorString("Default Shader has errors! Something is wrong.");
    if (parsed == nullptr)
        return;
    // Must be set before the default object is refreshed below, since its Parse picks up
    // s_SharedDefault through DropParsedForm.
    s_SharedDefault = parsed;
    s_DefaultDeclaredName = GetCurrentShaderName();
    if (s_DefaultShader)
    {
        // The empty text is never read: for the default object Parse returns before it reaches the
        // parser.
        s_DefaultShader->Parse(nullptr, 0);
        s_DefaultShader->PostLoadSetup();
    }
}

void EnsureSharedDefault()
{
    Tintcraft::InitializeTintcraft();
    if (s_SharedDefault == nullptr)
        ParseSharedDefault();
}

// The tag value is compared without regard to case, so "ShadowCaster" in a source matches
// "SHADOWCASTER". A pass without the tag gives false.
bool HasLightMode(const Tintcraft::Pass& pass, const char* mode)
{
    const std::int32_t* value = pass.GetTags().Find(GetShaderTagID("LIGHTMODE"));
    return value && strcasecmp(GetShaderTagName(*value).c_str(), mode) == 0;
}

// Sub-shaders are searched in order and the first match wins, whichever sub-shader is active.
Tintcraft::Pass* FirstPassWithLightMode(const Tintcraft::IntShader& parsed, const char* mode)
{
    for (int s = 0; s < parsed.GetSubShaderCount(); ++s)
    {
        const Tintcraft::SubShader& sub = parsed.GetSubShader(s);
        // Only counted passes: a shadow pass that failed its preparation can never be chosen.
        for (int p = 0; p < sub.GetPassCount(); ++p)
            if (HasLightMode(*sub.GetPass(p), mode))
                return sub.GetPass(p);
    }
    return nullptr;
}
} // namespace

// A new shader starts on the shared default and so has a form before any source is read. Objects
// created off the main thread skip the set-up here; a later PostLoadSetup call has to do it.
Shader::Shader(MemLabelId label, ObjectCreationMode mode) : TextAsset(label)
{
    EnsureSharedDefault();
    m_Parsed = s_SharedDefault;
    if (mode != kCreateObjectFromNonMainThread)
        PostLoadSetup();
}

Shader::~Shader()
{
    DropParsedForm();
    ForgetShadowPasses();
    // The materials keep their sheets; only their links go.
    const std::vector<Material*> users = m_Users;
    // The list is copied and emptied before the loop, so a change to m_Users during
    // ForgetShaderLink cannot disturb the iteration.
    m_Users.clear();
    for (Material* material : users)
        material->ForgetShaderLink();
    // Lets GetDefault create a new object instead of returning a dangling pointer.
    if (s_DefaultShader == this)
        s_DefaultShader = nullptr;
}

// Callers must also call ForgetShadowPasses, because those pointers lead into the form deleted
// here. A shader already on the shared default is left as it is.
void Shader::DropParsedForm()
{
    Tintcraft::IntShader* old = m_Parsed;
    m_Parsed = s_SharedDefault;
    if (old != nullptr && old != s_SharedDefault)
        delete old;
}

void Shader::ForgetShadowPasses()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

// Finds the shader-wide shadow passes, used for sub-shaders that have none of their own. The old
// pointers are cleared first so that they do not survive when there is no form.
void Shader::FindShadowPasses()
{
    ForgetShadowPasses();
    if (m_Parsed == nullptr)
        return;
    m_ShadowCasterPass = FirstPassWithLightMode(*m_Parsed, "SHADOWCASTER");
    m_ShadowCollectorPass = FirstPassWithLightMode(*m_Parsed, "SHADOWCOLLECTOR");
}

bool Shader::ReleaseMainThreadResources()
{
    // The shared default is skipped because other shaders may still be using it.
    if (m_Parsed && m_Parsed != s_SharedDefault)
        m_Parsed->ReleaseMainThreadResources();
    return true;
}

void Shader::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    TextAsset::AwakeAfterLoad(mode);
    const EngineString& text = GetScriptText();
    Parse(text.data(), text.size());
    PostLoadSetup();
}

// Does not parse; it only marks a shader without its own form, and ParseIfNeeded does the work
// when the shader is next looked up by name.
void Shader::ThreadAwake()
{
    if (m_Parsed == s_SharedDefault)
    {
        ForgetShadowPasses();
        m_NeedsParse = true;
    }
}

// Parses the stored copy of the text, not the caller's view. Without a device the result is false
// even for good source, because the parse is only postponed.
bool Shader::SetScript(std::string_view text)
{
    SetScriptText(text);
    ForgetShadowPasses();
    const EngineString& stored = GetScriptText();
    Parse(stored.data(), stored.size());
    PostLoadSetup();
    return IsSupported();
}

void Shader::ParseIfNeeded()
{
    // The second test stops a shader from entering its own parse again through a nested name
    // lookup.
    if (!m_NeedsParse || m_BeingParsed)
        return;
    const EngineString& text = GetScriptText();
    Parse(text.data(), text.size());
    PostLoadSetup();
}

void Shader::Parse(const char* text, std::size_t length)
{
    // Cleared up front, so a source that fails to parse is not tried again on each lookup; only
    // the missing-device case below sets it back.
    m_NeedsParse = false;
    DropParsedForm();
    ForgetShadowPasses();
    // The materials built their sheets from the old form: they rebuild on their next use.
    const std::vector<Material*> users = m_Users;
    // Runs over a copy, because releasing a sheet may unlink the material and so change m_Users.
    for (Material* material : users)
        material->ReleasePropertySheet();

    if (this == s_DefaultShader)
    {
        // The default object wraps the shared form and has no source of its own.
        m_DeclaredName = s_DefaultDeclaredName;
        return;
    }
    if (GetGfxDevice() == nullptr)
    {
        // Nothing can be set up without a device; the next lookup or load parses again.
        m_NeedsParse = true;
        return;
    }
    // A baked shader resolves names only through its stored list, so clearing that list would lose
    // its fallbacks. Otherwise the list is filled afresh by the lookups of this parse.
    if (!m_ShaderIsBaked)
        m_Dependencies.clear();
    ShaderErrors errors;
    Tintcraft::ShaderLookup lookup;
    lookup.dependencies = &m_Dependencies;
    lookup.listOnly = m_ShaderIsBaked;
    // While this is set, FindShaderForParsing passes over this shader, so a source that leads back
    // to itself cannot recurse.
    m_BeingParsed = true;
    Tintcraft::IntShader* parsed =
        Tintcraft::ParseShader(text ? text : "", text ? length : 0, lookup, nullptr, errors, CurrentRendererKind());
    m_BeingParsed = false;
    m_DeclaredName = GetCurrentShaderName();
    // On failure m_Parsed stays on the shared default that DropParsedForm put there, so the shader
    // can still be drawn with but reports itself unsupported.
    if (parsed == nullptr)
    {
        // The declared name is what the source got to say; the asset's own name (and the file its
        // source came from) tell which one failed.
        const std::string asset = GetNameString().c_str();
        const std::string path(GetPathName().c_str(), GetPathName().size());
        // With declared name Foo, asset foo and path a.shader this prints "Unsupported: Foo (the
        // shader 'foo' of a.shader)"; without a path the " of " part is left out.
        if (!asset.empty() || !path.empty())
            PrintConsole("Unsupported: %s (the shader '%s'%s%s)\n", m_DeclaredName.c_str(), asset.c_str(),
                path.empty() ? "" : " of ", path.c_str());
        else
            PrintConsole("Unsupported: %s\n", m_DeclaredName.c_str());
        return;
    }
    m_Parsed = parsed;
}

void Shader::PostLoadSetup()
{
    if (m_Parsed == nullptr)
        return;
    // Set-up comes before the search because passes that fail it drop out of the pass count that
    // the search relies on.
    m_Parsed->PostLoadSetup();
    FindShadowPasses();
}

// The default object answers false as well, since its form is the shared one.
bool Shader::IsSupported() const
{
    return m_Parsed != nullptr && m_Parsed != s_SharedDefault;
}

Tintcraft::PropertySheet* Shader::CreatePropertySheet() const
{
    return m_Parsed ? m_Parsed->CreatePropertySheet() : nullptr;
}

// Both indices are checked, so a stale index gives null instead of reading past the end. With two
// sub-shaders, 0 and 1 are accepted and 2 is refused.
const VertexChannelBindings* Shader::ApplyPass(int subShaderIndex, int passIndex, const Tintcraft::PropertySheet* sheet)
{
    if (m_Parsed == nullptr || subShaderIndex < 0 || subShaderIndex >= m_Parsed->GetSubShaderCount())
        return nullptr;
    Tintcraft::SubShader& sub = m_Parsed->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= sub.GetPassCount())
        return nullptr;
    return sub.GetPass(passIndex)->ApplyPass(sheet);
}

// Returns the first sub-shader whose tag exists and has exactly this value; -1 means no match or
// no parsed form.
int Shader::FindSubShaderWithTag(std::int32_t tag, std::int32_t value) const
{
    if (m_Parsed == nullptr)
        return -1;
    for (int i = 0; i < m_Parsed->GetSubShaderCount(); ++i)
        if (const std::int32_t* found = m_Parsed->GetSubShader(i).tags.Find(tag))
            if (*found == value)
                return i;
    return -1;
}

std::int32_t Shader::GetTagValue(std::int32_t tag, bool activeOnly) const
{
    return m_Parsed ? m_Parsed->GetTagValue(tag, activeOnly) : -1;
}

// Answers 0 without a form; GetPassCount then gives 0 for that index, so a loop over the passes
// does nothing.
int Shader::GetActiveSubShaderIndex() const
{
    return m_Parsed ? m_Parsed->activeSubShader : 0;
}

int Shader::GetPassCount(int subShaderIndex) const
{
    if (m_Parsed == nullptr || subShaderIndex < 0 || subShaderIndex >= m_Parsed->GetSubShaderCount())
        return 0;
    return m_Parsed->GetSubShader(subShaderIndex).GetPassCount();
}

// A sub-shader that has shadows turned off gives false even if a caster pass exists. Otherwise its
// own pass decides, then the shader-wide one, which also answers for an index out of range.
bool Shader::CastsShadows(int subShaderIndex) const
{
    if (m_Parsed && subShaderIndex >= 0 && subShaderIndex < m_Parsed->GetSubShaderCount())
    {
        const Tintcraft::SubShader& sub = m_Parsed->GetSubShader(subShaderIndex);
        if (!sub.castsShadows)
            return false;
        if (sub.shadowCasterPass)
            return true;
    }
    return m_ShadowCasterPass != nullptr;
}

// Does not look at castsShadows: a sub-shader with shadows turned off still gets a pass here, so
// CastsShadows has to be asked separately.
Tintcraft::Pass* Shader::FindShadowCasterPass(int subShaderIndex) const
{
    if (m_Parsed && subShaderIndex >= 0 && subShaderIndex < m_Parsed->GetSubShaderCount())
        if (Tintcraft::Pass* own = m_Parsed->GetSubShader(subShaderIndex).shadowCasterPass)
            return own;
    return m_ShadowCasterPass;
}

// Same order as for the caster: the sub-shader's own pass, then the shader-wide one, which also
// serves an index out of range.
Tintcraft::Pass* Shader::FindShadowCollectorPass(int subShaderIndex) const
{
    if (m_Parsed && subShaderIndex >= 0 && subShaderIndex < m_Parsed->GetSubShaderCount())
        if (Tintcraft::Pass* own = m_Parsed->GetSubShader(subShaderIndex).shadowCollectorPass)
            return own;
    return m_ShadowCollectorPass;
}

const VertexChannelBindings* Shader::ApplyShadowCasterPass(int subShaderIndex, const Tintcraft::PropertySheet* sheet)
{
    Tintcraft::Pass* pass = FindShadowCasterPass(subShaderIndex);
    return pass ? pass->ApplyPass(sheet) : nullptr;
}

const VertexChannelBindings* Shader::ApplyShadowCollectorPass(int subShaderIndex, const Tintcraft::PropertySheet* sheet)
{
    Tintcraft::Pass* pass = FindShadowCollectorPass(subShaderIndex);
    return pass ? pass->ApplyPass(sheet) : nullptr;
}

// Keeps a material in the list of one shader at most. The early return prevents a duplicate entry,
// and the old shader lets go before the new link is set, because RemoveUser clears a link that
// still points at it.
void Shader::AddUser(Material& material)
{
    if (Shader* previous = material.GetLinkedShader())
    {
        if (previous == this)
            return;
        previous->RemoveUser(material);
    }
    m_Users.push_back(&material);
    material.SetLinkedShader(this);
}

void Shader::RemoveUser(Material& material)
{
    auto it = std::find(m_Users.begin(), m_Users.end(), &material);
    if (it != m_Users.end())
        m_Users.erase(it);
    // The link is cleared only if it points here, so a material that has since moved to another
    // shader keeps its new link.
    if (material.GetLinkedShader() == this)
        material.ForgetShaderLink();
}

Shader* Shader::GetDefault()
{
    if (s_DefaultShader == nullptr)
    {
        // This mode makes the constructor skip PostLoadSetup, so the object has its instance ID
        // and is known as the default before set-up runs below.
        Shader* shader = NewObjectWithLabel<Shader>(kMemShader, kCreateObjectFromNonMainThread);
        AllocateAndRegisterInstanceID(shader);
        s_DefaultShader = shader;
        // 13 is 1 + 4 + 8, the full mask ScriptMapper tests, so a visible shader of the same name
        // is preferred over this one.
        shader->SetHideFlags(13);
        shader->m_DeclaredName = s_DefaultDeclaredName;
        shader->PostLoadSetup();
    }
    return s_DefaultShader;
}

Tintcraft::IntShader* Shader::GetSharedDefaultParsed()
{
    return s_SharedDefault;
}

// Works in two passes. All old forms are dropped and flagged first, so a nested lookup in the
// second pass cannot return a form made for the previous device state; it parses the flagged
// shader instead.
void Shader::ReloadAll()
{
    std::vector<Object*> objects;
    // In instance-ID order, so that which shader of a fallback cycle finds the other is the
    // same in every run.
    Object::FindAllDerivedObjectPointers(ClassID(Shader), &objects, true);
    std::vector<SInt32> ids;
    for (Object* object : objects)
    {
        Shader& shader = static_cast<Shader&>(*object);
        shader.DropParsedForm();
        shader.ForgetShadowPasses();
        // The default object has no source to parse and stays on the shared form.
        if (&shader != s_DefaultShader)
        {
            shader.m_NeedsParse = true;
            ids.push_back(shader.GetInstanceID());
        }
    }
    // By ID: a nested parse never destroys a shader, but the list must not hold a stale pointer
    // if something it calls ever did.
    for (SInt32 id : ids)
        if (Shader* shader = DynamicCastByClassID<Shader>(Object::IDToPointerNoLock(id)))
        {
            const EngineString& text = shader->GetScriptText();
            shader->Parse(text.data(), text.size());
            shader->PostLoadSetup();
        }
}

// Detaches each shader on the shared form before deleting it, so none keeps a dangling pointer.
// Shaders with their own form are not touched.
void Shader::DestroySharedDefault()
{
    if (s_SharedDefault)
    {
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(ClassID(Shader), &objects, false);
        for (Object* object : objects)
        {
            Shader& shader = static_cast<Shader&>(*object);
            if (shader.m_Parsed == s_SharedDefault)
            {
                shader.m_Parsed = nullptr;
                shader.ForgetShadowPasses();
                // Ordinary shaders are parsed again on a later lookup; the default object is
                // refreshed only by ParseSharedDefault.
                shader.m_NeedsParse = &shader != s_DefaultShader;
            }
        }
        delete s_SharedDefault;
        s_SharedDefault = nullptr;
    }
    // Comes last, after the shared form is gone, and runs even if that form was never created.
    Tintcraft::CleanupTintcraft();
}

std::string_view Shader::GetDefaultSource()
{
    return std::string_view(kDefaultSource, sizeof(kDefaultSource) - 1);
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    // A transfer that only remaps object references has no use for strings or flags; the
    // dependency list is the one field here that holds references.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        // The object name: GetName answers the declared name instead.
        std::string name(GetNameString().c_str());
        transfer.Transfer(name, "m_Name", kHiddenField);
        std::string script(GetScriptText().c_str(), GetScriptText().size());
        transfer.Transfer(script, "m_Script", kHiddenField);
        std::string path(GetPathName().c_str(), GetPathName().size());
        transfer.Transfer(path, "m_PathName", kHiddenField);
        // Only stores the values; parsing waits for AwakeAfterLoad, when the dependency list and
        // the baked flag have been read too.
        if constexpr (TransferFunction::IsReading())
        {
            SetName(name.c_str());
            SetScriptText(script);
            SetPathName(path);
        }
    }
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
        // Pads after the one-byte flag so that following data starts on an aligned position.
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)

Object* Shader::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    return NewObjectWithLabel<Shader>(label, mode);
}

void Shader::RegisterClassRecord()
{
    // The TextAsset record must exist first, and may already have been registered by another
    // class.
    if (ClassIDToClassRecord(ClassID(TextAsset)) == nullptr)
        TextAsset::RegisterClassRecord();
    RegisterClassWithBases(ClassID(Shader), int(sizeof(Shader)), &Shader::CreateInstance);
}

void RegisterClass_Shader()
{
    RegisterClassCallbacks(ClassID(Shader), &Shader::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(Shader);

Object* ShaderGetDefault()
{
    return Shader::GetDefault();
}

void CreateGlobalShaderState()
{
    Tintcraft::InitializeTintcraft();
}

// Sheets are released first because they were built from parsed forms, one of which is deleted in
// the next step.
void CleanupGlobalShaderState()
{
    std::vector<Object*> materials;
    Object::FindAllDerivedObjectPointers(ClassID(Material), &materials, false);
    for (Object* material : materials)
        static_cast<Material*>(material)->ReleasePropertySheet();
    Shader::DestroySharedDefault();
}

void ShaderReloadAll()
{
    Shader::ReloadAll();
}

namespace
{
    // Graphics start-up creates the global shader state and ends by loading the default shader;
    // the engine's clean-up frees the state.
    const bool gShaderPlayerStepsRegistered =
        RegisterPlayerStep(kPlayerCreateGlobalShaderState, &CreateGlobalShaderState) &&
        RegisterPlayerStep(kPlayerLoadDefaultShader, [] { ShaderGetDefault(); }) &&
        RegisterPlayerStep(kPlayerFreeGlobalShaderState, &CleanupGlobalShaderState);

    // A lost context takes every program with it: the device has the shaders build theirs again.
    const bool gShaderGfxDeviceServicesFilled = [] {
        // Runs as a static initialiser; the returned value only gives the variable something to
        // hold.
        GetGfxDeviceUpperServices().reloadAllShaders = &ShaderReloadAll;
        return true;
    }();
}
