#include "PlatformDependent/iOS/NativeMessageQueue.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

// --- MessageString ---------------------------------------------------------------------------

MessageString::MessageString(const char* text, std::int32_t length)
{
    Assign(text, length);
}

MessageString::MessageString(const MessageString& other)
{
    Assign(other.m_Chars, other.m_Length);
}

MessageString::MessageString(MessageString&& other) noexcept
    : m_Length(std::exchange(other.m_Length, 0)), m_Chars(std::exchange(other.m_Chars, nullptr))
{
}

MessageString& MessageString::operator=(const MessageString& other)
{
    if (this != &other)
    {
        std::free(m_Chars);
        m_Chars = nullptr;
        m_Length = 0;
        Assign(other.m_Chars, other.m_Length);
    }
    return *this;
}

MessageString& MessageString::operator=(MessageString&& other) noexcept
{
    if (this != &other)
    {
        std::free(m_Chars);
        m_Length = std::exchange(other.m_Length, 0);
        m_Chars = std::exchange(other.m_Chars, nullptr);
    }
    return *this;
}

MessageString::~MessageString()
{
    std::free(m_Chars);
}

void MessageString::Assign(const char* text, std::int32_t length)
{
    if (text == nullptr)
        return;
    if (length < 0)
        length = (std::int32_t)std::strlen(text);
    if (length == 0)
        return;
    m_Chars = static_cast<char*>(std::malloc((size_t)length + 1));
    if (m_Chars == nullptr)
        return;
    std::memcpy(m_Chars, text, (size_t)length);
    m_Chars[length] = '\0';
    m_Length = length;
}

// --- The queue -------------------------------------------------------------------------------

namespace
{
    struct MessageQueue
    {
        Mutex mutex;
        std::vector<QueuedMessage> messages;
    };

    // Made under the static guard, so first uses from several threads make one; never destroyed,
    // since plug-in threads may still send while the process ends.
    MessageQueue& Queue()
    {
        static MessageQueue* queue = new MessageQueue();
        return *queue;
    }

    void DeliverToScripts(const QueuedMessage& message)
    {
        const char* objectName = message.objectName.c_str();
        const char* methodName = message.methodName.c_str();
        Transform* target = FindTransformWithAbsolutePath(objectName);
        GameObject* gameObject = target != nullptr ? target->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
        {
            PrintConsole("SendMessage: object %s not found!\n", objectName);
            return;
        }
        _MonoObject* argument = MessageValueToManaged(message.value);
        if (!SendMessageToMonoBehaviours(*gameObject, methodName, argument))
            PrintConsole("SendMessage: object %s does not have receiver for function %s!\n", objectName, methodName);
    }

    void (*gDeliver)(const QueuedMessage&) = &DeliverToScripts;

    _MonoObject* ConvertValue(const MessageValue& value, int depth)
    {
        if (depth > kMaxMessageValueNesting)
            return nullptr;
        MonoDomain* domain = mono_domain_get();
        if (domain == nullptr)
            return nullptr;
        switch (value.kind)
        {
        case MessageValue::kInteger:
        {
            std::int32_t integer = value.integerValue;
            return mono_value_box(domain, mono_get_int32_class(), &integer);
        }
        case MessageValue::kFloat:
        {
            float number = value.floatValue;
            return mono_value_box(domain, mono_get_single_class(), &number);
        }
        case MessageValue::kText:
            return reinterpret_cast<_MonoObject*>(
                CStringToManagedStringWithLength(value.text.c_str(), (std::size_t)value.text.length()));
        case MessageValue::kList:
        {
            MonoArray* array = mono_array_new(domain, mono_get_object_class(), value.items.size());
            for (size_t i = 0; i < value.items.size(); ++i)
                mono_array_setref(array, i, ConvertValue(value.items[i], depth + 1));
            return reinterpret_cast<_MonoObject*>(array);
        }
        default:
            return nullptr;
        }
    }
}

_MonoObject* MessageValueToManaged(const MessageValue& value)
{
    return ConvertValue(value, 1);
}

void QueueNativeMessage(QueuedMessage message)
{
    MessageQueue& queue = Queue();
    Mutex::AutoLock lock(queue.mutex);
    queue.messages.push_back(std::move(message));
}

int GetQueuedNativeMessageCount()
{
    MessageQueue& queue = Queue();
    Mutex::AutoLock lock(queue.mutex);
    return (int)queue.messages.size();
}

void SetNativeMessageDeliveryForTesting(void (*deliver)(const QueuedMessage& message))
{
    gDeliver = deliver != nullptr ? deliver : &DeliverToScripts;
}

void SendNativeMessage(const char* objectName, const char* methodName, const char* text)
{
    QueuedMessage message;
    message.objectName = MessageString(objectName);
    message.methodName = MessageString(methodName);
    message.value.kind = MessageValue::kText;
    message.value.integerValue = -1;
    message.value.floatValue = -1.0f;
    message.value.text = MessageString(text);
    QueueNativeMessage(std::move(message));
}

void SendQueuedMessages()
{
    MessageQueue& queue = Queue();
    std::vector<QueuedMessage> batch;
    for (int round = 0; round < kMaxDeliveryRounds; ++round)
    {
        {
            Mutex::AutoLock lock(queue.mutex);
            if (queue.messages.empty())
                return;
            batch.swap(queue.messages);
        }
        for (const QueuedMessage& message : batch)
            gDeliver(message);
        batch.clear();
    }
}

namespace
{
    // Each frame delivers the messages other threads and plug-ins queued, before the rendering.
    const bool gNativeMessagesPlayerLoopStepRegistered = RegisterPlayerLoopStep(kPlayerLoopSendQueuedMessages, &SendQueuedMessages);
}
