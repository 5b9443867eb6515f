#pragma once

// Engine notifications ("OnTransformChanged", "OnDidAddComponent", collisions, application
// pause, ...) are static message identifiers. At start-up every identifier gets a small message
// ID, in the alphabetical order of the names; a message then reaches each component of a game
// object whose class handles it (MessageHandler.h).

#include <cstdint>

typedef std::int32_t SInt32;

class Object;

struct MessageIdentifier
{
    enum Options
    {
        kNoOptions = 0,
        // Scripts receive it: a class's general handler applies to it.
        kSendToScripts = 1 << 0,
        // Left out of the handler's table: the message keeps ID -1 and is never delivered.
        kDontUseMessageTable = 1 << 1,
        // Disabled script components do not receive it.
        kDontSendToDisabled = 1 << 2
    };

    const char* messageName;
    const char* scriptParamName;   // type a script method receiving an integer kind declares
    SInt32 messageID;              // -1 until assigned
    SInt32 parameterKind;          // a MessagePayload kind
    SInt32 options;

    constexpr MessageIdentifier(const char* name, SInt32 messageOptions, SInt32 kind,
        const char* scriptParameterName = nullptr)
        : messageName(name), scriptParamName(scriptParameterName), messageID(-1), parameterKind(kind),
          options(messageOptions)
    {
    }
};

// Parameter kinds, the kind of the payload senders pass and handlers expect. A kind between 1
// and 99999 is a class ID: an object of that class or a derived one.
enum MessagePayloadKind
{
    kMessageKindNone = 0,
    kMessageKindInt = 100000,
    kMessageKindBool = 100001,
    kMessageKindFloat = 100002,
    kMessageKindControllerColliderHit = 100003,
    kMessageKindCollision = 100004,
    kMessageKindVelocityChange = 100005,
    kMessageKindAnimatorMove = 100006,
    kMessageKindCollision2D = 100007
};

// The data handed by pointer to every handler: the kind, one pointer-sized payload (integer,
// boolean, float bits or an object address) and a second pointer used by kind 100003.
struct MessagePayload
{
    SInt32 kind;
    std::intptr_t data;
    void* scriptObject;

    MessagePayload() : kind(kMessageKindNone), data(0), scriptObject(nullptr) {}

    static MessagePayload FromInt(int value)
    {
        MessagePayload payload;
        payload.kind = kMessageKindInt;
        payload.data = value;
        return payload;
    }
    static MessagePayload FromBool(bool value)
    {
        MessagePayload payload;
        payload.kind = kMessageKindBool;
        payload.data = value ? 1 : 0;
        return payload;
    }
    static MessagePayload FromFloat(float value)
    {
        MessagePayload payload;
        payload.kind = kMessageKindFloat;
        std::uint32_t bits;
        __builtin_memcpy(&bits, &value, sizeof(bits));
        payload.data = (std::intptr_t)bits;
        return payload;
    }
    // An object payload: kind is the object's class ID (or a base's).
    static MessagePayload FromObject(int classKind, Object* object)
    {
        MessagePayload payload;
        payload.kind = classKind;
        payload.data = (std::intptr_t)object;
        return payload;
    }

    int GetInt() const { return (int)data; }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        const std::uint32_t bits = (std::uint32_t)data;
        float value;
        __builtin_memcpy(&value, &bits, sizeof(value));
        return value;
    }
    Object* GetObject() const { return reinterpret_cast<Object*>(data); }
    void* GetPointer() const { return reinterpret_cast<void*>(data); }
};

static_assert(sizeof(((MessagePayload*)nullptr)->data) == sizeof(void*), "the payload holds a pointer");
