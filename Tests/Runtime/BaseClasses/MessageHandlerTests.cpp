#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

using namespace ObjectModelTest;

namespace
{
    class MessageHandlerTest : public ObjectModelFixture {};

    std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    void RendererHandler(Object*, int, MessagePayload&) { Calls().push_back("renderer"); }
    void MeshRendererHandler(Object*, int, MessagePayload&) { Calls().push_back("mesh renderer"); }
    void ScriptHandler(Object*, int, MessagePayload&) { Calls().push_back("script"); }
    bool ScriptWillHandle(Object*, int, MessagePayload& data) { return data.kind == kMessageKindNone; }
}

TEST_F(MessageHandlerTest, EngineMessagesAreNumberedAlphabetically)
{
    const MessageHandler& handler = GetMessageHandler();
    EXPECT_EQ(50, handler.GetMessageCount());
    EXPECT_EQ(0, kForceRecreateCollider.messageID);
    EXPECT_EQ(49, kShiftLightmapIndex.messageID);
    EXPECT_EQ(-1, kDestroyedComponentNotification.messageID);
    EXPECT_EQ(-1, handler.MessageNameToIndex("OnDestroyedComponent"));
    EXPECT_EQ(kTransformChanged.messageID, handler.MessageNameToIndex("OnTransformChanged"));
    for (int id = 1; id < handler.GetMessageCount(); ++id)
        EXPECT_LT(std::string(handler.MessageIDToName(id - 1)), std::string(handler.MessageIDToName(id)));
    EXPECT_EQ(100004, handler.MessageIDToParameterKind(kOnCollisionEnter.messageID));
    EXPECT_STREQ("NetworkPlayer", handler.GetMessageIdentifier(kPlayerConnected.messageID).scriptParamName);
}

TEST_F(MessageHandlerTest, ConflictingRedefinitionsAreReportedAndShareTheFirstDefinition)
{
    MessageIdentifier first("OnSample", MessageIdentifier::kSendToScripts, kMessageKindInt);
    MessageIdentifier otherOptions("OnSample", MessageIdentifier::kNoOptions, kMessageKindInt);
    MessageIdentifier otherKind("OnSample", MessageIdentifier::kSendToScripts, kMessageKindFloat);
    MessageIdentifier otherType("OnSample", MessageIdentifier::kSendToScripts, kMessageKindInt, "NetworkPlayer");
    MessageIdentifier earlier("OnAaa", MessageIdentifier::kNoOptions, kMessageKindNone);
    MessageIdentifier excluded("OnZzz", MessageIdentifier::kDontUseMessageTable, kMessageKindNone);
    MessageIdentifier* list[] = { &first, &otherOptions, &otherKind, &otherType, &earlier, &excluded };

    LogRecorder log;
    MessageHandler handler;
    handler.AssignMessageIDs(list, 6);
    EXPECT_EQ(1, log.CountContaining("There are conflicting options of the message: OnSample"));
    EXPECT_EQ(2, log.CountContaining("There are conflicting definitions of the message: OnSample. The parameter of one "
                                     "message has to be the same across all definitions of that message."));
    EXPECT_EQ(2, handler.GetMessageCount());
    EXPECT_EQ(0, earlier.messageID);
    EXPECT_EQ(1, first.messageID);
    EXPECT_EQ(1, otherOptions.messageID);
    EXPECT_EQ(1, otherType.messageID);
    EXPECT_EQ(-1, excluded.messageID);
    EXPECT_EQ(MessageIdentifier::kSendToScripts, handler.GetMessageIdentifier(1).options);
}

TEST_F(MessageHandlerTest, MatrixFollowsRegistrationsInheritanceAndParameterChecks)
{
    // A handler of its own over the engine's messages and classes.
    int count = 0;
    MessageIdentifier* const* engine = GetEngineMessageIdentifiers(&count);
    MessageHandler handler;
    handler.AssignMessageIDs(engine, count);
    handler.RegisterMessageCallback(ClassID(Renderer), kTransformChanged, &RendererHandler, 0);
    handler.RegisterMessageCallback(ClassID(Renderer), kLayersChanged, &RendererHandler, 0);
    handler.RegisterMessageCallback(ClassID(MeshRenderer), kTransformChanged, &MeshRendererHandler, kMessageKindInt);
    handler.RegisterMessageCallback(ClassID(Camera), kTransformChanged, &RendererHandler, ClassID(Component));
    handler.RegisterAllMessagesCallback(ClassID(MonoBehaviour), &ScriptHandler, &ScriptWillHandle);
    LogRecorder log;
    handler.ResolveCallbacks();

    EXPECT_EQ(1, log.CountContaining("The message: OnTransformChanged in the class with classID: 20 uses a parameter type "
                                     "that is different from the message's parameter type: 2 != 100000."));
    const int transformChanged = kTransformChanged.messageID;
    const int layersChanged = kLayersChanged.messageID;
    struct Case { int classID; int messageID; bool expected; };
    const Case cases[] = {
        { ClassID(Renderer), transformChanged, true },
        { ClassID(MeshRenderer), transformChanged, true },
        { ClassID(MeshRenderer), layersChanged, true },             // inherited from Renderer
        { ClassID(SkinnedMeshRenderer), layersChanged, true },
        { ClassID(Camera), transformChanged, false },               // wrong parameter kind
        { ClassID(Component), transformChanged, false },
        { ClassID(MonoBehaviour), kApplicationPause.messageID, true },   // scripts receive it
        { ClassID(MonoBehaviour), transformChanged, false },             // options 0: never to scripts
        { ClassID(MonoBehaviour), layersChanged, false },
        { ClassID(Behaviour), kApplicationPause.messageID, false },
        { 220, transformChanged, false }, { -1, transformChanged, false }, { ClassID(Renderer), 50, false },
        { ClassID(Renderer), -1, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, handler.HasMessageCallback(c.classID, c.messageID)) << c.classID << " " << c.messageID;

    MessagePayload data;
    Calls().clear();
    handler.HandleMessage(nullptr, ClassID(MeshRenderer), transformChanged, data);  // keeps its own
    handler.HandleMessage(nullptr, ClassID(MeshRenderer), layersChanged, data);     // its base's
    handler.HandleMessage(nullptr, ClassID(MonoBehaviour), kApplicationPause.messageID, data);
    EXPECT_EQ((std::vector<std::string>{ "mesh renderer", "renderer", "script" }), Calls());
    EXPECT_TRUE(handler.WillReact(nullptr, ClassID(MonoBehaviour), kApplicationPause.messageID));
    EXPECT_FALSE(handler.WillReact(nullptr, ClassID(MonoBehaviour), transformChanged));
    EXPECT_TRUE(handler.WillReact(nullptr, ClassID(Renderer), layersChanged));
}

TEST_F(MessageHandlerTest, PayloadCarriesAPointerSizedValue)
{
    EXPECT_EQ(sizeof(void*), sizeof(MessagePayload::data));
    GameObject* gameObject = MakeGameObject("Payload");
    MessagePayload object = MessagePayload::FromObject(ClassID(GameObject), gameObject);
    EXPECT_EQ(gameObject, object.GetObject());
    EXPECT_EQ(1, object.kind);
    EXPECT_FLOAT_EQ(-2.5f, MessagePayload::FromFloat(-2.5f).GetFloat());
    EXPECT_EQ(-7, MessagePayload::FromInt(-7).GetInt());
    EXPECT_TRUE(MessagePayload::FromBool(true).GetBool());
    DestroySingleObject(gameObject);
}
