#pragma once

// PPtr<T>: a typed object reference holding one instance ID. In memory it is the ID; the
// transfer families store it as the two SInt32 words "m_FileID" and "m_PathID" (converted to
// and from the ID through the persistent manager when the transfer asks for it). Dereferencing
// looks the ID up in the instance-ID map and loads the object from its file when it is not in
// memory; an object of another class reads as null.
//
// Transfer: a PPtr field is declared like any other field,
//     transfer.Transfer(m_GameObject, "m_GameObject", 0x10041);
// the family opens the field node (type "PPtr<GameObject>") and the reference's own body hands
// the reference to the family's TransferPPtr.

#include <string>
#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"

template<class T>
class PPtr
{
public:
    typedef T element_type;

    PPtr() : m_InstanceID(0) {}
    PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}
    explicit PPtr(SInt32 instanceID, int) : m_InstanceID(instanceID) {}

    template<class U>
    PPtr(const PPtr<U>& other) : m_InstanceID(other.GetInstanceID())
    {
        static_assert(std::is_base_of_v<T, U>, "PPtr converts only from references to derived classes");
    }

    PPtr& operator=(const T* object)
    {
        m_InstanceID = object ? object->GetInstanceID() : 0;
        return *this;
    }

    SInt32 GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(SInt32 instanceID) { m_InstanceID = instanceID; }

    // The object, loading it when needed; null for 0, a missing object or another class.
    T* GetObject() const { return DynamicCastByClassID<T>(PPtrDereference(m_InstanceID)); }
    // The object only when it is in memory (no loading).
    T* GetObjectIfLoaded() const { return DynamicCastByClassID<T>(Object::IDToPointerNoLock(m_InstanceID)); }
    bool IsNull() const { return GetObject() == nullptr; }

    operator T*() const { return GetObject(); }
    T* operator->() const { return GetObject(); }
    T& operator*() const { return *GetObject(); }

    friend bool operator==(const PPtr& a, const PPtr& b) { return a.m_InstanceID == b.m_InstanceID; }
    friend bool operator!=(const PPtr& a, const PPtr& b) { return a.m_InstanceID != b.m_InstanceID; }
    friend bool operator<(const PPtr& a, const PPtr& b) { return a.m_InstanceID < b.m_InstanceID; }

    // "PPtr<" + class name + ">".
    static const char* GetTypeString()
    {
        // Appended in place: g++ 12 warns falsely about the bounds of a moved temporary's copy when
        // it inlines a chain of operator+ on strings.
        static const std::string name = [] {
            std::string text("PPtr<");
            text.append(T::GetClassStringStatic()).append(">");
            return text;
        }();
        return name.c_str();
    }
    static const char* GetClassStringOfTarget() { return T::GetClassStringStatic(); }
    static constexpr bool kMightContainPPtr = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(*this); }

private:
    SInt32 m_InstanceID;
};

// A typed LazyObjectRef that transfers like a PPtr<T>: the field keeps its place in the object
// (so the type tree records its offset), reading stores the ID tagged with the low bit, and the
// first Resolve turns it into the pointer. Used for the links between game objects and their
// components.
template<class T>
class LazyPPtr
{
public:
    LazyPPtr() {}
    explicit LazyPPtr(T* object) : m_Ref(object) {}

    T* Resolve()
    {
        Object* object = m_Ref.Resolve();
        T* typed = DynamicCastByClassID<T>(object);
        if (object != nullptr && typed == nullptr)
            m_Ref.SetObject(nullptr);
        return typed;
    }
    void SetObject(T* object) { m_Ref.SetObject(object); }
    bool IsNull() const { return m_Ref.IsNull(); }
    bool HoldsInstanceID() const { return m_Ref.HoldsInstanceID(); }
    T* GetPointerIfResolved() const { return static_cast<T*>(m_Ref.GetPointerIfResolved()); }

    // What the transfer families use.
    SInt32 GetInstanceID() const { return m_Ref.GetInstanceID(); }
    void SetInstanceID(SInt32 instanceID) { m_Ref.SetInstanceID(instanceID); }
    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }
    static constexpr bool kMightContainPPtr = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(*this); }

private:
    LazyObjectRef m_Ref;
};
