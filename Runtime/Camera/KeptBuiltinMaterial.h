#pragma once
// A material made once from a built-in shader (hide flags 13) and kept for the process. It is held
// by instance ID, so a material destroyed behind its back (an unload of everything) is made again;
// a shader that cannot be found is reported once (when a message is given) and not looked for
// again until Reset.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

class Shader;

class KeptBuiltinMaterial
{
public:
    // `lookup` finds the shader; `missingMessage` may be null for a silent miss.
    template<class Lookup>
    Material* Get(Lookup lookup, const char* missingMessage = nullptr)
    {
        if (Material* material = DynamicCastByClassID<Material>(Object::IDToPointerNoLock(m_MaterialID)))
            return material;
        m_MaterialID = 0;
        if (m_Missing)
            return nullptr;
        Shader* shader = lookup();
        if (shader == nullptr)
        {
            m_Missing = true;
            if (missingMessage != nullptr)
                ErrorString(missingMessage);
            return nullptr;
        }
        Material* material = Material::CreateForShader(shader, 13);
        m_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
        return material;
    }
    void Reset()
    {
        m_MaterialID = 0;
        m_Missing = false;
    }

private:
    SInt32 m_MaterialID = 0;
    bool m_Missing = false;
};
