/*
 * Resolves a script asset to its managed class and records which engine messages that class can
 * receive. The asset stores class, namespace and assembly names; Rebuild looks the class up from
 * them and hands it to BuildMonoScriptCache, which classifies it, indexes its methods by name and
 * fills a table of message slots with the methods whose signatures pass the checks. The resulting
 * MonoScriptCache is reference counted, so a holder can keep using it after the script has
 * replaced its own. Names must be set before Rebuild, and the runtime calls need a thread attached
 * to the scripting runtime.
 */
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeAdditions.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // The position in this table is the slot number, so the order must match the slot constants.
    // "Start" and "Main" occur twice on purpose: one slot is for the ordinary method, the other
    // for the coroutine form, and CheckCommonMessage decides which slot keeps an
    // enumerator-returning method.
    const char* const kCommonMessageNames[kCommonMessageMethodCount] = {
        "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject",
        "OnEnable", "OnDisable", "OnDisableINTERNAL", "Start", "Main", "OnRenderImage",
        "OnDrawGizmos", "OnGUI", "OnValidate", "OnSerializeNetworkView", "OnNetworkInstantiate",
        "OnDestroy", "OnAudioFilterRead"
    };

    // The script's instance ID goes with the message so the log entry can be tied to the asset; 0
    // stands for no object.
    void LogScriptError(const std::string& message, const Object* script)
    {
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, LogModeLog | LogModeScriptMethodError,
            script != nullptr ? script->GetInstanceID() : 0);
    }

    struct ParameterType
    {
        MonoClass* klass;
        int typeCode;
    };

    // Replaces the contents of out with the parameters in declaration order. A method without a
    // readable signature gives an empty list, which callers can't tell from a method that takes no
    // parameters.
    void GetParameterTypes(const ScriptingMethod* method, std::vector<ParameterType>& out)
    {
        out.clear();
        MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
        if (signature == nullptr)
            return;
        // The iterator must start as null; Mono advances it on each call and returns null after
        // the last parameter, which ends the loop.
        void* iterator = nullptr;
        while (MonoType* type = mono_signature_get_params(signature, &iterator))
            out.push_back(ParameterType{ mono_class_from_mono_type(type), mono_type_get_type(type) });
    }

    // Compares namespace and name but not the assembly, so a caller that cares where the class
    // comes from must check its image as well, as AcceptsMessageParameter does. A null class
    // matches nothing.
    bool IsClassNamed(MonoClass* klass, const char* nameSpace, const char* name)
    {
        return klass != nullptr && std::strcmp(mono_class_get_namespace(klass), nameSpace) == 0 &&
            std::strcmp(mono_class_get_name(klass), name) == 0;
    }

    bool IsSystemObject(MonoClass* klass)
    {
        return IsClassNamed(klass, "System", "Object");
    }

    bool ReturnsEnumerator(const ScriptingMethod* method, const CommonScriptingClasses& common)
    {
        MonoClass* result = MethodReturnClass(method);
        if (result == nullptr)
            return false;
        // The match is exact: a method declared to return a class that implements IEnumerator, or
        // the generic IEnumerator<T>, does not count as a coroutine. The comparison by name is
        // used when the common class was not resolved.
        return common.iEnumerator != nullptr ? result == common.iEnumerator
                                             : IsClassNamed(result, "System.Collections", "IEnumerator");
    }

    void LogParameterCountError(const char* name, int count, const Object* script)
    {
        // snprintf cuts the text at 511 characters plus the terminator, so a very long method name
        // shortens the message rather than overrunning the buffer.
        char message[512];
        std::snprintf(message, sizeof(message), "Script error: %s.\nThe function must have exactly %i parameters.\n%s",
            name, count, "The function will be ignored.");
        LogScriptError(message, script);
    }

    void LogParameterTypeError(const char* name, const char* const* expectedNames, int count, const Object* script)
    {
        std::string text = std::string("Script error: ") + name + ".\nThe function parameters have to be of type: ";
        for (int e = 0; e < count; ++e)
        {
            if (e != 0)
                text += " and ";
            text += expectedNames[e];
        }
        text += ".\nThe function will be ignored.";
        LogScriptError(text, script);
    }

    // OnAudioFilterRead (float[] data, int channels), exactly: the mixer passes a float array and
    // an int, so no wider parameter type (not even System.Object) is accepted. A refusal reports
    // the same script errors as the other checked message functions.
    bool CheckAudioFilterSignature(const ScriptingMethod* method, const std::vector<ParameterType>& parameters,
        const Object* script)
    {
        static const char* const kExpectedNames[2] = { "Single[]", "Int32" };
        const char* name = MethodName(method);
        if (parameters.size() != 2)
        {
            LogParameterCountError(name, 2, script);
            return false;
        }
        MonoClass* data = parameters[0].klass;
        // The null test must come first because the rank is read from the class. Rank 1 admits
        // float[] and turns away float[,], whose element class is also Single.
        const bool exact = data != nullptr && mono_class_get_rank(data) == 1 &&
            IsClassNamed(mono_class_get_element_class(data), "System", "Single") &&
            IsClassNamed(parameters[1].klass, "System", "Int32");
        if (!exact)
            LogParameterTypeError(name, kExpectedNames, 2, script);
        return exact;
    }

    // The checks of the 20 common messages: a refused method leaves its slot empty.
    ScriptingMethod* CheckCommonMessage(int slot, ScriptingMethod* method, const CommonScriptingClasses& common,
        const Object* script)
    {
        const char* name = kCommonMessageNames[slot];
        std::vector<ParameterType> parameters;
        GetParameterTypes(method, parameters);

        // The slots handled in the switch carry arguments and return from inside it. The remaining
        // ones fall through to the shared rule below: no parameters, and an enumerator result just
        // for the coroutine slots.
        switch (slot)
        {
            case kRenderImageFilterMethod:
            {
                MonoClass* expected[2] = { common.renderTexture, common.renderTexture };
                const char* names[2] = { "RenderTexture", "RenderTexture" };
                return ValidateMessageMethodParameters(method, expected, names, 2, script) ? method : nullptr;
            }
            case kSerializeNetViewMethod:
            {
                MonoClass* expected[2] = { common.bitStream, common.networkMessageInfo };
                const char* names[2] = { "BitStream", "NetworkMessageInfo" };
                // The second parameter is optional. One declared parameter is checked against
                // BitStream alone; any other number is checked against both, so a method with 0 or
                // 3 parameters is refused with the "exactly 2" error.
                const int count = parameters.size() == 1 ? 1 : 2;
                return ValidateMessageMethodParameters(method, expected, names, count, script) ? method : nullptr;
            }
            case kNetworkInstantiateMethod:
            {
                MonoClass* expected[1] = { common.networkMessageInfo };
                const char* names[1] = { "NetworkMessageInfo" };
                return ValidateMessageMethodParameters(method, expected, names, 1, script) ? method : nullptr;
            }
            case kAudioFilterReadMethod:
                return CheckAudioFilterSignature(method, parameters, script) ? method : nullptr;
            default:
                break;
        }

        if (!parameters.empty())
        {
            LogScriptError(std::string("Script error: ") + name + "() can not take parameters.", script);
            return nullptr;
        }
        if (ReturnsEnumerator(method, common))
        {
            // Not an error, so nothing is logged: the same method is looked up again for the
            // matching coroutine slot and is accepted there. Keeping it here too would let it be
            // called as an ordinary method.
            if (slot == kStartMethod || slot == kMainMethod)
                return nullptr;
            if (slot == kCoroutineStartMethod || slot == kCoroutineMainMethod)
                return method;
            LogScriptError(std::string("Script error: ") + name + "() can not be a coroutine.", script);
            return nullptr;
        }
        return method;
    }

    // The name the error gives for the parameter an engine message sends.
    std::string MessageParameterTypeName(const MessageIdentifier& message)
    {
        switch (message.parameterKind)
        {
            case kMessageKindCollision: return "Collision";
            case kMessageKindCollision2D: return "Collision2D";
            case -1: return message.scriptParamName != nullptr ? message.scriptParamName : "";
            default: return ClassIDToString(message.parameterKind);
        }
    }

    // Positive kinds below kMessageKindInt are taken as engine class IDs; the test depends on the
    // special kinds it must exclude being numbered from kMessageKindInt upwards.
    bool IsEngineClassKind(int kind)
    {
        return kind > 0 && kind < kMessageKindInt;
    }

    // The parameter rules of engine messages sent to scripts.
    bool AcceptsMessageParameter(const MessageIdentifier& message, const ParameterType& parameter, MonoImage* engineImage)
    {
        const int kind = message.parameterKind;
        MonoClass* klass = parameter.klass;
        // The image check keeps out a user class that merely has the same namespace and name as
        // the engine's parameter class.
        if (message.scriptParamName != nullptr && klass != nullptr && mono_class_get_image(klass) == engineImage &&
            IsClassNamed(klass, "OrvelEngine", message.scriptParamName))
            return true;
        // Kind -1 has no class ID to compare, so the name match above is its sole way to pass;
        // even a System.Object parameter is refused.
        if (kind == -1)
            return false;
        if (IsSystemObject(klass))
            return true;
        if (kind == kMessageKindCollision2D)
            return IsClassNamed(klass, "OrvelEngine", "Collision2D");
        if (kind == kMessageKindCollision)
            return IsClassNamed(klass, "OrvelEngine", "Collision");
        if (IsEngineClassKind(kind) && klass != nullptr)
        {
            // The class being sent must derive from the one the script declares, not the reverse,
            // so a method may ask for a base class of what arrives. A negative ID means no engine
            // class was found for the parameter.
            const int engineClass = ClassIDForManagedClassHierarchy(klass);
            if (engineClass >= 0 && IsDerivedFrom(kind, engineClass))
                return true;
        }
        if (kind == kMessageKindControllerColliderHit)
            return true;
        if (kind == kMessageKindBool && parameter.typeCode == MONO_TYPE_BOOLEAN)
            return true;
        // Numbers are matched by exact type code without widening: an int parameter does not match
        // a float message here, nor a float parameter an int message.
        if ((kind == kMessageKindFloat && parameter.typeCode == MONO_TYPE_R4) ||
            (kind == kMessageKindInt && parameter.typeCode == MONO_TYPE_I4))
            return true;
        return false;
    }

    // Returns the method if it may receive the message, otherwise logs the reason and returns
    // null, which leaves the slot empty.
    ScriptingMethod* CheckEngineMessage(const MessageIdentifier& message, ScriptingMethod* method, MonoImage* engineImage,
        const Object* script)
    {
        std::vector<ParameterType> parameters;
        GetParameterTypes(method, parameters);
        const std::string name = message.messageName;
        // A script may leave out the argument, so a method without parameters is accepted even for
        // a message that carries one.
        if (parameters.empty())
            return method;
        if (parameters.size() >= 2)
        {
            LogScriptError("Script error: " + name + "\nThe message must have 0 or 1 parameters.\nThe message will be ignored.", script);
            return nullptr;
        }
        if (message.parameterKind == kMessageKindNone)
        {
            LogScriptError("Script error: " + name + "\nThe message may not have any parameters.\nThe message will be ignored.", script);
            return nullptr;
        }
        if (AcceptsMessageParameter(message, parameters[0], engineImage))
            return method;
        LogScriptError("Script error: " + name + "\nThis message parameter has to be of type: " +
            MessageParameterTypeName(message) + "\nThe message will be ignored.", script);
        return nullptr;
    }
}

const char* GetCommonMessageMethodName(int slot)
{
    // The unsigned cast covers both ends of the range with one comparison: slot -1 becomes a huge
    // value and yields the empty string, as does a slot past the end.
    return (unsigned)slot < (unsigned)kCommonMessageMethodCount ? kCommonMessageNames[slot] : "";
}

// ---------------------------------------------------------------------------------------------
// MonoScriptCache

void MonoScriptCache::Retain()
{
    AtomicIncrement(&refCount);
}

// The record deletes itself when the last reference goes, so the caller must not touch it after
// this call. The memory label must stay the same as in BuildMonoScriptCache, which allocates it.
void MonoScriptCache::Release()
{
    if (AtomicDecrement(&refCount) == 0)
        ORVEL_DELETE(this, kMemScriptManager);
}

// Finds one method per name, the most derived declaration, and returns null for a null or unknown
// name. It does not look at parameters, so overloads can't be told apart here.
ScriptingMethod* MonoScriptCache::FindMethod(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    MethodsByName::const_iterator it = methodsByName.find(name);
    return it == methodsByName.end() ? nullptr : it->second;
}

// Both expected and expectedNames must hold at least count entries. The parameter count has to
// match exactly, while the types may be wider than expected. A refusal is logged against the
// script.
bool ValidateMessageMethodParameters(ScriptingMethod* method, MonoClass* const* expected,
    const char* const* expectedNames, int count, const Object* script)
{
    const char* name = MethodName(method);
    std::vector<ParameterType> parameters;
    GetParameterTypes(method, parameters);
    if ((int)parameters.size() != count)
    {
        LogParameterCountError(name, count, script);
        return false;
    }
    for (int k = 0; k < count; ++k)
    {
        MonoClass* parameter = parameters[k].klass;
        // The expected class must derive from the declared one: a parameter typed as a base of
        // RenderTexture can take a RenderTexture, but one typed as a subclass can't.
        if (IsSystemObject(parameter) || IsManagedSubclass(expected[k], parameter))
            continue;
        std::vector<const char*> names(count);
        // The error lists the full expected signature, not just the parameter that failed. The
        // fallback names serve for expected classes that were not resolved.
        for (int e = 0; e < count; ++e)
            names[e] = expected[e] != nullptr ? mono_class_get_name(expected[e]) : expectedNames[e];
        LogParameterTypeError(name, names.data(), count, script);
        return false;
    }
    return true;
}

// Hands the caller a new record even when the class is unusable; scriptKind then tells why. Such
// records return before the method table is filled, so their kind has to be checked before slots
// are indexed.
MonoScriptCache* BuildMonoScriptCache(MonoClass* klass, const Object* script)
{
    MonoScriptCache* cache = ORVEL_NEW(MonoScriptCache, kMemScriptManager)();
    cache->klass = klass;
    MonoManager* manager = GetMonoManagerPtr();
    if (klass == nullptr || manager == nullptr)
    {
        cache->scriptKind = kScriptTypeClassNotFound;
        return cache;
    }
    cache->className = mono_class_get_name(klass);

    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // The order of these tests decides the reported kind: an abstract class that derives from
    // MonoBehaviour is recorded as abstract, not as a behaviour.
    if (class_is_abstract(klass))
    {
        cache->scriptKind = kScriptTypeClassIsAbstract;
        return cache;
    }
    if (IsManagedGenericClass(klass))
    {
        cache->scriptKind = kScriptTypeClassIsGeneric;
        return cache;
    }
    if (IsManagedSubclass(klass, common.monoBehaviour))
        cache->scriptKind = kScriptTypeMonoBehaviourDerived;
    else if (IsManagedSubclass(klass, common.scriptableObject))
        cache->scriptKind = kScriptTypeScriptableObjectDerived;
    else
    {
        cache->scriptKind = kScriptTypeClassNotDerived;
        return cache;
    }

    // The most derived declaration of a name comes first and stays.
    std::vector<ScriptingMethod*> methods;
    manager->GetMethodCache().AllMethodsIn(klass, methods, kScriptingMethodInstanceOnly);
    // emplace does not overwrite an existing key, which is what makes the first declaration win;
    // assigning through operator[] would leave the base class method instead.
    for (ScriptingMethod* method : methods)
        cache->methodsByName.emplace(MethodName(method), method);

    const MessageHandler* messages = GetMessageHandlerPtr();
    const int messageCount = messages != nullptr ? messages->GetMessageCount() : 0;
    // Common messages take the first slots and engine messages follow. With 20 common ones, engine
    // message 3 sits in slot 23. Slots start as null, meaning the script does not handle the
    // message.
    cache->methods.resize_initialized(kCommonMessageMethodCount + messageCount, nullptr);

    for (int slot = 0; slot < kCommonMessageMethodCount; ++slot)
    {
        if (ScriptingMethod* method = cache->FindMethod(kCommonMessageNames[slot]))
            cache->methods[slot] = CheckCommonMessage(slot, method, common, script);
    }

    // The per-frame messages also get a native entry point, stored under the same slot number. The
    // cast assumes one fixed call signature, hence the demand for a method without parameters.
    for (int slot = kUpdateMethod; slot <= kFixedUpdateMethod; ++slot)
        if (ScriptingMethod* method = cache->methods[slot]; method != nullptr && MethodParameterCount(method) == 0)
            cache->perFrameCalls[slot] = reinterpret_cast<ScriptingDirectCallThunk>(mono_method_get_unmanaged_thunk(method->monoMethod));

    MonoImage* engineImage = manager->GetEngineImage();
    for (int i = 0; i < messageCount; ++i)
    {
        const MessageIdentifier& message = messages->GetMessageIdentifier(i);
        // Skipping leaves the slot null instead of closing the gap, so message index i still maps
        // to kCommonMessageMethodCount + i.
        if ((message.options & MessageIdentifier::kSendToScripts) == 0)
            continue;
        if (ScriptingMethod* method = cache->FindMethod(message.messageName))
            cache->methods[kCommonMessageMethodCount + i] = CheckEngineMessage(message, method, engineImage, script);
    }
    return cache;
}

// ---------------------------------------------------------------------------------------------
// MonoScript

MonoScript::MonoScript(MemLabelId label)
    : TextAsset(label), m_ExecutionOrder(0), m_PropertiesHash(0), m_ScriptCache(nullptr),
      m_ClassName(label), m_Namespace(label), m_AssemblyName(label), m_IsEditorScript(false)
{
}

MonoScript::~MonoScript()
{
    ReleaseScriptCache();
}

// Gives up the script's own reference and clears the pointer, so a second call does nothing. The
// record lives on if someone else retained it.
void MonoScript::ReleaseScriptCache()
{
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

// After a threaded load the record is left as it is here; the other modes look the class up again
// from the names just loaded.
void MonoScript::AfterLoad(AwakeFromLoadMode mode)
{
    TextAsset::AwakeAfterLoad(mode);
    if ((mode & kDidLoadThreaded) == 0)
        Rebuild();
}

void MonoScript::Rebuild()
{
    MonoManager* manager = GetMonoManagerPtr();
    // Without a runtime the script still gets a record, marked as class not found.
    // BuildMonoScriptCache returns early for a null class, so this path makes no class queries and
    // comes before the thread is attached.
    if (manager == nullptr || mono_get_root_domain() == nullptr)
    {
        RebuildCache(nullptr);
        return;
    }

    // Scripts read on the loading thread build their record there: every runtime call below
    // needs a thread the runtime knows.
    ScriptingThreadAttachScope attach;
    if (!attach.IsAttached())
    {
        // Unlike the case above, no record remains, so GetScriptKind reports not initialized
        // instead of class not found.
        ErrorStringObject("Thread is not attached to scripting runtime", this);
        ReleaseScriptCache();
        return;
    }
    MonoClass* klass = manager->FindClassInAssembly(m_ClassName.c_str(), m_Namespace.c_str(), m_AssemblyName.c_str());
    RebuildCache(klass);
}

// The new record is stored without Retain: the reference it is created with belongs to the script
// and is paid back in ReleaseScriptCache. Until the build finishes, GetClass returns null.
void MonoScript::RebuildCache(MonoClass* klass)
{
    ReleaseScriptCache();
    m_ScriptCache = BuildMonoScriptCache(klass, this);
}

// Sets the names without touching the record, so GetClass keeps its earlier answer until Rebuild
// runs. Null arguments become empty strings.
void MonoScript::Init(const char* className, const char* nameSpace, const char* assemblyName)
{
    m_ClassName.assign(className ? className : "");
    m_Namespace.assign(nameSpace ? nameSpace : "");
    m_AssemblyName.assign(assemblyName ? assemblyName : "");
}

// A null class leaves the fields unchanged. If the image or assembly can't be obtained, the
// assembly name is stored empty.
void MonoScript::InitFromClass(MonoClass* klass)
{
    if (klass == nullptr)
        return;
    std::string assemblyName;
    if (MonoImage* image = mono_class_get_image(klass))
    {
        if (MonoAssembly* assembly = mono_image_get_assembly(image))
        {
            if (char* displayName = mono_stringify_assembly_name(mono_assembly_get_name(assembly)))
            {
                // Mono allocates the display name for the caller, so it is copied before being
                // handed back to mono_free.
                assemblyName = displayName;
                mono_free(displayName);
            }
        }
    }
    Init(mono_class_get_name(klass), mono_class_get_namespace(klass), assemblyName.c_str());
    m_PropertiesHash = 0;
    m_IsEditorScript = false;
}

MonoClass* MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int MonoScript::GetScriptKind() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptKind : kScriptTypeNotInitialized;
}

// A non-null result carries a reference that the caller must end with Release. It can be null when
// no record has been built.
MonoScriptCache* MonoScript::RetainScriptCache()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Retain();
    return m_ScriptCache;
}

// Namespace "Game" and class "Player" give "Game.Player"; an empty namespace gives "Player"
// without a leading dot.
std::string MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return std::string(m_ClassName.c_str(), m_ClassName.size());
    return std::string(m_Namespace.c_str(), m_Namespace.size()) + "." + std::string(m_ClassName.c_str(), m_ClassName.size());
}

// Stored after the NamedObject fields; the text-asset fields are not stored for scripts.
template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    TransferNamedObjectPart(*this, transfer);
    // A pass that remaps object references has nothing to do with these plain values and strings.
    // The record itself is not transferred; it has to be rebuilt from the three names.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kReadOnlyField);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kReadOnlyField);
        transfer.Transfer(m_ClassName, "m_ClassName", kReadOnlyField);
        transfer.Transfer(m_Namespace, "m_Namespace", kReadOnlyField);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", kReadOnlyField);
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHiddenField);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

Object* MonoScript::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<MonoScript>(label);
}

void MonoScript::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(MonoScript), sizeof(MonoScript), &MonoScript::CreateInstance);
}

void RegisterClass_MonoScript()
{
    RegisterClassCallbacks(ClassID(MonoScript), &MonoScript::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(MonoScript);

// Returns null if the object can't be created. A null class still produces a script, with its
// names left as constructed.
MonoScript* CreateMonoScriptForClass(MonoClass* klass)
{
    MonoScript* script = NewObjectWithLabel<MonoScript>(kMemScriptManager);
    if (script == nullptr)
        return nullptr;
    // The ID comes first because script errors are logged with it. The names are filled in before
    // the manager and the awake step see the script.
    AllocateAndRegisterInstanceID(script);
    script->InitFromClass(klass);
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->RegisterScript(*script);
    script->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}
