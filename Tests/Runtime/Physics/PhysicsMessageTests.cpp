// Contact and trigger messages: who receives what, in which order, with which record; the impact
// speed before the solver; destruction while messages run.

#include "Tests/Runtime/Physics/PhysicsTestSupport.h"

#include <cmath>
#include <string>

#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/Physics/PhysicsMessages.h"

using namespace PhysicsTest;

namespace
{
    // Every physics message a transform's game object receives, in arrival order.
    struct Received
    {
        std::string message;
        std::string receiver;
        std::string other;  // the other collider's object (triggers) or the side's partner collider
        // Trigger messages carry no side, so flip stays -1 and the collider pair stays null for
        // them; RecordCollision alone fills these members.
        int flip = -1;
        UInt32 events = 0;
        Vector3f relativeVelocity;
        // Copied out of the record's array, so a test can look at the contact points after the
        // dispatch has ended.
        std::vector<ContactPointRecord> points;
        // Kept for identity checks only. The destruction test compares these pointers after the
        // box is gone, so they must not be dereferenced there.
        Collider* collider[2] = {nullptr, nullptr};
    };

    // The hook and the tests share this one list. It outlives a single test, so SetUp has to clear
    // it, and a pointer into it holds only until the next message is appended.
    std::vector<Received>& Log()
    {
        static std::vector<Received> log;
        return log;
    }

    // Set by a test: what a receiver does inside "OnCollisionEnter".
    void (*gOnEnter)(const ContactRecord& record, GameObject& receiver) = nullptr;

    // Gives an empty string for a null component or one without a game object, so a message with
    // no partner is still logged and shows up in a comparison.
    std::string NameOf(Component* component)
    {
        return component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObject().GetName() : "";
    }

    void RecordTrigger(Object* receiver, int messageID, MessagePayload& data)
    {
        Received entry;
        entry.message = GetMessageHandler().MessageIDToName(messageID);
        entry.receiver = NameOf(static_cast<Component*>(receiver));
        entry.other = NameOf(static_cast<Collider*>(data.GetObject()));
        Log().push_back(entry);
    }

    // The payload points to a contact record that both sides receive. The flip value tells which
    // side this delivery is for: it indexes the receiver's own collider, and 1 - flip the
    // partner's.
    void RecordCollision(Object* receiver, int messageID, MessagePayload& data)
    {
        const ContactRecord& record = *static_cast<const ContactRecord*>(data.GetPointer());
        Received entry;
        entry.message = GetMessageHandler().MessageIDToName(messageID);
        entry.receiver = NameOf(static_cast<Component*>(receiver));
        entry.flip = record.flip;
        entry.events = record.events;
        entry.relativeVelocity = record.relativeVelocity;
        entry.points.assign(record.points, record.points + record.pointCount);
        entry.collider[0] = record.collider[0];
        entry.collider[1] = record.collider[1];
        entry.other = NameOf(record.collider[1 - record.flip]);
        // Logged before the callback runs, so the entry exists whatever the callback does to the
        // objects involved.
        Log().push_back(entry);
        if (gOnEnter != nullptr && std::string(entry.message) == "OnCollisionEnter")
            gOnEnter(record, static_cast<Component*>(receiver)->GetGameObject());
    }

    // The function behind the message hook. It must pick by payload kind because the two payloads
    // are read differently: a collision holds a pointer to a record, while everything else is read
    // as an object that is a collider.
    void Record(Object* receiver, int messageID, MessagePayload& data)
    {
        if (data.kind == kMessageKindCollision)
            RecordCollision(receiver, messageID, data);
        else
            RecordTrigger(receiver, messageID, data);
    }

    // Puts a recorder component on each object and routes what it receives into Log(). The
    // builders are public because the case lambdas of the trigger test call them through a
    // reference to this class, which protected access would not allow.
    class PhysicsMessageTest : public PhysicsFixture
    {
    public:
        using PhysicsFixture::Add;
        // Every object made here listens to the physics messages.
        GameObject* Make(const char* name, const Vector3f& position = Vector3f(0, 0, 0), GameObject* parent = nullptr)
        {
            // The qualified call is needed: an unqualified Make would find this function again and
            // recurse.
            GameObject* gameObject = PhysicsFixture::Make(name, position, parent);
            std::string error;
            EXPECT_NE(nullptr, AddComponent(*gameObject, PhysicsStartup::kRecorderClassID, nullptr, &error)) << error;
            return gameObject;
        }
        // Builds through this class's Make, so the box carries a recorder. Without a body the
        // collider is static.
        GameObject* Box(const char* name, const Vector3f& position, const Vector3f& size, bool body)
        {
            GameObject* gameObject = Make(name, position);
            Add<BoxCollider>(*gameObject)->SetSize(size);
            if (body)
                Add<Rigidbody>(*gameObject);
            return gameObject;
        }

    protected:
        // The base fixture comes first, then the hook. The log and the callback are globals, so
        // what an earlier test left in them is reset here.
        void SetUp() override
        {
            PhysicsFixture::SetUp();
            PhysicsStartup::MessageHook() = &Record;
            Log().clear();
            gOnEnter = nullptr;
        }
        // The reverse of SetUp: the hook is taken out before the base fixture cleans up, so Record
        // cannot be reached through it during that work.
        void TearDown() override
        {
            gOnEnter = nullptr;
            PhysicsStartup::MessageHook() = nullptr;
            PhysicsFixture::TearDown();
        }

        // Actors report contacts only for groups that ask (scripts handling collisions set them).
        static void Report(GameObject* gameObject)
        {
            // With a body on the object, the body's actor is the one to mark; otherwise it is the
            // actor that owns the collider's shape. A body on a parent is not looked for, and an
            // object with neither component must not be passed.
            if (Rigidbody* body = gameObject->QueryComponent<Rigidbody>())
                body->GetActor()->setGroup(2);
            else
                gameObject->QueryComponent<Collider>()->GetShape()->getActor().setGroup(2);
        }

        // Selects by exact receiver name and by message prefix, in arrival order. The prefix
        // "OnTrigger" takes Enter, Stay and Exit alike, and an entry reads like "OnTriggerEnter
        // Body".
        std::vector<std::string> Messages(const std::string& receiver, const std::string& prefix) const
        {
            std::vector<std::string> out;
            for (const Received& entry : Log())
                if (entry.receiver == receiver && entry.message.compare(0, prefix.size(), prefix) == 0)
                    out.push_back(entry.message + " " + entry.other);
            return out;
        }
    };

    // The expected lists fix the order as well as the receivers: the trigger's object, the body of
    // the other collider, the other collider's object, then the trigger's own body. A body on the
    // same object as its collider adds no second message, as the first case shows.
    TEST_F(PhysicsMessageTest, TriggersReachTheirReceiversByTheFourRules)
    {
        struct Case
        {
            const char* name;
            void (*build)(PhysicsMessageTest& test);
            std::vector<std::pair<std::string, std::string>> expected;  // receiver, other
        };
        const Case cases[] = {
            {"static trigger, falling body",
                [](PhysicsMessageTest& t) {
                    // The zone spans y -0.5 to 0.5 and the body starts with its underside at -0.3,
                    // so they overlap from the first step.
                    GameObject* zone = t.Box("Zone", Vector3f(0, 0, 0), Vector3f(4, 1, 4), false);
                    zone->QueryComponent<BoxCollider>()->SetIsTrigger(true);
                    t.Box("Body", Vector3f(0, 0.2f, 0), Vector3f(1, 1, 1), true);
                },
                {{"Zone", "Body"}, {"Body", "Zone"}}},
            {"trigger on a child of a body",
                [](PhysicsMessageTest& t) {
                    // The body has no collider of its own and sits at y 5, away from the floor. It
                    // hears of the floor only because the sensor below it in the hierarchy belongs
                    // to it.
                    GameObject* body = t.Make("Body", Vector3f(0, 5, 0));
                    t.Add<Rigidbody>(*body)->SetUseGravity(false);
                    GameObject* child = t.Make("Sensor", Vector3f(0, 0.2f, 0), body);
                    t.Add<BoxCollider>(*child)->SetIsTrigger(true);
                    t.Box("Floor", Vector3f(0, 0, 0), Vector3f(4, 1, 4), false);
                },
                {{"Sensor", "Floor"}, {"Floor", "Sensor"}, {"Body", "Floor"}}},
            {"trigger against trigger",
                [](PhysicsMessageTest& t) {
                    GameObject* a = t.Box("A", Vector3f(0, 0, 0), Vector3f(1, 1, 1), true);
                    a->QueryComponent<BoxCollider>()->SetIsTrigger(true);
                    BodyOf(a).SetUseGravity(false);
                    // The body is on Parent and the trigger on its child B, so the two get
                    // separate messages, unlike A, which holds both.
                    GameObject* parent = t.Make("Parent", Vector3f(0.5f, 0, 0));
                    t.Add<Rigidbody>(*parent)->SetUseGravity(false);
                    GameObject* b = t.Make("B", Vector3f(0.5f, 0, 0), parent);
                    t.Add<BoxCollider>(*b)->SetIsTrigger(true);
                },
                // A's shape was made first: A is the record's trigger, B the other, on Parent's body.
                {{"A", "B"}, {"Parent", "A"}, {"B", "A"}}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Log().clear();
            c.build(*this);
            // One step is enough, since the shapes in each case overlap as built.
            Steps(1);
            std::vector<std::pair<std::string, std::string>> got;
            // Other trigger messages of the same step are left out; the table lists Enter only.
            for (const Received& entry : Log())
                if (entry.message == "OnTriggerEnter")
                    got.emplace_back(entry.receiver, entry.other);
            EXPECT_EQ(c.expected, got);
            // Each case needs an empty scene, so the fixture is cycled by hand. The ids of the
            // finished case are dropped in between, and the closing SetUp balances the TearDown
            // the test framework runs at the end.
            TearDown();
            objects.clear();
            SetUp();
        }
    }

    TEST_F(PhysicsMessageTest, TriggerStaysEveryStepAndLeaves)
    {
        GameObject* zone = Box("Zone", Vector3f(0, 0, 0), Vector3f(2, 2, 2), false);
        zone->QueryComponent<BoxCollider>()->SetIsTrigger(true);
        GameObject* body = Box("Body", Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), true);
        BodyOf(body).SetUseGravity(false);
        // Three steps give one Enter and two Stays: the step that reports Enter reports no Stay
        // for a trigger.
        Steps(3);
        EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter Body", "OnTriggerStay Body", "OnTriggerStay Body"}),
            Messages("Zone", "OnTrigger"));
        Log().clear();
        // The zone reaches only to x 1, so moving the body to x 10 ends the overlap. The log was
        // cleared first, which leaves a single Exit to find.
        TransformOf(body).SetPosition(Vector3f(10, 0, 0));
        Steps(2);
        EXPECT_EQ((std::vector<std::string>{"OnTriggerExit Body"}), Messages("Zone", "OnTrigger"));
    }

    TEST_F(PhysicsMessageTest, ADroppedBodyReportsItsImpactSpeedBeforeTheSolver)
    {
        GameObject* floor = Box("Floor", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10), false);
        // The floor's top is at y 0 and the box's underside at y 1, a fall of 1 m. With gravity
        // 9.81 that gives sqrt(2 * 9.81 * 1) = 4.43; the tolerance covers the error of discrete
        // steps.
        GameObject* box = Box("Box", Vector3f(0, 1.5f, 0), Vector3f(1, 1, 1), true);
        Report(floor);
        Report(box);
        // Stops right after the step that makes first contact, at most 100 steps on. The order
        // check below relies on this, as a further step would add more Stay messages to the log.
        for (int i = 0; i < 100 && Messages("Box", "OnCollisionEnter").empty(); ++i)
            Steps(1);
        ASSERT_EQ(1u, Messages("Box", "OnCollisionEnter").size());
        const Received* enter = nullptr;
        for (const Received& entry : Log())
            if (entry.message == "OnCollisionEnter" && entry.receiver == "Box")
                enter = &entry;
        ASSERT_NE(nullptr, enter);
        EXPECT_NEAR(4.43f, Magnitude(enter->relativeVelocity), 0.25f) << "sqrt(2 g h) for a 1 m drop";
        // Enter, then Stay, from the same record: side 0 first, then side 1.
        std::vector<std::string> order;
        for (const Received& entry : Log())
            order.push_back(entry.message + " " + std::to_string(entry.flip));
        EXPECT_EQ((std::vector<std::string>{"OnCollisionEnter 0", "OnCollisionEnter 1", "OnCollisionStay 0", "OnCollisionStay 1"}),
            order);
        // Either object may be side 0, so the check is only that the two Enter messages went to
        // different objects.
        EXPECT_EQ(Log()[0].receiver == "Box" ? "Floor" : "Box", Log()[1].receiver);
        for (const Received& entry : Log())
            EXPECT_EQ(entry.receiver == "Box" ? "Floor" : "Box", entry.other) << "each side sees the other as collider";

        // At rest, every contact normal of the upper box's side points up, from its partner to it.
        Steps(60);
        Log().clear();
        Steps(1);
        bool checked = false;
        for (const Received& entry : Log())
        {
            if (entry.message != "OnCollisionStay" || entry.receiver != "Box")
                continue;
            ASSERT_FALSE(entry.points.empty());
            for (const ContactPointRecord& point : entry.points)
            {
                // The record's normal points towards side 0. If Box is side 1 and the normal is
                // (0, -1, 0), negating it gives (0, 1, 0), up from the floor to the box.
                const Vector3f own = entry.flip == 0 ? point.normal : -point.normal;
                // The cosine of one degree is about 0.99985, so the normal may lean less than one
                // degree from straight up.
                EXPECT_GT(own.y, std::cos(1.0f * 3.14159265f / 180.0f)) << own.x << " " << own.y << " " << own.z;
                Collider* ownCollider = entry.flip == 0 ? point.collider0 : point.collider1;
                EXPECT_EQ(box->QueryComponent<BoxCollider>(), ownCollider);
            }
            checked = true;
        }
        // Guards against an empty pass: with no Stay for Box in that step, the loop would have
        // checked nothing.
        EXPECT_TRUE(checked);
        EXPECT_TRUE(Messages("Box", "OnCollisionExit").empty());
        Log().clear();
        TransformOf(box).SetPosition(Vector3f(0, 5, 0));
        Steps(2);
        EXPECT_EQ(1u, Messages("Box", "OnCollisionExit").size());
    }

    TEST_F(PhysicsMessageTest, DestructionInsideMessagesIsDeferredAndRecordsStayValid)
    {
        GameObject* floor = Box("Floor", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10), false);
        // The underside is at y -0.01, one centimetre into the floor, so the contact arises in the
        // first step.
        GameObject* box = Box("Box", Vector3f(0, 0.49f, 0), Vector3f(1, 1, 1), true);
        Report(floor);
        Report(box);
        // Taken now because the pointer is useless once the box is destroyed; the id can still be
        // looked up.
        const SInt32 boxID = box->GetInstanceID();
        LogRecorder log;
        gOnEnter = [](const ContactRecord& record, GameObject& receiver) {
            // Acting on the floor's message alone makes the callback run its body once, which is
            // why exactly one refusal is expected in the log.
            if (std::string(receiver.GetName()) != "Floor")
                return;
            Collider* other = record.collider[1 - record.flip];
            // Immediate destruction is refused while messages run; the deferred kind is queued.
            DestroyObjectWithChecks(other->GetGameObjectPtr(), false);
            DestroyObjectDelayed(other->GetGameObjectPtr(), 0);
        };
        const Collider* boxCollider = box->QueryComponent<BoxCollider>();
        Steps(1);
        EXPECT_EQ(1u, log.CountContaining("not permitted during physics trigger/contact"));
        // The same record's Stay reached both sides, the box's collider still the one it had.
        size_t stays = 0;
        for (const Received& entry : Log())
            if (entry.message == "OnCollisionStay")
            {
                ++stays;
                EXPECT_TRUE(entry.collider[0] == boxCollider || entry.collider[1] == boxCollider);
            }
        // One Stay for each side, although the destruction had been requested during Enter.
        EXPECT_EQ(2u, stays);
        EXPECT_EQ(nullptr, Object::IDToPointer(boxID)) << "the deferred destruction ran after the dispatch";
        // The box no longer exists, so its id is taken out of the fixture's list, which otherwise
        // would still name it.
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if (*it == boxID)
            {
                objects.erase(it);
                break;
            }
    }

    TEST_F(PhysicsMessageTest, ZeroTimeStepsStillDeliverMessages)
    {
        GameObject* zone = Box("Zone", Vector3f(0, 0, 0), Vector3f(2, 2, 2), false);
        zone->QueryComponent<BoxCollider>()->SetIsTrigger(true);
        GameObject* body = Box("Body", Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), true);
        BodyOf(body).SetUseGravity(false);
        // With the time scale at 0 no game time passes, yet two frames must still bring an Enter
        // and then a Stay.
        time->SetTimeScale(0);
        Frame(0.02);
        Frame(0.02);
        EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter Body", "OnTriggerStay Body"}), Messages("Zone", "OnTrigger"));
        time->SetTimeScale(1);
    }

    // The same one-centimetre overlap as in the destruction test, but without the Report calls.
    // The second check shows that the records themselves are absent, not merely their delivery.
    TEST_F(PhysicsMessageTest, ObjectsWithoutReportingGroupsMakeNoContactRecords)
    {
        Box("Floor", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10), false);
        Box("Box", Vector3f(0, 0.49f, 0), Vector3f(1, 1, 1), true);
        Steps(5);
        EXPECT_TRUE(Log().empty());
        EXPECT_TRUE(physics->GetMessageRecords().contacts.empty());
    }
}
