/*
 * Moves object data through memory and inspects object layouts by running an object's own transfer
 * methods with different transfer types. Copying an object chains the write and read helpers over
 * a temporary buffer, after type trees have been compared where the layout can vary per instance.
 * Collecting references reuses the remap pass: the functor hands itself to each object it meets
 * and so walks the graph recursively. Failures are logged, not returned.
 */
#include "Runtime/Serialize/ObjectDataUtility.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

void WriteObjectToBuffer(Object& object, dynamic_array<UInt8>& buffer, UInt32 transferFlags)
{
    buffer.clear();
    MemoryCacheWriter writer(buffer);
    BinaryWriteTransfer transfer(transferFlags, -2, nullptr);
    transfer.SetCachedWriter(writer);
    object.TransferWrite(transfer);
    // Taken before completion, which cuts the buffer to its final size; the two must then agree.
    const std::size_t position = transfer.GetCachedWriter().GetPosition();
    if (!transfer.CompleteWriting() || position != buffer.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromBuffer(Object& object, const dynamic_array<UInt8>& buffer, UInt32 transferFlags)
{
    MemoryCacheReader reader(buffer);
    BinaryReadTransfer transfer(transferFlags);
    transfer.SetCachedReader(reader, 0, buffer.size());
    object.TransferRead(transfer);
    // Only reading past the end is reported; leftover bytes are accepted. The object has already
    // been changed by then.
    if (transfer.EndReading() > buffer.size())
        ErrorString("Error while reading serialized data.");
}

void CopyObjectData(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // For these objects an equal class ID does not settle the layout, so the trees are compared
    // before any byte is written to the destination.
    if (source.HasPerInstanceTypeTree())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        BuildTypeTree(source, sourceTree, kInMemoryObjectCopy);
        BuildTypeTree(destination, destinationTree, kInMemoryObjectCopy);
        if (!IsTypeTreeEqual(sourceTree, destinationTree))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<UInt8> buffer(kMemTempAlloc);
    WriteObjectToBuffer(source, buffer, kInMemoryObjectCopy);
    // Uses the same flags as the write, since both sides must agree on the layout of the bytes.
    ReadObjectFromBuffer(destination, buffer, kInMemoryObjectCopy);
    destination.AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void BuildTypeTree(Object& object, TypeTree& tree, UInt32 transferFlags)
{
    tree = TypeTree();
    const ClassRecord* record = ClassIDToClassRecord(object.GetClassID());
    const std::size_t size = record != nullptr && record->instanceSize > 0 ? std::size_t(record->instanceSize) : 0;
    // The cast to void* yields the start of the most derived object, which can differ from the
    // address of its Object base. Without a usable class record the size passed is 0.
    TypeTreeTransfer transfer(tree, transferFlags, dynamic_cast<void*>(&object), size);
    object.TransferTypeTree(transfer);
}

const TypeTree* FindTypeTreeChild(const TypeTree& tree, const char* path)
{
    if (path == nullptr)
        return nullptr;
    const TypeTree* current = &tree;
    const char* component = path;
    for (;;)
    {
        const char* dot = std::strchr(component, '.');
        const std::size_t length = dot != nullptr ? std::size_t(dot - component) : std::strlen(component);
        const TypeTree* found = nullptr;
        // Lengths are compared first, so "m_Pos" does not match a child "m_Position". Among
        // children of the same name the first one wins. For "a.b" the first round finds "a" and
        // the second searches its children for "b".
        for (const TypeTree& child : current->m_Children)
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.c_str(), component, length) == 0)
            {
                found = &child;
                break;
            }
        if (found == nullptr)
            return nullptr;
        current = found;
        if (dot == nullptr)
            return current;
        component = dot + 1;
    }
}

bool IsTypeTreeEqual(const TypeTree& a, const TypeTree& b)
{
    if (a.m_ByteSize != b.m_ByteSize || a.m_Name.View() != b.m_Name.View() || a.m_Type.View() != b.m_Type.View() || a.m_Version != b.m_Version)
        return false;
    if ((a.m_MetaFlag & kAlignBytesAfter) != (b.m_MetaFlag & kAlignBytesAfter))
        return false;
    if (a.m_Children.size() != b.m_Children.size())
        return false;
    // The counts are equal here, so the second iterator cannot run past its end. Children are
    // compared in order; the same fields in another order are unequal.
    auto other = b.m_Children.begin();
    for (const TypeTree& child : a.m_Children)
        if (!IsTypeTreeEqual(child, *other++))
            return false;
    return true;
}

void CopyTypeTree(TypeTree& destination, const TypeTree& source)
{
    if (&destination == &source)
        return;
    // These three describe where the destination node sits, so they survive the assignment; the
    // father link is kept as well as the offset and pointer.
    const SInt32 byteOffset = destination.m_ByteOffset;
    void* directPtr = destination.m_DirectPtr;
    TypeTree* father = destination.m_Father;
    destination = source;
    destination.m_ByteOffset = byteOffset;
    destination.m_DirectPtr = directPtr;
    destination.m_Father = father;
}

SInt32 IDCollectorFunctor::GenerateInstanceID(SInt32 instanceID, UInt32 metaFlags)
{
    if ((metaFlags & kStrongReference) == 0)
        return instanceID;
    Object* object = PPtrDereference(instanceID);
    if (object == nullptr)
        return instanceID;
    // Inserting before descending is what ends cycles: with A and B referring to each other, A is
    // inserted, then B, and the second visit to A stops here.
    if (!m_IDs.insert(instanceID).second)
        return instanceID;
    PPtrRemapTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(this);
    object->TransferRemap(transfer);
    // Every path returns the ID it was given, so the remap pass serves purely as a traversal.
    return instanceID;
}

void CollectReferencedObjects(Object& object, std::set<SInt32>& ids)
{
    IDCollectorFunctor collector(ids);
    // The flag lets the starting object pass the functor's own filter, so its ID is collected too.
    // IDs already in the set count as visited and are not descended into.
    collector.GenerateInstanceID(object.GetInstanceID(), kStrongReference);
}
