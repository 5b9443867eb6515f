#pragma once
// The reference-remap family: visits only the object references of a class and passes each
// instance ID through a functor that may replace it. Fields whose type cannot hold a
// reference are skipped without being visited.

#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/LogAssert.h"

class PPtrRemapTransfer : public TransferBase
{
public:
    // writeBack false: the functor only looks at the references (collectors, markers).
    PPtrRemapTransfer(UInt32 flags, bool writeBack, void* userData = nullptr)
        : TransferBase(flags, userData), m_WriteBack(writeBack)
    {
        m_MetaFlags[0] = 0;
    }

    static constexpr bool IsRemapPPtrTransfer() { return true; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool IsWritingBack() const { return m_WriteBack; }

    // The meta flags in force: the OR of every flag pushed around the current field.
    UInt32 GetMetaFlags() const { return m_MetaFlags[m_Depth < kMaxDepth ? m_Depth : kMaxDepth - 1]; }

    void PushMetaFlag(UInt32 flag)
    {
        const UInt32 top = GetMetaFlags() | flag;
        ++m_Depth;
        if (m_Depth < kMaxDepth)
            m_MetaFlags[m_Depth] = top;
        else
            m_MetaFlags[kMaxDepth - 1] |= flag;  // deeper than any stored layout: keep ORing
    }
    void PopMetaFlag()
    {
        if (m_Depth > 0)
            --m_Depth;
        else
            AssertString("PPtrRemapTransfer::PopMetaFlag without a matching push");
    }

    template<class T>
    void Transfer(T& data, const char* name, UInt32 metaFlags = 0)
    {
        (void)name;
        if constexpr (SerializeTraits<T>::MightContainPPtr())
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
        else
        {
            (void)data;
            (void)metaFlags;
        }
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, UInt32 metaFlags = 0)
    {
        (void)typeName;
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T&) {}

    // One reference: the functor sees (instance ID, meta flags in force); with write-back its
    // answer replaces the ID.
    void TransferPPtr(SInt32& instanceID)
    {
        if (m_Functor == nullptr)
            return;
        const SInt32 newID = m_Functor->GenerateInstanceID(instanceID, GetMetaFlags());
        if (m_WriteBack)
            instanceID = newID;
    }

    // Any reference type with GetInstanceID() and SetInstanceID() (PPtr<T> and the like).
    template<class Reference>
    void TransferPPtr(Reference& reference)
    {
        SInt32 instanceID = reference.GetInstanceID();
        const SInt32 before = instanceID;
        TransferPPtr(instanceID);
        if (instanceID != before)
            reference.SetInstanceID(instanceID);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, UInt32 metaFlags = 0)
    {
        typedef typename Container::value_type V;
        if constexpr (SerializeTraits<V>::MightContainPPtr())
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            if constexpr (ContainerTraits<Container>::kIsAssociative)
            {
                // Keys keep their place in the ordering: only the mapped values are remapped.
                for (auto& element : data)
                    RemapAssociativeElement(element);
            }
            else
            {
                for (auto& element : data)
                    SerializeTraits<V>::Transfer(element, *this);
            }
            if (metaFlags != 0)
                PopMetaFlag();
        }
        else
        {
            (void)data;
            (void)metaFlags;
        }
    }

    void TransferTypeless(unsigned*, const char*, UInt32 = 0) {}
    void TransferTypelessData(unsigned, void*, UInt32 = 0) {}

private:
    template<class K, class V>
    void RemapAssociativeElement(std::pair<const K, V>& element)
    {
        Transfer(element.second, "second");
    }
    template<class K>
    void RemapAssociativeElement(const K&) {}

    static constexpr int kMaxDepth = 64;
    GenerateIDFunctor* m_Functor = nullptr;
    bool m_WriteBack;
    int m_Depth = 0;
    UInt32 m_MetaFlags[kMaxDepth];
};
