#pragma once

// Two-sided usage links between objects. A UserList records, for its owner, the other objects
// that use it or that it uses, each with a back-link on the other side, so either side can be
// destroyed and drop its links in constant time per link. A UserListLink gives an object a
// single registration in someone else's list.
//
// Invariant: for the entry E at position p of list L, either E's back index is -1 and E's other
// side is a link whose list is L and whose index is p, or E's other side is a list whose entry at
// E's back index points back at L with back index p. Main thread only.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class Object;
class UserList;
struct MessageIdentifier;

class UserListLink
{
public:
    explicit UserListLink(Object* owner) : m_Owner(owner), m_List(nullptr), m_Index(-1) {}
    ~UserListLink() { Unlink(); }

    UserListLink(const UserListLink&) = delete;
    UserListLink& operator=(const UserListLink&) = delete;

    // Removes the registration, if any.
    void Unlink();
    bool IsLinked() const { return m_List != nullptr; }
    Object* GetOwner() const { return m_Owner; }
    UserList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }

private:
    friend class UserList;
    Object* m_Owner;
    UserList* m_List;
    int32_t m_Index;
};

class UserList
{
public:
    explicit UserList(Object* owner) : m_Owner(owner), m_Entries(kMemDynamicArray) {}
    ~UserList() { Clear(); }

    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Registers the link here (unlinking it from wherever it was).
    void AddLink(UserListLink& link);
    // Links this list and the other both ways.
    void AddUser(UserList& other);
    void Reserve(size_t count) { m_Entries.reserve(count); }
    // Swap-removes the entry, telling the entry moved into its place its new position.
    void RemoveLinkAt(int32_t position);
    // Drops every link on both sides and frees the entries.
    void Clear();

    // Delivers the message (with empty data) to the owner of every entry's other side whose
    // class handles it, last entry first. Receivers may remove entries.
    void SendMessage(const MessageIdentifier& message);
    // Calls visit for the owner of every entry's other side, last entry first; entries removed
    // by visit are skipped safely.
    template<class Visitor>
    void ForEachUser(Visitor&& visit);

    Object* GetOwner() const { return m_Owner; }
    size_t GetSize() const { return m_Entries.size(); }
    size_t GetCapacity() const { return m_Entries.capacity(); }
    // The owner of the other side of the entry at position.
    Object* GetUserOwner(size_t position) const;

private:
    struct Entry
    {
        void* other;        // UserList* when backIndex >= 0, else UserListLink*
        int32_t backIndex;
    };

    Object* m_Owner;
    dynamic_array<Entry> m_Entries;
};

template<class Visitor>
void UserList::ForEachUser(Visitor&& visit)
{
    int32_t position = (int32_t)m_Entries.size() - 1;
    while (position >= 0)
    {
        visit(GetUserOwner((size_t)position));
        const int32_t last = (int32_t)m_Entries.size() - 1;
        position = (position - 1 < last) ? position - 1 : last;
    }
}
