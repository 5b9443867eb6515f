#include "Runtime/BaseClasses/GameObjectUtility.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string_view>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------------------------
// Requirement tables

namespace
{
    struct RequirementTables
    {
        bool built = false;
        std::map<int, std::vector<SInt32> > requirements;
        std::vector<SInt32> allowMultiple;
    };

    RequirementTables& GetTables()
    {
        static RequirementTables tables;
        return tables;
    }

    void InsertSorted(std::vector<SInt32>& set, SInt32 value)
    {
        std::vector<SInt32>::iterator it = std::lower_bound(set.begin(), set.end(), value);
        if (it == set.end() || *it != value)
            set.insert(it, value);
    }

    void AddRequirement(RequirementTables& tables, const char* className, const char* requiredName)
    {
        const int classID = StringToClassID(className);
        const int requiredID = StringToClassID(requiredName);
        if (classID < 0 || requiredID < 0)
            return;
        std::vector<SInt32> derived;
        FindAllDerivedClasses(classID, &derived, false);
        for (SInt32 id : derived)
            InsertSorted(tables.requirements[id], requiredID);
    }

    void BuildTables()
    {
        RequirementTables& tables = GetTables();
        tables.requirements.clear();
        tables.allowMultiple.clear();

        static const char* const kRequirements[][2] = {
            { "Renderer", "Transform" }, { "MeshFilter", "Transform" }, { "ParticleAnimator", "Transform" },
            { "EllipsoidParticleEmitter", "Transform" }, { "WorldParticleCollider", "Transform" },
            { "ParticleSystem", "Transform" }, { "ParticleSystemRenderer", "Transform" }, { "Camera", "Transform" },
            { "Light", "Transform" }, { "Rigidbody", "Transform" }, { "GUIElement", "Transform" },
            { "AudioSource", "Transform" }, { "AudioListener", "Transform" }, { "AudioReverbZone", "Transform" },
            { "AudioLowPassFilter", "AudioBehaviour" }, { "AudioEchoFilter", "AudioBehaviour" },
            { "AudioDistortionFilter", "AudioBehaviour" }, { "AudioReverbFilter", "AudioBehaviour" },
            { "AudioHighPassFilter", "AudioBehaviour" }, { "AudioChorusFilter", "AudioBehaviour" },
            { "TextMesh", "Transform" }, { "TextMesh", "MeshRenderer" }, { "Collider", "Transform" },
            { "Joint", "Rigidbody" }, { "ConstantForce", "Rigidbody" }, { "FlareLayer", "Camera" },
            { "GUILayer", "Camera" }, { "Halo", "Transform" }, { "Cloth", "Transform" },
            { "ClothRenderer", "InteractiveCloth" }, { "SkinnedCloth", "SkinnedMeshRenderer" },
        };
        for (const auto& row : kRequirements)
            AddRequirement(tables, row[0], row[1]);

        static const char* const kAllowMultiple[] = {
            "HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint", "AudioSource", "Skybox",
            "MonoBehaviour", "NetworkView",
        };
        for (const char* name : kAllowMultiple)
        {
            const int classID = StringToClassID(name);
            if (classID >= 0)
                InsertSorted(tables.allowMultiple, classID);
        }
        tables.built = true;
    }

    RequirementTables& GetBuiltTables()
    {
        RequirementTables& tables = GetTables();
        if (!tables.built)
            BuildTables();
        return tables;
    }

    const ComponentScriptingServices* gScriptingServices = nullptr;

    std::string Format(const char* format, const char* a, const char* b = "")
    {
        const int size = std::snprintf(nullptr, 0, format, a, b);
        std::string text(size > 0 ? (size_t)size : 0, '\0');
        if (size > 0)
            std::snprintf(&text[0], (size_t)size + 1, format, a, b);
        return text;
    }

    void SetError(std::string* error, const std::string& text)
    {
        if (error != nullptr)
            *error = text;
    }

    bool IsScriptClass(int classID) { return IsDerivedFrom(classID, ClassID(MonoBehaviour)); }
}

const std::vector<SInt32>& FindComponentRequirements(int classID)
{
    return GetBuiltTables().requirements[classID];
}

bool AllowsSeveralPerGameObject(int classID)
{
    const std::vector<SInt32>& set = GetBuiltTables().allowMultiple;
    return std::binary_search(set.begin(), set.end(), classID);
}

void ClearComponentRequirementTables()
{
    RequirementTables& tables = GetTables();
    tables.requirements.clear();
    tables.allowMultiple.clear();
    tables.built = false;
}

void SetComponentScriptingServices(const ComponentScriptingServices* services)
{
    gScriptingServices = services;
}

const ComponentScriptingServices* GetComponentScriptingServices()
{
    return gScriptingServices;
}

// ---------------------------------------------------------------------------------------------
// Adding

bool HasRoomForClass(GameObject& gameObject, int classID)
{
    return gameObject.CountComponentsDerivedFrom(classID) == 0 || AllowsSeveralPerGameObject(classID);
}

bool CheckRequiredClassAddable(GameObject& gameObject, int classID, std::string* error)
{
    const ClassRecord* record = ClassIDToClassRecord(classID);
    if (record == nullptr || !record->isAbstract)
        return true;
    std::vector<SInt32> concrete;
    FindAllDerivedClasses(classID, &concrete, true);
    std::string list;
    for (size_t i = 0; i < concrete.size(); ++i)
    {
        if (i > 0)
            list += " or ";
        list += std::string("'") + ClassIDToString(concrete[i]) + "'";
    }
    SetError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
        list.c_str(), gameObject.GetName()));
    return false;
}

namespace
{
    // The refusal text of a script object whose kind is not a behaviour script, or "" when it is.
    std::string ScriptRefusal(Object& script)
    {
        const ComponentScriptingServices& services = *gScriptingServices;
        const int kind = services.getScriptKind(script);
        if (kind == 0)
            return std::string();
        const std::string name = services.getScriptClassName(script);
        const char* n = name.c_str();
        if (kind == -3)
            return Format("Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!", n);
        if (services.isEditorScript != nullptr && services.isEditorScript(script))
            return Format("Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.", n);
        if (kind == -5)
            return Format("Can't add script behaviour %s. The script can't be an interface!", n);
        if (kind == -4)
            return Format("Can't add script behaviour %s. The script class can't be abstract!", n);
        if (kind == -1)
            return Format("Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.", n);
        if (kind == -6)
            return Format("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", n);
        return Format("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", n);
    }

    // The script class's required components that the game object does not have yet.
    void AddScriptRequirements(GameObject& gameObject, Object& script)
    {
        const ComponentScriptingServices& services = *gScriptingServices;
        if (services.getRequiredComponents == nullptr)
            return;
        std::vector<RequiredComponentType> types;
        services.getRequiredComponents(script, types);
        for (const RequiredComponentType& type : types)
        {
            if (type.managedClass == nullptr)
                continue;
            bool present = false;
            for (int i = 0; i < gameObject.GetComponentCount() && !present; ++i)
                if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                    present = IsComponentOfManagedClass(*component, type.managedClass);
            if (present)
                continue;

            int classID = ClassID(MonoBehaviour);
            Object* requiredScript = nullptr;
            const int engineClass = StringToClassID(type.name);
            std::string lowered = type.namespaceName;
            std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return (char)std::tolower(c); });
            if (lowered == "orvelengine" && engineClass >= 0 && IsDerivedFrom(engineClass, ClassID(Component)))
            {
                classID = engineClass;
            }
            else
            {
                requiredScript = services.getScriptForManagedClass ? services.getScriptForManagedClass(type.managedClass) : nullptr;
                if (requiredScript == nullptr)
                    continue;
            }
            std::string error;
            if (!CheckRequiredClassAddable(gameObject, classID, &error) ||
                AddComponent(gameObject, classID, requiredScript, &error) == nullptr)
                ErrorStringObject(error, &gameObject);
        }
    }
}

Component* AddComponent(GameObject& gameObject, int classID, Object* script, std::string* error)
{
    const char* className = ClassIDToString(classID);
    if (!IsDerivedFrom(classID, ClassID(Component)))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
        return nullptr;
    }
    // A hierarchy in teardown counted its components already: nothing may join it.
    if (gameObject.IsDestroying())
    {
        SetError(error, Format("Can't add component '%s' to %s because the game object is being destroyed.", className,
            gameObject.GetName()));
        return nullptr;
    }
    if (!HasRoomForClass(gameObject, classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the game object!",
            className, gameObject.GetName()));
        return nullptr;
    }
    if (gameObject.IsPersistent() && gameObject.GetHideFlags() == 8)
    {
        SetError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
            className, gameObject.GetName()));
        return nullptr;
    }

    // Copied: adding a required component may build the tables' entry for another class.
    const std::vector<SInt32> requirements = FindComponentRequirements(classID);
    for (SInt32 required : requirements)
    {
        if (gameObject.CountComponentsDerivedFrom(required) > 0)
            continue;
        std::string requiredError;
        if (!CheckRequiredClassAddable(gameObject, required, &requiredError) ||
            AddComponent(gameObject, required, nullptr, &requiredError) == nullptr)
        {
            ErrorStringObject(requiredError, &gameObject);
            return nullptr;
        }
    }

    if (IsScriptClass(classID))
    {
        if (script == nullptr || gScriptingServices == nullptr)
        {
            SetError(error, "Can't add script behaviour because the script couldn't be found.");
            return nullptr;
        }
        const std::string refusal = ScriptRefusal(*script);
        if (!refusal.empty())
        {
            SetError(error, refusal);
            return nullptr;
        }
        AddScriptRequirements(gameObject, *script);
    }

    const ClassRecord* record = ClassIDToClassRecord(classID);
    if (record != nullptr && record->isAbstract)
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
            className, className));
        return nullptr;
    }

    return AddComponentInternal(gameObject, classID, script, error);
}

Component* AddComponentInternal(GameObject& gameObject, int classID, Object* script, std::string* error)
{
    Object* produced = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    Component* component = DynamicCastByClassID<Component>(produced);
    if (component == nullptr)
    {
        if (produced != nullptr)
            DestroySingleObject(produced);
        SetError(error, Format("Can't add component because the component '%s' can't be produced.", ClassIDToString(classID)));
        return nullptr;
    }

    component->Reset();
    gameObject.AttachComponent(*component);

    if (IsScriptClass(classID) && gScriptingServices != nullptr && gScriptingServices->setScript != nullptr)
    {
        const SInt32 instanceID = component->GetInstanceID();
        gScriptingServices->setScript(*component, script);
        if (Object::IDToPointerNoLock(instanceID) == nullptr)
            return nullptr;
    }

    component->Reset();
    component->CallScriptReset();
    component->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return component;
}

Component* AddComponentByClassName(GameObject& gameObject, const std::string& className, std::string* error)
{
    std::string name = className;
    static const std::string_view kPrefix = "OrvelEngine.";
    if (name.compare(0, kPrefix.size(), kPrefix) == 0)
        name.erase(0, kPrefix.size());

    const int classID = StringToClassID(name);
    if (classID >= 0 && IsDerivedFrom(classID, ClassID(Component)))
        return AddComponent(gameObject, classID, nullptr, error);

    if (gScriptingServices != nullptr && gScriptingServices->findScriptByClassName != nullptr)
        if (Object* script = gScriptingServices->findScriptByClassName(name))
            return AddComponent(gameObject, ClassID(MonoBehaviour), script, error);

    if (classID < 0)
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", name.c_str()));
    else
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", name.c_str()));
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Creation

namespace
{
    GameObject* CreateGameObjectWithComponentList(const char* name, const char* first, va_list rest)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
        if (gameObject == nullptr)
            return nullptr;
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        gameObject->Activate();

        for (const char* className = first; className != nullptr; className = va_arg(rest, const char*))
        {
            std::string error;
            if (AddComponentByClassName(*gameObject, className, &error) == nullptr)
                ErrorStringObject(error, gameObject);
        }
        return gameObject;
    }
}

GameObject* CreateGameObjectWithComponents(const char* name, const char* className, ...)
{
    va_list rest;
    va_start(rest, className);
    GameObject* gameObject = CreateGameObjectWithComponentList(name, className, rest);
    va_end(rest);
    return gameObject;
}

GameObject* NewGameObjectWithTransform(const char* name)
{
    return CreateGameObjectWithComponents(name != nullptr ? name : "New Game Object", "Transform", (const char*)nullptr);
}

// ---------------------------------------------------------------------------------------------
// Removing

bool CheckComponentRemovable(Component& component, std::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;

    const int classID = component.GetClassID();
    if (classID == ClassID(Transform))
    {
        SetError(error, "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.");
        return false;
    }

    const ComponentScriptingServices* services = gScriptingServices;
    const bool isScript = IsScriptClass(classID);
    Object* ownScript = isScript && services && services->getScriptOfComponent ? services->getScriptOfComponent(component) : nullptr;
    void* ownScriptClass = ownScript && services->getScriptManagedClass ? services->getScriptManagedClass(*ownScript) : nullptr;

    std::string dependents;
    int sameClassCount = 0;
    auto append = [&dependents](const std::string& name) {
        if (!dependents.empty())
            dependents += ", ";
        dependents += name;
    };

    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int entryClass = gameObject->GetComponentClassIDAtIndex(i);
        Component* entry = gameObject->GetComponentPtrAtIndex(i);
        const std::vector<SInt32>& requirements = FindComponentRequirements(entryClass);
        if (std::binary_search(requirements.begin(), requirements.end(), classID))
            append(ClassIDToString(entryClass));

        if (entry != nullptr && IsScriptClass(entryClass) && services && services->getScriptOfComponent && services->getRequiredComponents)
        {
            Object* script = services->getScriptOfComponent(*entry);
            if (script != nullptr)
            {
                std::vector<RequiredComponentType> types;
                services->getRequiredComponents(*script, types);
                for (const RequiredComponentType& type : types)
                {
                    if (type.managedClass == nullptr || !IsComponentOfManagedClass(component, type.managedClass))
                        continue;
                    bool another = false;
                    for (int j = 0; j < gameObject->GetComponentCount() && !another; ++j)
                    {
                        Component* other = gameObject->GetComponentPtrAtIndex(j);
                        if (other != nullptr && other != &component && other != entry)
                            another = IsComponentOfManagedClass(*other, type.managedClass);
                    }
                    if (!another)
                        append(services->getScriptClassName(*script) + " (Script)");
                }
            }
        }

        if (entryClass == classID)
        {
            if (!isScript)
                ++sameClassCount;
            else if (entry != nullptr && services && services->getScriptOfComponent)
            {
                Object* script = services->getScriptOfComponent(*entry);
                void* scriptClass = script && services->getScriptManagedClass ? services->getScriptManagedClass(*script) : nullptr;
                sameClassCount += scriptClass == ownScriptClass;
            }
        }
    }

    if (sameClassCount < 2 && !dependents.empty())
    {
        std::string name = ownScript != nullptr ? services->getScriptClassName(*ownScript) + " (Script)" : std::string(ClassIDToString(classID));
        SetError(error, Format("Can't remove %s because %s depends on it", name.c_str(), dependents.c_str()));
        return false;
    }
    SetError(error, std::string());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Destroying

namespace
{
    const char* const kDestroyedTwice = "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
    const char* const kGameObjectActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

    Transform* TransformOf(GameObject& gameObject) { return gameObject.QueryComponent<Transform>(); }

    // Teardown step 2: destroying flags and will-destroy notifications, parents first.
    void PrepareForDestruction(GameObject& gameObject, size_t& total)
    {
        if (gameObject.IsActivating())
        {
            ErrorStringObject(kGameObjectActivating, &gameObject);
            return;
        }
        gameObject.NotifyWillDestroy();
        total += (size_t)gameObject.GetComponentCount() + 1;
        if (Transform* transform = TransformOf(gameObject))
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                if (Transform* child = transform->GetChild(i))
                    if (GameObject* childObject = child->GetGameObjectPtr())
                        PrepareForDestruction(*childObject, total);
    }

    void Collect(Object& object, std::vector<Object*>& batch)
    {
        if (object.IsPersistent())
        {
            PersistentManagerMakeObjectUnpersistent(object.GetInstanceID(), 0);
            object.SetIsPersistent(false);
        }
        batch.push_back(&object);
    }

    // Teardown step 4: children before their parent, components before their game object.
    void CollectForDestruction(GameObject& gameObject, std::vector<Object*>& batch)
    {
        Transform* transform = TransformOf(gameObject);
        if (gameObject.IsActivating())
        {
            if (transform != nullptr)
                transform->RemoveFromParent();
            ErrorStringObject(kGameObjectActivating, &gameObject);
            return;
        }
        if (transform != nullptr)
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                if (Transform* child = transform->GetChild(i))
                    if (GameObject* childObject = child->GetGameObjectPtr())
                        CollectForDestruction(*childObject, batch);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                Collect(*component, batch);
        Collect(gameObject, batch);
    }

    void DestroyComponentWithChecks(Component& component, bool force)
    {
        const ComponentScriptingServices* services = gScriptingServices;
        if (IsScriptClass(component.GetClassID()) && services && services->isInsideDestruction &&
            services->isInsideDestruction(component))
        {
            ErrorString(kDestroyedTwice);
            return;
        }
        GameObject* gameObject = component.GetGameObjectPtr();
        if (gameObject == nullptr)
        {
            component.WillDestroyComponent();
            DestroySingleObject(&component);
            return;
        }
        if (IsImmediateDestroyForbidden())
        {
            ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.", &component);
            return;
        }
        if (gameObject->IsDestroying())
        {
            ErrorString(kDestroyedTwice);
            return;
        }
        if (gameObject->IsActivating())
        {
            ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.", gameObject);
            return;
        }
        if (!force)
        {
            std::string error;
            if (!CheckComponentRemovable(component, &error))
            {
                if (!error.empty())
                    ErrorStringObject(error, &component);
                return;
            }
        }

        const SInt32 instanceID = component.GetInstanceID();
        if (gameObject->IsActive())
        {
            component.Deactivate(kWillDestroySingleComponentDeactivate);
            if (Object::IDToPointerNoLock(instanceID) == nullptr)
                return;
        }
        component.WillDestroyComponent();
        if (Object::IDToPointerNoLock(instanceID) == nullptr)
            return;

        gameObject = component.GetGameObjectPtr();
        const int index = gameObject != nullptr ? gameObject->GetComponentIndex(&component) : -1;
        if (index < 0)
            ErrorString("Component Removing internal failure");
        else
            gameObject->EraseComponentEntry(index);
        DestroySingleObject(&component);
    }

    void DestroyGameObjectWithChecks(GameObject& gameObject)
    {
        if (IsImmediateDestroyForbidden())
        {
            ErrorStringObject("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.", &gameObject);
            return;
        }
        if (gameObject.IsDestroying())
        {
            ErrorString(kDestroyedTwice);
            return;
        }
        if (gameObject.IsActivating())
        {
            ErrorStringObject(kGameObjectActivating, &gameObject);
            return;
        }
        if (Transform* transform = TransformOf(gameObject))
            if (Transform* parent = transform->GetParent())
                if (GameObject* parentObject = parent->GetGameObjectPtr())
                    if (parentObject->IsActivating())
                    {
                        ErrorStringObject(kGameObjectActivating, &gameObject);
                        return;
                    }
        DestroyGameObjectHierarchy(gameObject);
    }
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    // 1. Deactivation, deepest components first.
    gameObject.Deactivate(kWillDestroyGameObjectDeactivate);

    // 2. Destroying flags and will-destroy notifications, parents first.
    size_t total = 0;
    PrepareForDestruction(gameObject, total);

    // 3. The hierarchy leaves its parent.
    if (Transform* transform = TransformOf(gameObject))
        transform->RemoveFromParent();

    // 4. Collection. Components cannot join a game object being destroyed, so the batch holds
    // what step 2 counted; the array grows all the same should anything else slip in.
    std::vector<Object*> batch;
    batch.reserve(total);
    CollectForDestruction(gameObject, batch);
    if (batch.size() != total)
        ErrorStringObject("The hierarchy changed while it was being destroyed", &gameObject);

    // 5. Deletion in one batch under the registry lock.
    ObjectRegistryAutoLock lock;
    for (Object* object : batch)
        DestroyObjectUnlocked(object);
}

void DestroyObjectWithChecks(Object* object, bool force)
{
    if (object == nullptr)
        return;
    if (Component* component = DynamicCastByClassID<Component>(object))
    {
        DestroyComponentWithChecks(*component, force);
        return;
    }
    if (GameObject* gameObject = DynamicCastByClassID<GameObject>(object))
    {
        DestroyGameObjectWithChecks(*gameObject);
        return;
    }
    if (object->IsDerivedFrom(ClassID(AssetBundle)))
    {
        ErrorStringObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.", object);
        return;
    }
    DestroySingleObject(object);
}

// ---------------------------------------------------------------------------------------------
// Queries

Component* GetComponentOfClass(GameObject& gameObject, int classID, Object* script)
{
    if (classID != ClassID(MonoBehaviour))
        return gameObject.QueryComponentDerivedFrom(classID);
    const ComponentScriptingServices* services = gScriptingServices;
    if (script == nullptr || services == nullptr || services->getScriptManagedClass == nullptr)
        return nullptr;
    void* scriptClass = services->getScriptManagedClass(*script);
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsScriptClass(gameObject.GetComponentClassIDAtIndex(i)))
            continue;
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && IsComponentOfManagedClass(*component, scriptClass))
            return component;
    }
    return nullptr;
}

bool IsComponentOfManagedClass(Component& component, void* managedClass)
{
    const ComponentScriptingServices* services = gScriptingServices;
    if (managedClass == nullptr || services == nullptr || services->getManagedClassOfComponent == nullptr)
        return false;
    void* own = services->getManagedClassOfComponent(component);
    if (own == nullptr)
        return false;
    return own == managedClass || (services->isManagedSubclassOf != nullptr && services->isManagedSubclassOf(own, managedClass));
}

std::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string typeName;
    const ComponentScriptingServices* services = gScriptingServices;
    Object* script = nullptr;
    if (object->IsDerivedFrom(ClassID(MonoBehaviour)) && services && services->getScriptOfComponent)
        script = services->getScriptOfComponent(*static_cast<Component*>(object));
    if (script != nullptr && services->getScriptFullClassName != nullptr)
        typeName = services->getScriptFullClassName(*script);
    else
        typeName = std::string("OrvelEngine.") + ClassIDToString(object->GetCachedClassID());
    return Format("%s (%s)", object->GetName(), typeName.c_str());
}
