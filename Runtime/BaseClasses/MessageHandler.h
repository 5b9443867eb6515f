#pragma once

// The process-wide message handler. Engine classes register native handlers per message in their
// initialize callbacks; the script component registers one general handler for every message
// scripts may receive. Resolving lets every class inherit its bases' handlers (the nearest base
// wins, a class keeps its own) and builds a class x message bit matrix, so that sending a message
// to a game object costs one bit test per component.
//
// Start-up: AssignMessageIDs (right after the class registry is built), class initializers
// register, ResolveMessageHandlers (after the class post-initializers). Main thread only.

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"

typedef void MessageCallback(Object* receiver, int messageID, MessagePayload& data);
typedef bool CanHandleMessageCallback(Object* receiver, int messageID, MessagePayload& data);

// The forwarder of one class: its native handlers by message ID and its general handler.
class ClassMessageTable
{
public:
    ClassMessageTable() : m_GeneralHandler(nullptr), m_CanHandle(nullptr) {}

    void RegisterHandler(int messageID, MessageCallback* handler, int parameterKind);
    void RegisterGeneralHandler(MessageCallback* handler, CanHandleMessageCallback* canHandle);
    // Copies every handler this table lacks and base has, and base's general handler when this
    // table has none.
    void InheritFrom(const ClassMessageTable& base);

    MessageCallback* GetHandler(int messageID) const
    {
        return (unsigned)messageID < m_Handlers.size() ? m_Handlers[messageID] : nullptr;
    }
    int GetParameterKind(int messageID) const
    {
        return (unsigned)messageID < m_ParameterKinds.size() ? m_ParameterKinds[messageID] : 0;
    }
    MessageCallback* GetGeneralHandler() const { return m_GeneralHandler; }

    // The registered handler for the ID, else the general one.
    void Dispatch(Object* receiver, int messageID, MessagePayload& data) const;
    // A registered handler, or a general handler for a message scripts receive.
    bool Supports(const MessageIdentifier& identifier) const;
    // A registered handler; otherwise the general handler's can-handle answer (with empty data)
    // for messages scripts receive.
    bool WillReact(Object* receiver, const MessageIdentifier& identifier) const;

private:
    std::vector<MessageCallback*> m_Handlers;
    std::vector<int> m_ParameterKinds;
    MessageCallback* m_GeneralHandler;
    CanHandleMessageCallback* m_CanHandle;
};

class MessageHandler
{
public:
    MessageHandler();

    // Numbers the identifiers of the list (construction order) by their names' alphabetical
    // order; identifiers with kDontUseMessageTable keep -1. Conflicting redefinitions are
    // reported and the first definition stays.
    void AssignMessageIDs(MessageIdentifier* const* identifiers, int count);

    void RegisterMessageCallback(int classID, const MessageIdentifier& identifier, MessageCallback* handler,
        int parameterKind);
    void RegisterAllMessagesCallback(int classID, MessageCallback* handler, CanHandleMessageCallback* canHandle);
    // Inheritance, parameter checks and the matrix; registering afterwards changes nothing.
    void ResolveCallbacks();

    bool IsResolved() const { return m_Resolved; }
    int GetClassCount() const { return m_ClassCount; }
    int GetMessageCount() const { return m_MessageCount; }

    // Whether classID handles messageID (the matrix bit); false for IDs outside the matrix.
    bool HasMessageCallback(int classID, int messageID) const
    {
        if ((unsigned)classID >= (unsigned)m_ClassCount || (unsigned)messageID >= (unsigned)m_MessageCount)
            return false;
        const unsigned bit = (unsigned)classID + (unsigned)m_ClassCount * (unsigned)messageID;
        return (m_SupportedMessages[bit >> 5] >> (bit & 31)) & 1;
    }
    // Calls the class's forwarder; callers test HasMessageCallback first.
    void HandleMessage(Object* receiver, int classID, int messageID, MessagePayload& data) const
    {
        m_Forwarders[classID].Dispatch(receiver, messageID, data);
    }
    bool WillReact(Object* receiver, int classID, int messageID) const;

    // Switches a class's handling of one message off, or back to what resolving gave it. The
    // physics write-back silences the colliders' transform-change handling this way while it
    // moves transforms, instead of every handler testing a flag on each of those messages.
    void SetMessageHandled(int classID, int messageID, bool handled);

    const MessageIdentifier& GetMessageIdentifier(int messageID) const { return m_Messages[messageID]; }
    const char* MessageIDToName(int messageID) const;
    int MessageNameToIndex(const char* name) const;
    int MessageIDToParameterKind(int messageID) const;

private:
    void GrowRegistrations(int classID);
    int GetLargestComponentClassID();

    std::vector<std::uint32_t> m_SupportedMessages;
    std::vector<std::uint32_t> m_ResolvedSupportedMessages;
    std::vector<ClassMessageTable> m_Forwarders;
    std::vector<ClassMessageTable> m_Registrations;
    std::vector<MessageIdentifier> m_Messages;
    std::map<std::string, int> m_NameToIndex;
    int m_ClassCount;
    int m_MessageCount;
    int m_LargestComponentClassID;
    bool m_Resolved;
};

// The process-wide handler; null before AssignMessageIDs.
MessageHandler* GetMessageHandlerPtr();
MessageHandler& GetMessageHandler();

// Adds an identifier declared outside the engine's message table to the registration list
// (before AssignMessageIDs); the list starts with the engine's table.
void RegisterMessageIdentifier(MessageIdentifier* identifier);

// Creates the handler and numbers every listed identifier.
void AssignMessageIDs();
void RegisterMessageHandler(int classID, const MessageIdentifier& identifier, MessageCallback* handler,
    int parameterKind);
void RegisterAllMessagesHandler(int classID, MessageCallback* handler, CanHandleMessageCallback* canHandle);
void ResolveMessageHandlers();
// Frees the handler (the GameObject class's cleanup).
void CleanupMessageHandler();
