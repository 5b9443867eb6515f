#pragma once
// Services over live objects built on the transfer families: an object's data into a byte
// buffer and back, copying one object's data onto another of the same class, its type tree and
// field lookup by a dotted path, type-tree comparison, and the collection of every object
// reachable through references marked kStrongReference.

#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <set>

class Object;

void WriteObjectToBuffer(Object& object, dynamic_array<UInt8>& buffer, UInt32 transferFlags = 0);
void ReadObjectFromBuffer(Object& object, const dynamic_array<UInt8>& buffer, UInt32 transferFlags = 0);
// Refused (with "Source and Destination Types do not match") for objects of different classes
// and for behaviours whose type trees differ; the destination is then untouched.
void CopyObjectData(Object& source, Object& destination);

void BuildTypeTree(Object& object, TypeTree& tree, UInt32 transferFlags = 0);
// The node at a "."-separated path of field names below `tree`, or null.
const TypeTree* FindTypeTreeChild(const TypeTree& tree, const char* path);
// Byte sizes, names, types, versions, meta-flag bit 0x4000 and children must agree.
bool IsTypeTreeEqual(const TypeTree& a, const TypeTree& b);
// Copies every field but the byte offset and data pointer, and the children.
void CopyTypeTree(TypeTree& destination, const TypeTree& source);

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<SInt32>& ids) : m_IDs(ids) {}
    SInt32 GenerateInstanceID(SInt32 instanceID, UInt32 metaFlags) override;

private:
    std::set<SInt32>& m_IDs;
};

// The object and everything reachable from it through strong references, loading what is not
// loaded; cycles end where an object is met again.
void CollectReferencedObjects(Object& object, std::set<SInt32>& ids);
