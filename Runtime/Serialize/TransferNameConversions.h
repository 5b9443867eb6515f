#pragma once
// How the stored vocabulary changed over time: fields renamed inside a class, and serialized
// type names that may stand for one another. Classes register their field renames when they
// are registered at start-up; the persistent manager registers the type-name table when it is
// created and clears both tables when it is destroyed.
//
// Names are kept as pointers to constant strings (nothing is copied) and ordered by byte-wise
// comparison of their text.

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>
#include <map>
#include <set>
#include <utility>

struct CompareConstCharStrings
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

class TransferNameConversions
{
public:
    typedef std::pair<const char*, const char*> TypeAndFieldName;
    struct CompareTypeAndFieldName
    {
        bool operator()(const TypeAndFieldName& a, const TypeAndFieldName& b) const
        {
            const int type = std::strcmp(a.first, b.first);
            return type != 0 ? type < 0 : std::strcmp(a.second, b.second) < 0;
        }
    };

    // Old type name -> each allowed new type name, in registration order for equal old names.
    typedef std::multimap<const char*, const char*, CompareConstCharStrings,
        stl_allocator<std::pair<const char* const, const char*>, kMemSerialization> > TypeNameConversions;
    typedef std::set<const char*, CompareConstCharStrings, stl_allocator<const char*, kMemSerialization> > OldFieldNames;
    // (type name, new field name) -> the old field names.
    typedef std::map<TypeAndFieldName, OldFieldNames, CompareTypeAndFieldName,
        stl_allocator<std::pair<const TypeAndFieldName, OldFieldNames>, kMemSerialization> > FieldRenames;

    TypeNameConversions m_AllowTypeNameConversions;
    FieldRenames m_FieldRenames;

    // The process-wide instance, created on first use if the module initialiser has not run.
    static TransferNameConversions& Get();
    // Module initialiser and clean-up.
    static void StaticInitialize();
    static void StaticDestroy();
};

void RegisterAllowTypeNameConversion(const char* oldTypeName, const char* newTypeName);
void RegisterFieldRename(const char* typeName, const char* oldFieldName, const char* newFieldName);
// Empties both tables.
void ClearNameConversions();
