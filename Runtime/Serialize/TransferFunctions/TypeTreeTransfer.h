#pragma once
// The type-tree family: runs a class's transfer body to build the TypeTree that names and
// sizes every field. Nodes are appended in declaration order; each node's meta flags are its
// own ORed with its father's (kAnyChildAligns is never inherited); a node's byte size is the sum
// of its children's, or -1 once any of them is variable.

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

#include <cstring>
#include <type_traits>

class TypeTreeTransfer : public TransferBase
{
public:
    // root: the node to fill (the first BeginTransfer fills the root itself); objectPtr and
    // objectSize: the object whose fields are declared, for the byte offsets.
    TypeTreeTransfer(TypeTree& root, UInt32 flags, void* objectPtr, std::size_t objectSize)
        : TransferBase(flags), m_Root(root), m_ObjectPtr(static_cast<char*>(objectPtr)), m_ObjectSize(objectSize)
    {
    }

    static constexpr bool IsTypeTreeTransfer() { return true; }

    TypeTree& GetRoot() { return m_Root; }
    // The node being filled; null before the first and after the last node.
    TypeTree* GetActiveNode() { return m_Active; }

    // Opens a node: under the current node, or the root itself for the first call.
    void BeginTransfer(const char* name, const char* typeName, char* data, UInt32 metaFlags)
    {
        TypeTree* node;
        if (m_Active != nullptr)
        {
            node = &m_Active->AddChild();
            node->m_MetaFlag = (m_Active->m_MetaFlag | metaFlags) & ~UInt32(kAnyChildAligns);
        }
        else
        {
            node = &m_Root;
            node->m_Father = nullptr;
            node->m_MetaFlag = metaFlags;
        }
        node->m_Type.assign(typeName);
        node->m_Name.assign(name);
        node->m_ByteSize = 0;
        if ((node->m_MetaFlag & kDontNumberInTypeTree) != 0 && (m_Flags & kSkipUnnumberedFields) != 0)
        {
            node->m_Index = -1;
        }
        else
        {
            node->m_Index = m_Index++;
        }
        node->m_DirectPtr = data;
        node->m_ByteOffset = -1;
        if (data != nullptr && m_ObjectPtr != nullptr)
        {
            const std::ptrdiff_t offset = data - m_ObjectPtr;
            if (data >= m_ObjectPtr && std::size_t(offset) < m_ObjectSize)
                node->m_ByteOffset = SInt32(offset);
        }
        m_Active = node;
    }

    // Closes the current node: its father becomes current and adds its size.
    void EndTransfer()
    {
        TypeTree* closed = m_Active;
        if (closed == nullptr)
            return;
        TypeTree* father = closed == &m_Root ? nullptr : closed->m_Father;
        m_Active = father;
        if (father == nullptr)
            return;
        if (closed->m_ByteSize == -1 || father->m_ByteSize == -1)
            father->m_ByteSize = -1;
        else
            father->m_ByteSize += closed->m_ByteSize;
        if ((closed->m_MetaFlag & kAnyChildAligns) != 0)
            father->m_MetaFlag |= kAnyChildAligns;
    }

    // An array node with its "size" child; the body then declares one element "data".
    void BeginArrayTransfer(const char* name, const char* typeName, SInt32& size, UInt32 metaFlags)
    {
        BeginTransfer(name, typeName, nullptr, metaFlags);
        m_Active->m_IsArray = 1;
        BeginTransfer("size", "SInt32", reinterpret_cast<char*>(&size), 0);
        m_Active->m_ByteSize = 4;
        EndTransfer();
    }
    void EndArrayTransfer()
    {
        if (m_Active != nullptr)
            m_Active->m_ByteSize = -1;
        EndTransfer();
    }

    void SetVersion(int version)
    {
        if (m_Active != nullptr)
            m_Active->m_Version = version;
    }

    // Marks the last declared field as followed by alignment and the current node as holding
    // such a field; nothing before the first field of a node.
    void Align()
    {
        if (m_Active == nullptr || m_Active->m_Children.empty())
            return;
        m_Active->m_Children.back().m_MetaFlag |= kAlignBytesAfter;
        m_Active->m_MetaFlag |= kAnyChildAligns;
    }

    template<class T>
    void Transfer(T& data, const char* name, UInt32 metaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, UInt32 metaFlags = 0)
    {
        BeginTransfer(name, typeName, reinterpret_cast<char*>(&data), metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template<class T>
    void TransferBasicData(T&)
    {
        if (m_Active != nullptr)
            m_Active->m_ByteSize = SInt32(sizeof(T));
    }

    // An object reference: the node is opened by the caller (type "PPtr<" + class + ">"); its
    // two words are declared through temporaries, so they carry no byte offset.
    void TransferPPtr(SInt32& instanceID)
    {
        (void)instanceID;
        SInt32 fileID = 0;
        SInt32 pathID = 0;
        Transfer(fileID, "m_FileID", kHiddenField);
        Transfer(pathID, "m_PathID", kHiddenField);
    }
    template<class Reference>
    void TransferPPtr(Reference& reference)
    {
        (void)reference;
        SInt32 instanceID = 0;
        TransferPPtr(instanceID);
    }

    // "Array" of type "Array" with "size" and one "data" element of the element's type.
    template<class Container>
    void TransferSTLStyleArray(Container& data, UInt32 metaFlags = 0)
    {
        typedef typename ContainerTraits<Container>::element_type E;
        SInt32 size = SInt32(data.size());
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        E element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    // A blob the tree does not describe: an array node of type "TypelessData" with "size" and
    // "data" UInt8, then alignment. TransferTypelessData only ends the declaration.
    void TransferTypeless(unsigned* byteSize, const char* name, UInt32 metaFlags = 0)
    {
        SInt32 size = SInt32(*byteSize);
        BeginArrayTransfer(name, "TypelessData", size, metaFlags);
        UInt8 element = 0;
        Transfer(element, "data");
        EndArrayTransfer();
        Align();
        m_TypelessPending = true;
    }
    void TransferTypelessData(unsigned byteSize, void* data, UInt32 metaFlags = 0)
    {
        (void)byteSize;
        (void)data;
        (void)metaFlags;
        m_TypelessPending = false;
    }
    bool IsTypelessDataPending() const { return m_TypelessPending; }

private:
    TypeTree& m_Root;
    TypeTree* m_Active = nullptr;
    char* m_ObjectPtr;
    std::size_t m_ObjectSize;
    SInt32 m_Index = 0;
    bool m_TypelessPending = false;
};
