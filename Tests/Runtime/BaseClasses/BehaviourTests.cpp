#include "Tests/Runtime/BaseClasses/BehaviourTestSupport.h"

#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"

using namespace ObjectModelTest;
using namespace BehaviourTestSupport;

namespace
{
    typedef std::vector<std::string> Lines;

    class BehaviourTest : public ObjectModelFixture
    {
    protected:
        // Managers of this case's own: the process-wide ones keep whatever earlier cases left in
        // their call arrays (the empty slots of destroyed behaviours), which changes where this
        // case's behaviours sit.
        void SetUp() override
        {
            ObjectModelFixture::SetUp();
            CleanupBehaviourManagers();
            InitializeBehaviourManagers();
        }
        void TearDown() override
        {
            for (GameObject* gameObject : m_Made)
                DestroyGameObjectAndComponents(gameObject);
            EXPECT_TRUE(GetBehaviourManager().IsEmpty());
        }

        // An active game object given one behaviour per (name, key), registered in that order.
        std::vector<RecordingBehaviour*> ActiveObjectWith(const std::vector<std::pair<const char*, int> >& behaviours)
        {
            GameObject* gameObject = MakeGameObject("Holder");
            m_Made.push_back(gameObject);
            gameObject->Activate();
            std::vector<RecordingBehaviour*> made;
            for (const auto& entry : behaviours)
                made.push_back(AttachRecordingBehaviour(*gameObject, entry.first, entry.second));
            return made;
        }

        Lines RunUpdate()
        {
            Journal().clear();
            GetBehaviourManager().Update();
            return Journal();
        }

        // A call that runs a pass of the manager from inside itself; the call the inner pass makes
        // of it does nothing (the call keeps its own flag of being inside).
        static std::function<void(RecordingBehaviour&)> RunsAPassFromInside()
        {
            return [nested = false](RecordingBehaviour&) mutable {
                if (nested)
                    return;
                nested = true;
                GetBehaviourManager().Update();
                nested = false;
            };
        }

        std::vector<GameObject*> m_Made;
    };
}

TEST_F(BehaviourTest, RegistrationFollowsEnabledFlagAndActiveState)
{
    GameObject* gameObject = MakeGameObject("Inactive");
    m_Made.push_back(gameObject);
    RecordingBehaviour* behaviour = AddRecordingBehaviour(*gameObject, "b");
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_EQ(0, behaviour->addCount);

    gameObject->Activate();
    EXPECT_TRUE(behaviour->IsAddedToManager());
    EXPECT_TRUE(behaviour->IsInUpdateList());
    behaviour->SetEnabled(true);    // the current value: nothing happens
    EXPECT_EQ(1, behaviour->addCount);

    behaviour->SetEnabled(false);
    EXPECT_FALSE(behaviour->IsInUpdateList());
    behaviour->SetEnabled(true);
    EXPECT_EQ(2, behaviour->addCount);

    gameObject->Deactivate(kNormalDeactivate);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_FALSE(behaviour->IsInUpdateList());
    EXPECT_EQ(2, behaviour->removeCount);
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_TRUE(RunUpdate().empty());
}

TEST_F(BehaviourTest, PassRunsKeysAscendingAndEqualKeysInRegistrationOrder)
{
    EXPECT_TRUE(RunUpdate().empty());
    ActiveObjectWith({ { "late", 100 }, { "a", 0 }, { "early", -50 }, { "b", 0 } });
    EXPECT_EQ((Lines{ "update early", "update a", "update b", "update late" }), RunUpdate());
    EXPECT_EQ((Lines{ "update early", "update a", "update b", "update late" }), RunUpdate());

    Journal().clear();
    GetLateBehaviourManager().Update();
    GetFixedBehaviourManager().Update();
    EXPECT_EQ((Lines{ "late early", "late a", "late b", "late late", "fixed early", "fixed a", "fixed b",
        "fixed late" }), Journal());
}

TEST_F(BehaviourTest, DisablingALaterBehaviourInThePassSkipsItUntilTheNextPass)
{
    std::vector<RecordingBehaviour*> b = ActiveObjectWith({ { "first", 0 }, { "second", 0 }, { "third", 0 } });
    b[0]->onUpdate = [&](RecordingBehaviour&) {
        b[1]->SetEnabled(false);
        b[1]->SetEnabled(true);     // back, but only from the next pass on
    };
    EXPECT_EQ((Lines{ "update first", "update third" }), RunUpdate());
    b[0]->onUpdate = nullptr;
    EXPECT_EQ((Lines{ "update first", "update third", "update second" }), RunUpdate());

    // Disabled before its turn and not re-enabled: gone for good.
    b[0]->onUpdate = [&](RecordingBehaviour&) { b[2]->SetEnabled(false); };
    EXPECT_EQ((Lines{ "update first", "update second" }), RunUpdate());
    // Disabled after its call in the pass: the rest of the pass is unaffected.
    b[0]->onUpdate = nullptr;
    b[1]->onUpdate = [&](RecordingBehaviour&) { b[0]->SetEnabled(false); };
    EXPECT_EQ((Lines{ "update first", "update second" }), RunUpdate());
    EXPECT_EQ((Lines{ "update second" }), RunUpdate());
}

TEST_F(BehaviourTest, SelfToggleAndLaterKeysAddedInThePassWaitForTheNextPass)
{
    std::vector<RecordingBehaviour*> b = ActiveObjectWith({ { "toggler", 0 }, { "other", 5 } });
    GameObject* spare = MakeGameObject("Spare");
    m_Made.push_back(spare);
    RecordingBehaviour* added = AddRecordingBehaviour(*spare, "added", 10);
    bool once = true;
    b[0]->onUpdate = [&](RecordingBehaviour& self) {
        if (!once)
            return;
        once = false;
        self.SetEnabled(false);
        self.SetEnabled(true);
        spare->Activate();          // key 10 comes later in this very pass
    };
    EXPECT_EQ((Lines{ "update toggler", "update other" }), RunUpdate());
    EXPECT_EQ((Lines{ "update toggler", "update other", "update added" }), RunUpdate());
    EXPECT_TRUE(added->IsAddedToManager());
}

TEST_F(BehaviourTest, BehaviourDestroyedInThePassIsNotCalled)
{
    std::vector<RecordingBehaviour*> b = ActiveObjectWith({ { "killer", 0 }, { "victim", 0 }, { "after", 1 } });
    GameObject* holder = m_Made.back();
    b[0]->onUpdate = [&](RecordingBehaviour&) {
        holder->EraseComponentEntry(holder->GetComponentIndex(b[1]));
        DestroySingleObject(b[1]);
    };
    EXPECT_EQ((Lines{ "update killer", "update after" }), RunUpdate());
    b[0]->onUpdate = nullptr;
    EXPECT_EQ((Lines{ "update killer", "update after" }), RunUpdate());
    EXPECT_EQ(2, GetBehaviourManager().GetRegisteredCount());
}

// Enough behaviours in one key that the pass fetches ahead and closes gaps: behaviours that leave
// before, during and after their turn, including ones the pass has just moved, leave exactly
// themselves, and whoever stays keeps the order of registration.
TEST_F(BehaviourTest, LeavingDuringThePassLeavesOnlyTheLeaverAcrossManyBehaviours)
{
    std::vector<std::pair<const char*, int> > spec;
    const char* names[] = { "b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10", "b11" };
    for (const char* name : names)
        spec.push_back({ name, 0 });
    std::vector<RecordingBehaviour*> b = ActiveObjectWith(spec);
    const auto passOf = [&](std::initializer_list<int> order) {
        Lines lines;
        for (int index : order)
            lines.push_back(std::string("update ") + names[index]);
        return lines;
    };

    // Two already called leave: the rest of this pass is unaffected.
    b[3]->onUpdate = [&](RecordingBehaviour&) {
        b[0]->SetEnabled(false);
        b[1]->SetEnabled(false);
    };
    EXPECT_EQ(passOf({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }), RunUpdate());
    b[3]->onUpdate = nullptr;

    // This pass moves everyone into the two freed places; one moved and called, and one still to
    // come, leave during it.
    b[6]->onUpdate = [&](RecordingBehaviour&) {
        b[3]->SetEnabled(false);
        b[9]->SetEnabled(false);
    };
    EXPECT_EQ(passOf({ 2, 3, 4, 5, 6, 7, 8, 10, 11 }), RunUpdate());
    b[6]->onUpdate = nullptr;
    EXPECT_EQ(passOf({ 2, 4, 5, 6, 7, 8, 10, 11 }), RunUpdate());
    EXPECT_EQ(8, GetBehaviourManager().GetRegisteredCount());

    // Back in registration order of their return, after everyone who stayed.
    b[9]->SetEnabled(true);
    b[0]->SetEnabled(true);
    EXPECT_EQ(passOf({ 2, 4, 5, 6, 7, 8, 10, 11, 9, 0 }), RunUpdate());
    EXPECT_EQ(passOf({ 2, 4, 5, 6, 7, 8, 10, 11, 9, 0 }), RunUpdate());
}

// A pass run from inside a call sees the live lists as they stand at that moment: the caller's
// key holds only the behaviours already called, later keys are whole; the outer pass then goes
// on with the rest, and nobody of the caller's key is called twice.
TEST_F(BehaviourTest, PassRunFromInsideACallSeesOnlyWhatIsLiveThen)
{
    std::vector<RecordingBehaviour*> b = ActiveObjectWith({ { "a", 0 }, { "b", 0 }, { "c", 0 }, { "d", 1 } });
    b[1]->onUpdate = RunsAPassFromInside();
    EXPECT_EQ((Lines{ "update a", "update b", "update a", "update b", "update d", "update c", "update d" }),
        RunUpdate());
    b[1]->onUpdate = nullptr;
    EXPECT_EQ((Lines{ "update a", "update b", "update c", "update d" }), RunUpdate());
}

// Behaviours enabled in a call and taken in by a pass run from inside it: after the outer pass
// each leaves exactly itself, however the outer pass moved them to close a gap before them.
TEST_F(BehaviourTest, BehavioursTakenInByANestedPassLeaveOnlyThemselvesAfterIt)
{
    std::vector<RecordingBehaviour*> b = ActiveObjectWith({ { "gone", 0 }, { "a", 0 }, { "b", 0 }, { "n1", 0 },
        { "n2", 0 } });
    RecordingBehaviour* first = b[3];
    RecordingBehaviour* second = b[4];
    first->SetEnabled(false);
    second->SetEnabled(false);
    EXPECT_EQ((Lines{ "update gone", "update a", "update b" }), RunUpdate());
    b[0]->SetEnabled(false);        // a gap at the front of the key, closed by the next pass
    bool nested = false;
    b[1]->onUpdate = [&](RecordingBehaviour&) {
        if (nested)
            return;
        nested = true;
        first->SetEnabled(true);    // pending: taken in by the pass below
        second->SetEnabled(true);
        GetBehaviourManager().Update();
    };
    EXPECT_EQ((Lines{ "update a", "update a", "update n1", "update n2", "update b" }), RunUpdate());
    b[1]->onUpdate = nullptr;
    EXPECT_EQ((Lines{ "update a", "update b", "update n1", "update n2" }), RunUpdate());

    first->SetEnabled(false);
    EXPECT_EQ((Lines{ "update a", "update b", "update n2" }), RunUpdate());
    second->SetEnabled(false);
    EXPECT_EQ((Lines{ "update a", "update b" }), RunUpdate());
    b[2]->SetEnabled(false);
    EXPECT_EQ((Lines{ "update a" }), RunUpdate());
    second->SetEnabled(true);
    EXPECT_EQ((Lines{ "update a", "update n2" }), RunUpdate());
    EXPECT_EQ(2, GetBehaviourManager().GetRegisteredCount());
}

// The pass closes the gaps that leavers left before it calls, so the arrays hold no more slots
// than registered behaviours after each pass.
TEST_F(BehaviourTest, APassLeavesNoEmptySlotsBehind)
{
    std::vector<std::pair<const char*, int> > spec;
    const char* names[] = { "b0", "b1", "b2", "b3", "b4", "b5" };
    for (const char* name : names)
        spec.push_back({ name, 0 });
    spec.push_back({ "other", 3 });
    std::vector<RecordingBehaviour*> b = ActiveObjectWith(spec);
    RunUpdate();
    EXPECT_EQ(7, GetBehaviourManager().GetCallSlotCount());
    b[1]->SetEnabled(false);
    b[4]->SetEnabled(false);
    b[6]->SetEnabled(false);
    EXPECT_EQ(7, GetBehaviourManager().GetCallSlotCount());
    EXPECT_EQ((Lines{ "update b0", "update b2", "update b3", "update b5" }), RunUpdate());
    EXPECT_EQ(4, GetBehaviourManager().GetCallSlotCount());
    b[0]->SetEnabled(false);
    b[1]->SetEnabled(true);
    EXPECT_EQ((Lines{ "update b2", "update b3", "update b5", "update b1" }), RunUpdate());
    EXPECT_EQ(4, GetBehaviourManager().GetCallSlotCount());
}

namespace
{
    // A batch runner for the tests: it calls the slots from `begin` itself while they carry a
    // batch call, writing "run <begin>" first; a slot whose batch call is kGiveBack is left to
    // the pass, and kFails stands for a call whose failure the runner reported.
    const std::int32_t kGiveBack = 7;
    const std::int32_t kFails = 9;
    std::size_t RecordingRunner(BehaviourCallView& view, std::size_t begin, std::size_t end)
    {
        Journal().push_back("run " + std::to_string(begin));
        for (std::size_t index = begin; index < end; ++index)
        {
            const BehaviourCall slot = view.slots[index];
            if (slot.node == nullptr)
                continue;
            if (slot.batchCall == 0 || slot.batchCall == kGiveBack)
                return index;
            view.hiddenBegin = index + 1;
            Journal().push_back("batched");
            slot.owner->Update();
            if (slot.batchCall == kFails)
                return index + 1;
        }
        return end;
    }

    class BehaviourBatchTest : public BehaviourTest
    {
    protected:
        void SetUp() override
        {
            BehaviourTest::SetUp();
            SetBehaviourBatchRunner(&RecordingRunner);
        }
        void TearDown() override
        {
            SetBehaviourBatchRunner(nullptr);
            BehaviourTest::TearDown();
        }
    };
}

// Runs of slots with batch calls go to the runner from their first slot; the pass calls the
// others, those the runner gives back, and goes on where the runner stopped, in key order.
TEST_F(BehaviourBatchTest, RunsOfBatchCallsGoToTheRunnerAndThePassCallsTheRest)
{
    std::vector<RecordingBehaviour*> b = ActiveObjectWith({ { "a", 0 }, { "b", 0 }, { "c", 0 }, { "d", 0 },
        { "e", 0 }, { "f", 0 }, { "g", 5 } });
    b[1]->UpdateNode().SetBatchCall(1);
    b[3]->UpdateNode().SetBatchCall(kFails);
    b[4]->UpdateNode().SetBatchCall(2);
    b[5]->UpdateNode().SetBatchCall(kGiveBack);
    b[6]->UpdateNode().SetBatchCall(3);
    // Taken in by the pass with the batch calls they already have.
    EXPECT_EQ((Lines{ "update a", "run 1", "batched", "update b", "update c", "run 3", "batched", "update d",
        "run 4", "batched", "update e", "run 5", "update f", "run 0", "batched", "update g" }), RunUpdate());

    // A node carries its batch call into its slot at once, and back in when it joins again.
    b[0]->UpdateNode().SetBatchCall(4);
    b[1]->UpdateNode().SetBatchCall(0);
    b[4]->SetEnabled(false);
    b[4]->SetEnabled(true);
    EXPECT_EQ((Lines{ "run 0", "batched", "update a", "update b", "update c", "run 3", "batched", "update d",
        "run 4", "update f", "run 5", "batched", "update e", "run 0", "batched", "update g" }), RunUpdate());
    EXPECT_EQ(2, b[4]->UpdateNode().GetBatchCall());
}

// A pass run from inside a batched call makes its calls itself, and sees the rest of the run as
// still to come: the runner's progress hides it as the pass's own does.
TEST_F(BehaviourBatchTest, APassRunFromInsideABatchedCallHidesTheRestOfTheRun)
{
    std::vector<RecordingBehaviour*> b = ActiveObjectWith({ { "a", 0 }, { "b", 0 }, { "c", 0 }, { "d", 1 } });
    for (RecordingBehaviour* behaviour : b)
        behaviour->UpdateNode().SetBatchCall(1);
    b[1]->onUpdate = RunsAPassFromInside();
    EXPECT_EQ((Lines{ "run 0", "batched", "update a", "batched", "update b", "update a", "update b", "update d",
        "batched", "update c", "run 0", "batched", "update d" }), RunUpdate());
}

TEST_F(BehaviourTest, EnabledFlagIsOneByteAlignedToFourInTheStoredForm)
{
    GameObject* gameObject = MakeGameObject("Stored");
    m_Made.push_back(gameObject);
    RecordingBehaviour* behaviour = AddRecordingBehaviour(*gameObject, "stored");
    behaviour->SetEnabled(false);

    auto write = [&]() {
        dynamic_array<UInt8> buffer(kMemSerialization);
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer transfer(0);
        transfer.SetCachedWriter(writer);
        behaviour->TransferWrite(transfer);
        EXPECT_TRUE(transfer.CompleteWriting());
        return std::vector<UInt8>(buffer.begin(), buffer.end());
    };
    const std::vector<UInt8> disabled = write();
    behaviour->SetEnabled(true);
    const std::vector<UInt8> enabled = write();
    // The game-object reference (file ID, path ID), then the flag and three padding bytes.
    ASSERT_EQ(12u, disabled.size());
    ASSERT_EQ(12u, enabled.size());
    EXPECT_EQ((std::vector<UInt8>{ 0, 0, 0, 0 }), std::vector<UInt8>(disabled.begin() + 8, disabled.end()));
    EXPECT_EQ((std::vector<UInt8>{ 1, 0, 0, 0 }), std::vector<UInt8>(enabled.begin() + 8, enabled.end()));

    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, behaviour, sizeof(RecordingBehaviour));
    behaviour->TransferTypeTree(typeTree);
    EXPECT_STREQ("Behaviour", tree.m_Type.c_str());
    ASSERT_EQ(2u, tree.m_Children.size());
    const TypeTree& field = tree.m_Children.back();
    EXPECT_STREQ("m_Enabled", field.m_Name.c_str());
    EXPECT_STREQ("UInt8", field.m_Type.c_str());
    EXPECT_EQ(1, field.m_ByteSize);
    EXPECT_EQ(0x101u, field.m_MetaFlag & 0x101u);
}
