#pragma once
// The queue of messages to named game objects that native code sends from any thread
// (SendNativeMessage) and the frame delivers on the main thread (SendQueuedMessages).
//
// One queue per process, made on first use (safely, when the first uses race) and kept to the
// end. Senders lock it only to append. Delivery swaps the whole queue out under the lock and
// delivers without it, so a sender never waits for scripts to run, and a script that waits on a
// sending thread cannot deadlock the frame. What arrives during delivery (a receiving script that
// sends again, or another thread) is delivered in the same frame, in further rounds, at most
// kMaxDeliveryRounds of them; the rest waits for the next frame, so a receiver that always
// answers itself cannot hold the frame for ever. The alternative, holding the lock through
// delivery, is what the message benchmark measures against.
//
// Each message names its target by path; an inactive or unknown object, or one whose scripts
// have no such method, is reported on the console and the message dropped.

#include <cstdint>
#include <vector>

#include "PlatformDependent/iOS/NativeMessages.h"

struct _MonoObject;

// An owned, NUL-terminated copy of a text and its length; null and 0 when empty or absent.
class MessageString
{
public:
    MessageString() = default;
    // length -1: up to the terminating NUL.
    MessageString(const char* text, std::int32_t length = -1);
    MessageString(const MessageString& other);
    MessageString(MessageString&& other) noexcept;
    MessageString& operator=(const MessageString& other);
    MessageString& operator=(MessageString&& other) noexcept;
    ~MessageString();

    const char* c_str() const { return m_Chars != nullptr ? m_Chars : ""; }
    const char* data() const { return m_Chars; }
    std::int32_t length() const { return m_Length; }

private:
    void Assign(const char* text, std::int32_t length);

    std::int32_t m_Length = 0;
    char* m_Chars = nullptr;
};

struct MessageValue
{
    enum Kind
    {
        kInteger = 2,
        kFloat = 3,
        kText = 4,
        kList = 5
    };

    std::int32_t kind = kText;
    std::int32_t integerValue = -1;
    float floatValue = -1.0f;
    MessageString text;
    std::vector<MessageValue> items;  // deep-copied and freed with their owner
};

struct QueuedMessage
{
    MessageString objectName;
    MessageString methodName;
    MessageValue value;
};

// Rounds of one frame's delivery.
const int kMaxDeliveryRounds = 8;
// Conversions nested deeper than this give null.
const int kMaxMessageValueNesting = 10;

// Queues a message with any value; from any thread.
void QueueNativeMessage(QueuedMessage message);
// Messages waiting for delivery (tests and diagnostics).
int GetQueuedNativeMessageCount();

// The managed argument of a value: a boxed System.Int32 (2), a boxed System.Single (3), a string
// (4), an object array of the items converted alike (5); null for any other kind and below
// kMaxMessageValueNesting levels of lists. Main thread, with the runtime started.
_MonoObject* MessageValueToManaged(const MessageValue& value);

// Test and benchmark injector: what delivering one message does (null restores the delivery to
// the named game object's scripts).
void SetNativeMessageDeliveryForTesting(void (*deliver)(const QueuedMessage& message));
