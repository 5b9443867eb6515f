#pragma once
// ScriptMapper (class 94, manager slot 4): the player build's table from shader names to shader
// assets. Materials' default shaders, the render loops' image effects and the parser's fallback,
// dependency and UsePass names are all looked up here. Names of shaders renamed between engine
// versions are retried through a fixed alias table.
//
// The stored part is the object-to-name map; the name-to-object multimap is derived from it after
// every read (and on every Add), in the stored map's order, so equal names keep that order. A
// lookup prefers the last visible (not engine-internal) shader of a name: a project shader that
// shares a name with a built-in one wins.
//
// Main thread only; nothing is locked.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <map>
#include <string>

class Shader;

class ScriptMapper : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::map<PPtr<Shader>, std::string> ObjectToName;
    typedef std::multimap<std::string, PPtr<Shader>> NameToObject;

    // The stored form's "NameToObjectMap".
    struct NameToObjectMap
    {
        ObjectToName m_ObjectToName;
        DECLARE_TRANSFER_TYPE(NameToObjectMap) { transfer.Transfer(m_ObjectToName, "m_ObjectToName"); }
    };

    explicit ScriptMapper(MemLabelId label);
    ~ScriptMapper() override;

    bool HasNoObjectReferences() const override { return true; }

    // The shader of that name (see the header comment), then of its current name when the name is
    // an old one in the alias table; null otherwise, without a message.
    Shader* LookupShader(const std::string& name) const;

    // Records a shader under a name; a shader already recorded keeps its first name.
    void AddShader(Shader& shader, const std::string& name);
    const ObjectToName& GetObjectToName() const { return m_Shaders.m_ObjectToName; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    void RebuildNameToObject();
    Shader* LookupExact(const std::string& name) const;

    NameToObjectMap m_Shaders;
    NameToObject m_NameToObject;
};

// The current name of a shader renamed between engine versions, or null when the name is not an
// old one.
const char* FindShaderAlias(const std::string& oldName);

// ScriptMapper::AddShader for a caller linked without this class (the data-folder builder); does
// nothing unless mapper is a ScriptMapper and shader a Shader.
void ScriptMapperAddShader(Object& mapper, Object& shader, const char* name);

// Registers ScriptMapper (class 94) with its code.
void RegisterClass_ScriptMapper();
