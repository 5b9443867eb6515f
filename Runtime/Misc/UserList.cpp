/*
 * Keeps both sides of a usage link in step: an entry stores its counterpart's position, so removal
 * needs no search. Adding appends to the array; removing moves the last entry into the gap and
 * corrects the position its counterpart holds. Either side's destruction runs through Unlink or
 * Clear, which detach the partner too.
 */
#include "Runtime/Misc/UserList.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"

void UserListLink::Unlink()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveLinkAt(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void UserList::AddLink(UserListLink& link)
{
    // Must precede reading the size: a link already in this list gives up its entry here, which
    // changes the append position.
    link.Unlink();
    link.m_List = this;
    link.m_Index = (int32_t)m_Entries.size();
    m_Entries.push_back(Entry{ &link, -1 });
}

void UserList::AddUser(UserList& other)
{
    const int32_t here = (int32_t)m_Entries.size();
    m_Entries.push_back(Entry{ &other, (int32_t)other.m_Entries.size() });
    other.m_Entries.push_back(Entry{ this, here });
}

void UserList::RemoveLinkAt(int32_t position)
{
    const int32_t last = (int32_t)m_Entries.size() - 1;
    if (position < 0 || position > last)
        return;
    if (position != last)
    {
        // Removing position 1 of 4 copies entry 3 into slot 1, and its counterpart must then hold
        // 1 instead of 3.
        const Entry moved = m_Entries[last];
        m_Entries[position] = moved;
        if (moved.backIndex == -1)
            static_cast<UserListLink*>(moved.other)->m_Index = position;
        else
            static_cast<UserList*>(moved.other)->m_Entries[moved.backIndex].backIndex = position;
    }
    m_Entries.resize_uninitialized((size_t)last);
}

void UserList::Clear()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // Read afresh each round: when two lists share several links, RemoveLinkAt on the other
        // one can change the back index of a later entry here.
        const Entry entry = m_Entries[i];
        if (entry.backIndex == -1)
        {
            UserListLink* link = static_cast<UserListLink*>(entry.other);
            link->m_List = nullptr;
            link->m_Index = -1;
        }
        else
            static_cast<UserList*>(entry.other)->RemoveLinkAt(entry.backIndex);
    }
    m_Entries.clear_dealloc();
}

Object* UserList::GetUserOwner(size_t position) const
{
    const Entry& entry = m_Entries[position];
    return entry.backIndex == -1 ? static_cast<UserListLink*>(entry.other)->m_Owner
                                 : static_cast<UserList*>(entry.other)->m_Owner;
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    MessageHandler* handler = GetMessageHandlerPtr();
    if (handler == nullptr || message.messageID < 0)
        return;
    ForEachUser([&](Object* receiver) {
        if (receiver == nullptr)
            return;
        const int classID = receiver->GetClassID();
        if (handler->HasMessageCallback(classID, message.messageID))
        {
            MessagePayload data;
            handler->HandleMessage(receiver, classID, message.messageID, data);
        }
    });
}
