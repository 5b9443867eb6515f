/*
 * Turns message names into dense IDs and per-class handler registrations into a bit matrix that
 * answers whether a class handles a message. Identifiers must be numbered first, since
 * registration stores handlers by ID; resolving then merges base class handlers into each class,
 * checks parameter kinds and freezes the result. Afterwards senders test a bit and dispatch
 * through the class's table, and only SetMessageHandled still changes the bits. The free functions
 * at the end drive one shared handler through these phases.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------------------------
// ClassMessageTable

void ClassMessageTable::RegisterHandler(int messageID, MessageCallback* handler, int parameterKind)
{
    // Identifiers kept out of the message table carry ID -1 and end here.
    if (messageID < 0)
        return;
    if ((size_t)messageID >= m_Handlers.size())
    {
        // Both vectors grow together so that one index is valid in both. Registering ID 5 in an
        // empty table makes six entries, of which 0 to 4 stay null with kind 0.
        m_Handlers.resize(messageID + 1, nullptr);
        m_ParameterKinds.resize(messageID + 1, 0);
    }
    // A second registration for the same ID replaces the first.
    m_Handlers[messageID] = handler;
    m_ParameterKinds[messageID] = parameterKind;
}

void ClassMessageTable::RegisterGeneralHandler(MessageCallback* handler, CanHandleMessageCallback* canHandle)
{
    m_GeneralHandler = handler;
    m_CanHandle = canHandle;
}

void ClassMessageTable::InheritFrom(const ClassMessageTable& base)
{
    if (base.m_Handlers.size() > m_Handlers.size())
    {
        m_Handlers.resize(base.m_Handlers.size(), nullptr);
        m_ParameterKinds.resize(base.m_Handlers.size(), 0);
    }
    for (size_t i = 0; i < base.m_Handlers.size(); ++i)
    {
        // Only gaps are filled, so a handler already present wins. This is why callers must pass
        // the nearest base first. The parameter kind travels with its handler, letting the later
        // check judge an inherited handler by the kind it was registered with.
        if (m_Handlers[i] == nullptr && base.m_Handlers[i] != nullptr)
        {
            m_Handlers[i] = base.m_Handlers[i];
            m_ParameterKinds[i] = base.m_ParameterKinds[i];
        }
    }
    // The two callbacks are taken as a pair, so a can-handle test is never combined with another
    // class's general handler.
    if (m_GeneralHandler == nullptr && base.m_GeneralHandler != nullptr)
    {
        m_GeneralHandler = base.m_GeneralHandler;
        m_CanHandle = base.m_CanHandle;
    }
}

void ClassMessageTable::Dispatch(Object* receiver, int messageID, MessagePayload& data) const
{
    // The kSendToScripts option is not tested here; the general handler receives any ID without a
    // native handler. Filtering is left to the matrix bit the caller tests beforehand.
    MessageCallback* handler = GetHandler(messageID);
    if (handler == nullptr)
        handler = m_GeneralHandler;
    if (handler != nullptr)
        handler(receiver, messageID, data);
}

bool ClassMessageTable::Supports(const MessageIdentifier& identifier) const
{
    if (GetHandler(identifier.messageID) != nullptr)
        return true;
    return m_GeneralHandler != nullptr && (identifier.options & MessageIdentifier::kSendToScripts) != 0;
}

bool ClassMessageTable::WillReact(Object* receiver, const MessageIdentifier& identifier) const
{
    if (GetHandler(identifier.messageID) != nullptr)
        return true;
    if (m_GeneralHandler == nullptr || (identifier.options & MessageIdentifier::kSendToScripts) == 0)
        return false;
    // Without a can-handle callback the answer is no, even though Supports says yes for the same
    // message. Dispatch would still call the general handler.
    if (m_CanHandle == nullptr)
        return false;
    MessagePayload empty;
    return m_CanHandle(receiver, identifier.messageID, empty);
}

// ---------------------------------------------------------------------------------------------
// MessageHandler

MessageHandler::MessageHandler()
    : m_ClassCount(0), m_MessageCount(0), m_LargestComponentClassID(-1), m_Resolved(false)
{
}

void MessageHandler::AssignMessageIDs(MessageIdentifier* const* identifiers, int count)
{
    struct NameLess
    {
        // Compares the text rather than the pointers; otherwise two identifiers with the same name
        // stored at different addresses would count as different messages.
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    std::map<const char*, const MessageIdentifier*, NameLess> byName;

    for (int i = 0; i < count; ++i)
    {
        const MessageIdentifier* identifier = identifiers[i];
        if (identifier == nullptr || (identifier->options & MessageIdentifier::kDontUseMessageTable) != 0)
            continue;
        // When the name exists, insert leaves the stored entry alone and returns an iterator to
        // it, which is how the first definition survives and can be compared below.
        auto inserted = byName.insert(std::make_pair(identifier->messageName, identifier));
        if (inserted.second)
            continue;

        const MessageIdentifier& first = *inserted.first->second;
        // A missing script parameter name counts as an empty one, so null and "" do not conflict.
        const char* firstType = first.scriptParamName ? first.scriptParamName : "";
        const char* type = identifier->scriptParamName ? identifier->scriptParamName : "";
        if (first.parameterKind != identifier->parameterKind || std::strcmp(firstType, type) != 0)
        {
            std::string message = std::string("There are conflicting definitions of the message: ") +
                identifier->messageName +
                ". The parameter of one message has to be the same across all definitions of that message.";
            ErrorString(message);
        }
        if (first.options != identifier->options)
            ErrorString(std::string("There are conflicting options of the message: ") + identifier->messageName);
    }

    m_Messages.clear();
    m_NameToIndex.clear();
    m_Messages.reserve(byName.size());
    // The map iterates in name order, so position becomes ID: identifiers named B, A, B give A the
    // ID 0 and B the ID 1. The stored copy carries the options and parameter kind of the first
    // definition.
    for (auto it = byName.begin(); it != byName.end(); ++it)
    {
        MessageIdentifier copy = *it->second;
        copy.messageID = (SInt32)m_Messages.size();
        m_NameToIndex[copy.messageName] = copy.messageID;
        m_Messages.push_back(copy);
    }
    m_MessageCount = (int)m_Messages.size();

    // The second pass writes the IDs back into the callers' identifiers. Duplicates were dropped
    // from m_Messages but still receive the shared ID, so any of them can be used to register or
    // send.
    for (int i = 0; i < count; ++i)
    {
        MessageIdentifier* identifier = identifiers[i];
        if (identifier == nullptr)
            continue;
        if ((identifier->options & MessageIdentifier::kDontUseMessageTable) != 0)
        {
            identifier->messageID = -1;
            continue;
        }
        identifier->messageID = m_NameToIndex[identifier->messageName];
    }
}

int MessageHandler::GetLargestComponentClassID()
{
    if (m_LargestComponentClassID < 0)
    {
        std::vector<SInt32> components;
        FindAllDerivedClasses(ClassID(Component), &components, false);
        // Takes the last entry as the largest, which relies on the list being sorted by class ID.
        // With no component classes the cached value is 0, which still counts as computed because
        // only negative values trigger the search.
        m_LargestComponentClassID = components.empty() ? 0 : components.back();
    }
    return m_LargestComponentClassID;
}

void MessageHandler::GrowRegistrations(int classID)
{
    // Reserves the whole component range at the first registration, so further component classes
    // cause no resize. For a largest component ID of 200, registering class 114 makes 201 tables.
    const int size = std::max(GetLargestComponentClassID(), classID) + 1;
    if ((int)m_Registrations.size() < size)
        m_Registrations.resize(size);
}

void MessageHandler::RegisterMessageCallback(int classID, const MessageIdentifier& identifier,
    MessageCallback* handler, int parameterKind)
{
    // Refusals are silent: a handler registered before its identifier was numbered is simply lost.
    if (m_Resolved || classID < 0 || identifier.messageID < 0)
        return;
    GrowRegistrations(classID);
    m_Registrations[classID].RegisterHandler(identifier.messageID, handler, parameterKind);
}

void MessageHandler::RegisterAllMessagesCallback(int classID, MessageCallback* handler,
    CanHandleMessageCallback* canHandle)
{
    if (m_Resolved || classID < 0)
        return;
    GrowRegistrations(classID);
    m_Registrations[classID].RegisterGeneralHandler(handler, canHandle);
}

void MessageHandler::ResolveCallbacks()
{
    // 1. One forwarder for every registered class.
    std::vector<SInt32> classes;
    FindAllDerivedClasses(ClassID(Object), &classes, false);
    const int largest = classes.empty() ? 0 : classes.back();
    // IDs between registered classes get empty tables, which keeps the class ID usable as a direct
    // index.
    if ((int)m_Registrations.size() < largest + 1)
        m_Registrations.resize(largest + 1);

    // 2. Inheritance, nearest base first.
    for (size_t i = 0; i < classes.size(); ++i)
    {
        const int classID = classes[i];
        // The walk goes upwards and stops at ID 0, so tables registered under 0 are not inherited.
        // The order in which classes are visited does not matter: whatever a base has already
        // inherited comes from classes further up this same chain.
        for (int base = GetSuperClassID(classID); base != 0; base = GetSuperClassID(base))
        {
            if (base < (int)m_Registrations.size())
                m_Registrations[classID].InheritFrom(m_Registrations[base]);
        }
    }

    // 3. The resolved forwarders and the matrix.
    m_Forwarders = m_Registrations;
    m_ClassCount = (int)m_Forwarders.size();
    m_MessageCount = (int)m_Messages.size();
    const size_t bits = (size_t)m_ClassCount * (size_t)m_MessageCount;
    // Rounds up to whole 32-bit words: 3 classes and 11 messages need 33 bits, and (33 + 31) / 32
    // gives 2 words.
    m_SupportedMessages.assign((bits + 31) / 32, 0u);

    // 4. Support bits, with the parameter check.
    for (int classID = 0; classID < m_ClassCount; ++classID)
    {
        const ClassMessageTable& forwarder = m_Forwarders[classID];
        for (int messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& message = m_Messages[messageID];
            bool supported = forwarder.Supports(message);
            const int registeredKind = forwarder.GetParameterKind(messageID);
            // Kind 0 opts out of the check. On a mismatch the bit stays clear, so the handler is
            // not reached through the matrix. Because handlers were inherited before this point,
            // the error is repeated for each derived class that took over the same handler.
            if (supported && registeredKind != 0 && registeredKind != message.parameterKind)
            {
                char text[512];
                std::snprintf(text, sizeof(text),
                    "The message: %s in the class with classID: %d uses a parameter type that is different from "
                    "the message's parameter type: %d != %d.",
                    message.messageName, classID, registeredKind, (int)message.parameterKind);
                ErrorString(text);
                supported = false;
            }
            if (supported)
            {
                // One run of class bits per message, the layout HasMessageCallback reads. With 10
                // classes, class 2 and message 3 give bit 32, which is bit 0 of word 1.
                const size_t bit = (size_t)classID + (size_t)m_ClassCount * (size_t)messageID;
                m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }

    // 5. The registrations are spent.
    m_Registrations.clear();
    // Keeps an untouched copy from which SetMessageHandled can restore single bits.
    m_ResolvedSupportedMessages = m_SupportedMessages;
    m_Resolved = true;
}

void MessageHandler::SetMessageHandled(int classID, int messageID, bool handled)
{
    // The unsigned casts turn negative IDs into huge values, so one comparison covers both ends.
    // Before resolving the class count is 0 and every call returns here.
    if ((unsigned)classID >= (unsigned)m_ClassCount || (unsigned)messageID >= (unsigned)m_MessageCount)
        return;
    const size_t bit = (size_t)classID + (size_t)m_ClassCount * (size_t)messageID;
    const std::uint32_t mask = 1u << (bit & 31);
    std::uint32_t& word = m_SupportedMessages[bit >> 5];
    // Switching on copies the resolved bit instead of setting it, so a class that never supported
    // the message cannot gain it. Repeated calls do not nest: one switch-on undoes any number of
    // switch-offs.
    word = handled ? (word & ~mask) | (m_ResolvedSupportedMessages[bit >> 5] & mask) : (word & ~mask);
}

bool MessageHandler::WillReact(Object* receiver, int classID, int messageID) const
{
    // Also keeps both indexes below in range, and makes a message that was switched off count as
    // not reacting.
    if (!HasMessageCallback(classID, messageID))
        return false;
    return m_Forwarders[classID].WillReact(receiver, m_Messages[messageID]);
}

const char* MessageHandler::MessageIDToName(int messageID) const
{
    return (unsigned)messageID < m_Messages.size() ? m_Messages[messageID].messageName : "";
}

int MessageHandler::MessageNameToIndex(const char* name) const
{
    // The map's keys are std::string, which must not be constructed from a null pointer.
    if (name == nullptr)
        return -1;
    auto it = m_NameToIndex.find(name);
    return it == m_NameToIndex.end() ? -1 : it->second;
}

int MessageHandler::MessageIDToParameterKind(int messageID) const
{
    return (unsigned)messageID < m_Messages.size() ? m_Messages[messageID].parameterKind : -1;
}

// ---------------------------------------------------------------------------------------------
// The process-wide handler

namespace
{
    MessageHandler* gMessageHandler = nullptr;

    std::vector<MessageIdentifier*>& GetAdditionalIdentifiers()
    {
        // A function-local static is built on first use, so identifiers can register from static
        // constructors in other source files regardless of initialisation order.
        static std::vector<MessageIdentifier*> identifiers;
        return identifiers;
    }
}

MessageHandler* GetMessageHandlerPtr()
{
    return gMessageHandler;
}

MessageHandler& GetMessageHandler()
{
    // Creates the handler on demand, so this also works before AssignMessageIDs. Registrations
    // made that early are dropped, because AssignMessageIDs replaces the handler.
    if (gMessageHandler == nullptr)
        gMessageHandler = ORVEL_NEW(MessageHandler, kMemPermanent)();
    return *gMessageHandler;
}

void RegisterMessageIdentifier(MessageIdentifier* identifier)
{
    if (identifier != nullptr)
        GetAdditionalIdentifiers().push_back(identifier);
}

void AssignMessageIDs()
{
    int engineCount = 0;
    MessageIdentifier* const* engine = GetEngineMessageIdentifiers(&engineCount);
    std::vector<MessageIdentifier*> all(engine, engine + engineCount);
    const std::vector<MessageIdentifier*>& additional = GetAdditionalIdentifiers();
    // Engine identifiers come first, so on a conflict the engine's definition is the one that
    // stays.
    all.insert(all.end(), additional.begin(), additional.end());

    // Numbering again needs a new handler, since a resolved one refuses registrations and never
    // returns to the open state.
    CleanupMessageHandler();
    GetMessageHandler().AssignMessageIDs(all.data(), (int)all.size());
}

void RegisterMessageHandler(int classID, const MessageIdentifier& identifier, MessageCallback* handler,
    int parameterKind)
{
    GetMessageHandler().RegisterMessageCallback(classID, identifier, handler, parameterKind);
}

void RegisterAllMessagesHandler(int classID, MessageCallback* handler, CanHandleMessageCallback* canHandle)
{
    GetMessageHandler().RegisterAllMessagesCallback(classID, handler, canHandle);
}

void ResolveMessageHandlers()
{
    GetMessageHandler().ResolveCallbacks();
}

void CleanupMessageHandler()
{
    ORVEL_DELETE(gMessageHandler, kMemPermanent);
    // Lets GetMessageHandler build a new handler later. The list of additional identifiers is
    // kept, so the next AssignMessageIDs numbers them again.
    gMessageHandler = nullptr;
}
