#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Animation/AnimationUpperServices.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <map>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"

namespace
{
struct PropertyNameTable
{
    std::map<std::string, std::int32_t> ids;
    std::vector<const std::string*> userNames; // by user ID; points at the map's keys
};

PropertyNameTable* s_Names = nullptr;

PropertyNameTable& GetNameTable()
{
    if (s_Names == nullptr)
    {
        s_Names = new PropertyNameTable();
        BuiltinShaderParamNames::Init();
    }
    return *s_Names;
}
} // namespace

std::int32_t FastPropertyName::Intern(const char* name)
{
    if (name == nullptr)
        return kNoName;
    PropertyNameTable& table = GetNameTable();
    std::map<std::string, std::int32_t>::iterator it = table.ids.find(name);
    if (it != table.ids.end())
        return it->second;

    std::int32_t id;
    int builtin = 0;
    if (FindBuiltinVectorParam(name, &builtin))
        id = MakeBuiltinID(kBuiltinVectorTag, builtin);
    else if (FindBuiltinMatrixParam(name, &builtin))
        id = MakeBuiltinID(kBuiltinMatrixTag, builtin);
    else if (FindBuiltinTexEnvParam(name, &builtin))
        id = MakeBuiltinID(kBuiltinTexEnvTag, builtin);
    else
        id = std::int32_t(table.userNames.size());

    it = table.ids.insert(std::make_pair(std::string(name), id)).first;
    if (!IsBuiltinID(id))
        table.userNames.push_back(&it->first);
    return id;
}

const char* FastPropertyName::GetName(std::int32_t id)
{
    if (id == kNoName)
        return "<noninit>";
    if (IsBuiltinID(id))
    {
        if (s_Names == nullptr)
            return "<noninit>";
        const char* name = nullptr;
        switch (GetBuiltinTag(id))
        {
            case kBuiltinVectorTag: name = GetBuiltinVectorParamName(GetBuiltinIndex(id)); break;
            case kBuiltinMatrixTag: name = GetBuiltinMatrixParamName(GetBuiltinIndex(id)); break;
            case kBuiltinTexEnvTag: name = GetBuiltinTexEnvParamName(GetBuiltinIndex(id)); break;
            default: break;
        }
        return name ? name : "<noninit>";
    }
    if (s_Names == nullptr || std::size_t(id) >= s_Names->userNames.size())
        return "<noninit>";
    return s_Names->userNames[std::size_t(id)]->c_str();
}

void FastPropertyName::Cleanup()
{
    if (s_Names == nullptr)
        return;
    delete s_Names;
    s_Names = nullptr;
    BuiltinShaderParamNames::Cleanup();
}

int FastPropertyName::GetUserNameCount()
{
    return s_Names ? int(s_Names->userNames.size()) : 0;
}

std::int32_t FastPropertyNameIntern(const char* name)
{
    return FastPropertyName::Intern(name);
}

namespace
{
    // The device's program parameter tables bind uniforms to property names by ID.
    const bool gFastPropertyNameGfxDeviceServicesFilled = [] {
        GetGfxDeviceUpperServices().internPropertyName = &FastPropertyNameIntern;
        return true;
    }();

    // Animation binds material channels to property names by ID.
    const bool gFastPropertyNameAnimationServicesFilled = [] {
        GetAnimationUpperServices().internPropertyName = &FastPropertyNameIntern;
        return true;
    }();
}
