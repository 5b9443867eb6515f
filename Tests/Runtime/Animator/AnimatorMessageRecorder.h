#pragma once
// A component that stands for a script of its game object in the Animator tests: it claims the
// supported-message bits it is given ("OnAnimatorMove" 0x40, "OnAnimatorIK" 0x80) and hands the
// messages it receives, with "OnTransformChanged", to the test's hook. A class ID no engine class
// uses; registered by the tests' class list.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"

#include <functional>

namespace animator_test
{

const int kMessageRecorderClassID = 218;

class MessageRecorder : public Component
{
public:
    explicit MessageRecorder(MemLabelId label) : Component(label) {}
    int GetClassID() const override { return kMessageRecorderClassID; }
    UInt32 GetSupportedMessages() override { return m_Supported; }
    void Claim(UInt32 mask)
    {
        m_Supported = mask;
        GetGameObject().UpdateSupportedMessages();
    }

    // (recorder, message, payload)
    std::function<void(MessageRecorder&, const MessageIdentifier&, MessagePayload&)> hook;

private:
    UInt32 m_Supported = 0;
};

template<const MessageIdentifier* Message>
void ForwardToHook(Object* receiver, int, MessagePayload& data)
{
    MessageRecorder& recorder = *static_cast<MessageRecorder*>(receiver);
    if (recorder.hook)
        recorder.hook(recorder, *Message, data);
}

inline Object* CreateMessageRecorder(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<MessageRecorder>(label);
}

inline void RegisterMessageRecorder()
{
    RegisterClassCallbacks(
        kMessageRecorderClassID,
        [] {
            RegisterClass(kMessageRecorderClassID, ClassID(Component), "AnimatorMessageRecorder", int(sizeof(MessageRecorder)),
                &CreateMessageRecorder, false);
        },
        [] {
            RegisterMessageHandler(kMessageRecorderClassID, kAnimatorMove, &ForwardToHook<&kAnimatorMove>, 0);
            RegisterMessageHandler(kMessageRecorderClassID, kAnimatorIK, &ForwardToHook<&kAnimatorIK>, kMessageKindInt);
            RegisterMessageHandler(kMessageRecorderClassID, kTransformChanged, &ForwardToHook<&kTransformChanged>,
                kMessageKindInt);
        },
        nullptr, nullptr);
}

} // namespace animator_test
