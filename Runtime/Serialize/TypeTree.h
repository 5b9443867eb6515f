#pragma once
// TypeTree: the description of one class's stored layout, one node per field.
//
// The root is named "Base" and typed with the class name; its children are the class's fields
// in declaration order, each with the type name, the field name, the fixed byte size of its
// data (-1 when variable), its running index in pre-order (-1 when not numbered), whether it
// is an array, its layout version, its meta flags, its byte offset inside the object (-1 when
// the field does not lie inside the object) and the address the transfer body passed for it.
// Nodes are allocated under the TypeTree memory label.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/EngineString.h"

#include <list>
#include <string>

class TypeTree
{
public:
    typedef std::list<TypeTree, stl_allocator<TypeTree, kMemTypeTree> > TypeTreeList;
    typedef TypeTreeList::iterator iterator;
    typedef TypeTreeList::const_iterator const_iterator;

    TypeTree() : m_Type(kMemTypeTree), m_Name(kMemTypeTree) {}
    // Copies the whole subtree; the copy's children point at the copy (its own father is null).
    TypeTree(const TypeTree& other) : TypeTree() { *this = other; }
    TypeTree& operator=(const TypeTree& other)
    {
        if (this == &other)
            return *this;
        m_Children.clear();
        CopyFieldsFrom(other);
        for (const TypeTree& child : other.m_Children)
        {
            TypeTree& copy = AddChild();
            copy = child;
            copy.m_Father = this;
        }
        return *this;
    }

    // Appends an empty child at the end and returns it.
    TypeTree& AddChild()
    {
        m_Children.emplace_back();
        TypeTree& child = m_Children.back();
        child.m_Father = this;
        return child;
    }

    void clear()
    {
        m_Children.clear();
        TypeTree empty;
        CopyFieldsFrom(empty);
        m_Father = nullptr;
    }

    TypeTreeList m_Children;
    TypeTree* m_Father = nullptr;
    EngineString m_Type;
    EngineString m_Name;
    SInt32 m_ByteSize = -1;
    SInt32 m_Index = -1;
    SInt32 m_IsArray = 0;
    SInt32 m_Version = 1;
    UInt32 m_MetaFlag = 0;
    SInt32 m_ByteOffset = -1;
    void* m_DirectPtr = nullptr;

private:
    void CopyFieldsFrom(const TypeTree& other)
    {
        m_Type = other.m_Type;
        m_Name = other.m_Name;
        m_ByteSize = other.m_ByteSize;
        m_Index = other.m_Index;
        m_IsArray = other.m_IsArray;
        m_Version = other.m_Version;
        m_MetaFlag = other.m_MetaFlag;
        m_ByteOffset = other.m_ByteOffset;
        m_DirectPtr = other.m_DirectPtr;
    }
};

// One line per node, indented by depth: name, type, index, byte size, meta flags (hex),
// array flag, version, byte offset. For messages and tests.
std::string TypeTreeToString(const TypeTree& tree);
// The node at a '/'-separated path of field names below `tree` ("m_GameObject/m_FileID"), or null.
const TypeTree* FindTypeTreeNode(const TypeTree& tree, const char* path);
