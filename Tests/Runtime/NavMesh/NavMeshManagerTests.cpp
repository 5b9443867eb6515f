// The managers and the agent, on the engine's object model: layers and settings with their
// transfers, the manager's loads and updates, and an agent walking its Transform.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Tests/Common/EngineClasses.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/NavMesh/NavMeshTestUtility.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

using namespace NavTest;

namespace
{
void EnsureEngine()
{
    StartEngineClassesOnce();
}

// Plain pointers that own nothing, so copying the struct does not copy the objects. The fixture
// destroys the game object once its entry is in the agents list.
struct AgentOnObject
{
    GameObject* gameObject;
    Transform* transform;
    NavMeshAgent* agent;
};

// The agent is not yet given to the manager. Tests can thus set its parameters first, or see how
// it behaves before it is placed on a mesh.
AgentOnObject MakeAgent(float x, float y, float z)
{
    AgentOnObject made;
    made.gameObject = NewGameObjectWithTransform("Walker");
    made.transform = made.gameObject->QueryComponent<Transform>();
    made.transform->SetPosition(Vector3f(x, y, z));
    made.agent = NewObjectWithLabel<NavMeshAgent>(kMemBaseObject);
    // The agent is built by hand, so it gets its instance ID here, before it is attached to the
    // game object.
    AllocateAndRegisterInstanceID(made.agent);
    made.gameObject->AddComponentEntry(*made.agent);
    return made;
}

// The manager is borrowed from the engine's slot and shared by the tests, while the layers are
// made anew for each test and owned by the fixture. What a test loads into the manager must
// therefore be taken out again at its end.
class NavMeshManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngine();
        manager = GetNavMeshManagerImplementation();
        ASSERT_NE(nullptr, manager);
        layers = static_cast<NavMeshLayers*>(Object::Produce(ClassID(NavMeshLayers), 0, kMemManager, kCreateObjectDefault));
        ASSERT_NE(nullptr, layers);
        // Reset fills in the default layers whose names, costs and edit types the first test
        // checks.
        layers->Reset();
        // GetNavMeshLayers finds the layers through this slot, so it must be filled before a test
        // places agents, whose filters take their costs from the layers.
        SetManagerInContext(ManagerContext::kNavMeshLayers, layers);
    }
    void TearDown() override
    {
        for (AgentOnObject& made : agents)
        {
            // The agent leaves the manager before its object is destroyed, so the manager is not
            // left with a pointer to a destroyed agent.
            made.agent->RemoveFromManager();
            DestroyGameObjectHierarchy(*made.gameObject);
        }
        agents.clear();
        // Loading null drops the mesh, so the next test starts without a query or a crowd.
        manager->LoadNavMesh(nullptr, nullptr);
        // The slot is cleared before the layers are destroyed, so that it never points at a dead
        // object. The layers can be null when SetUp stopped early.
        SetManagerInContext(ManagerContext::kNavMeshLayers, nullptr);
        if (layers)
            DestroySingleObject(layers);
    }
    // AddToManager registers the agent even when it cannot be placed. The crowd index then stays
    // -1 until a later load finds a polygon for it.
    NavMeshAgent* Add(float x, float y, float z)
    {
        agents.push_back(MakeAgent(x, y, z));
        agents.back().agent->AddToManager();
        return agents.back().agent;
    }

    NavMeshManager* manager = nullptr;
    NavMeshLayers* layers = nullptr;
    std::vector<AgentOnObject> agents;
};
}  // namespace

TEST_F(NavMeshManagerTest, LayersDefaultsCostsAndTransfers)
{
    EXPECT_EQ(layers, GetNavMeshLayers());
    EXPECT_EQ("Default", layers->GetLayer(0).name);
    // The edit type tells which fields an editor may change: 2 locks the name, 0 locks the cost as
    // well, and 3 is the type of a free user layer.
    EXPECT_EQ(2, layers->GetLayer(0).editType);
    EXPECT_EQ("Not Walkable", layers->GetLayer(1).name);
    EXPECT_FLOAT_EQ(1.0f, layers->GetLayerCost(1));  // walkability is the flags' business
    EXPECT_EQ("Jump", layers->GetLayer(2).name);
    EXPECT_FLOAT_EQ(2.0f, layers->GetLayerCost(2));
    EXPECT_EQ("", layers->GetLayer(31).name);
    EXPECT_EQ(3, layers->GetLayer(31).editType);
    {
        LogCapture log;
        // An index outside 0 to 31 gives cost 0 and logs an error each time, and no other layer's
        // cost is returned in its place.
        EXPECT_EQ(0.0f, layers->GetLayerCost(-1));
        EXPECT_EQ(0.0f, layers->GetLayerCost(32));
        EXPECT_EQ(2u, log.CountContaining("Index out of bounds"));
    }
    // The stream: 32 entries and no count.
    dynamic_array<UInt8> bytes;
    WriteObjectToBuffer(*layers, bytes);
    size_t expected = 0;
    // Each entry is a 4 byte length, the name padded to a multiple of 4, a 4 byte cost and a 4
    // byte edit type. "Default" has 7 letters, padded to 8, which gives 4 + 8 + 4 + 4 = 20 bytes;
    // an empty name gives 12.
    for (int i = 0; i < 32; ++i)
        expected += 4 + ((layers->GetLayer(i).name.size() + 3) & ~size_t(3)) + 4 + 4;
    EXPECT_EQ(expected, bytes.size());
    NavMeshLayers* copy = static_cast<NavMeshLayers*>(Object::Produce(ClassID(NavMeshLayers), 0, kMemManager, kCreateObjectDefault));
    // The cost is changed after the copy was made, so the copy can get 7.5 only from the stream.
    layers->SetLayerCost(5, 7.5f);
    WriteObjectToBuffer(*layers, bytes);
    ReadObjectFromBuffer(*copy, bytes);
    EXPECT_EQ("Jump", copy->GetLayer(2).name);
    EXPECT_FLOAT_EQ(7.5f, copy->GetLayerCost(5));
    EXPECT_EQ(0, copy->GetLayer(1).editType);
    DestroySingleObject(copy);
    // The type tree: 32 layer fields with their edit flags.
    TypeTree tree;
    BuildTypeTree(*layers, tree);
    EXPECT_STREQ("NavMeshLayers", tree.m_Type.c_str());
    ASSERT_EQ(32u, tree.m_Children.size());
    // Pointers to the children are gathered so that they can be reached by index. They point into
    // the tree and are valid only while it lives unchanged.
    std::vector<const TypeTree*> children;
    for (const TypeTree& child : tree.m_Children)
        children.push_back(&child);
    EXPECT_STREQ("Built-in Layer 0", children[0]->m_Name.c_str());
    EXPECT_STREQ("Built-in Layer 2", children[2]->m_Name.c_str());
    // The first three layers count as built in, and the user layers then start again from 0. Index
    // 3 is therefore User Layer 0 and index 31 is User Layer 28.
    EXPECT_STREQ("User Layer 0", children[3]->m_Name.c_str());
    EXPECT_STREQ("User Layer 28", children[31]->m_Name.c_str());
    EXPECT_STREQ("NavMeshLayerData", children[31]->m_Type.c_str());
    const TypeTree* name0 = FindTypeTreeChild(*children[0], "name");
    const TypeTree* cost0 = FindTypeTreeChild(*children[0], "cost");
    const TypeTree* edit0 = FindTypeTreeChild(*children[0], "editType");
    ASSERT_TRUE(name0 && cost0 && edit0);
    EXPECT_EQ(kReadOnlyField, name0->m_MetaFlag & kReadOnlyField);  // editType 2: name locked
    EXPECT_EQ(0u, cost0->m_MetaFlag & kReadOnlyField);
    EXPECT_STREQ("int", edit0->m_Type.c_str());
    // The edit type is stored with the layer but must be neither shown nor edited, so it carries
    // both flags.
    EXPECT_EQ(UInt32(kReadOnlyField | kHiddenField), edit0->m_MetaFlag & (kReadOnlyField | kHiddenField));
    EXPECT_EQ(4, cost0->m_ByteSize);
    const TypeTree* cost1 = FindTypeTreeChild(*children[1], "cost");
    EXPECT_EQ(kReadOnlyField, cost1->m_MetaFlag & kReadOnlyField);  // "Not Walkable": cost locked
}

TEST_F(NavMeshManagerTest, SettingsTransferTheirMeshReferenceAndAnEmptyOneLeavesNoCrowd)
{
    NavMeshSettings* settings =
        static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings), 0, kMemManager, kCreateObjectDefault));
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(196, settings->GetClassID());
    EXPECT_EQ(0, settings->GetNavMeshInstanceID());
    TypeTree tree;
    BuildTypeTree(*settings, tree);
    const TypeTree* ref = FindTypeTreeChild(tree, "m_NavMesh");
    ASSERT_NE(nullptr, ref);
    EXPECT_STREQ("PPtr<NavMesh>", ref->m_Type.c_str());
    const TypeTree* fileID = FindTypeTreeChild(*ref, "m_FileID");
    ASSERT_NE(nullptr, fileID);
    EXPECT_STREQ("SInt32", fileID->m_Type.c_str());
    EXPECT_EQ(4, fileID->m_ByteSize);
    // The number need not belong to a real object. This part checks only that it survives the
    // write and the read.
    settings->SetNavMeshInstanceID(1234);
    dynamic_array<UInt8> bytes;
    WriteObjectToBuffer(*settings, bytes);
    EXPECT_EQ(8u, bytes.size());  // the instance ID and 0
    NavMeshSettings* copy =
        static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings), 0, kMemManager, kCreateObjectDefault));
    ReadObjectFromBuffer(*copy, bytes);
    EXPECT_EQ(1234, copy->GetNavMeshInstanceID());

    // A mesh loaded, then a scene whose settings name no mesh: the crowd is emptied, agents leave.
    MeshAndQuery m(UCorridor());
    manager->LoadNavMesh(m.mesh.get(), nullptr);
    NavMeshAgent* agent = Add(0.5f, 0, 0.5f);
    // The agent must really be in the crowd first, otherwise the -1 expected below would prove
    // nothing.
    ASSERT_NE(-1, agent->GetCrowdIndex());
    copy->SetNavMeshInstanceID(0);
    // Waking after a load is what passes the settings' mesh to the manager. With instance ID 0
    // there is no mesh, so the manager drops the one that was loaded directly.
    copy->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(nullptr, manager->GetNavMeshQuery());
    EXPECT_EQ(-1, agent->GetCrowdIndex());
    // An agent outside the crowd has all bits set as its target polygon. This differs from 0,
    // which the mesh queries return when they find nothing.
    EXPECT_EQ((NavPolyRef)-1, agent->GetTargetPolygon());
    DestroySingleObject(settings);
    DestroySingleObject(copy);
}

TEST_F(NavMeshManagerTest, LoadsRemoveAndReaddAgentsAndHaltedLoadsLeaveNoQuery)
{
    MeshAndQuery first(UCorridor()), second(Grid(8));
    {
        LogCapture log;
        // No mesh is loaded yet, so placing the agent fails with a message, but the agent stays
        // registered and is picked up by the load below.
        NavMeshAgent* early = Add(0.5f, 0, 0.5f);
        EXPECT_EQ(1u, log.CountContaining("Failed to create agent because there is no valid NavMesh"));
        EXPECT_EQ(-1, early->GetCrowdIndex());
    }
    NavMeshAgent* second_agent = Add(4.5f, 0, 0.5f);
    manager->LoadNavMesh(first.mesh.get(), nullptr);
    ASSERT_NE(nullptr, manager->GetNavMeshQuery());
    EXPECT_EQ(0, agents[0].agent->GetCrowdIndex());  // re-added in registration order
    EXPECT_EQ(1, second_agent->GetCrowdIndex());
    // A newly placed agent has its own polygon as its target until it is given a destination.
    EXPECT_EQ(first.Ref(0, 0), agents[0].agent->GetTargetPolygon());
    // Presets of the avoidance types.
    const NavObstacleAvoidanceParams* p3 = manager->GetCrowd()->GetObstacleAvoidanceParams(3);
    EXPECT_EQ(7, p3->adaptiveDivs);
    EXPECT_EQ(2, p3->adaptiveRings);
    EXPECT_EQ(3, p3->adaptiveDepth);
    EXPECT_EQ(1, manager->GetCrowd()->GetObstacleAvoidanceParams(1)->adaptiveDepth);
    EXPECT_EQ(3, manager->GetCrowd()->GetObstacleAvoidanceParams(5)->adaptiveDepth);
    EXPECT_FLOAT_EQ(10.0f, manager->GetCrowd()->GetQueryExtents()[0]);  // 2 x (the tile radius 0.5 x 10)
    // A different mesh: agents move to the new crowd.
    manager->LoadNavMesh(second.mesh.get(), nullptr);
    // The indices belong to the new crowd. They start from 0 again, so an index kept from before a
    // load must not be used after it.
    EXPECT_EQ(0, agents[0].agent->GetCrowdIndex());
    EXPECT_EQ(second.Ref(0, 0), agents[0].agent->GetTargetPolygon());
    // The pointers are equal, so the manager works on the given mesh itself and not on a copy. The
    // mesh must live as long as it is loaded.
    EXPECT_EQ(second.mesh.get(), manager->GetNavMeshQuery()->GetAttachedNavMesh());
    // A different mesh that stops (no tiles): no agent keeps an index, no query is left.
    NavMeshData empty;
    NavMeshParams params = first.builder.Params();
    // The mesh is set up properly but holds no tile. The load therefore starts like any other and
    // then stops, after the agents have already left the old crowd.
    ASSERT_TRUE(NavStatusSucceed(empty.Init(params)));
    manager->LoadNavMesh(&empty, nullptr);
    EXPECT_EQ(nullptr, manager->GetNavMeshQuery());
    EXPECT_EQ(-1, agents[0].agent->GetCrowdIndex());
    EXPECT_EQ(-1, second_agent->GetCrowdIndex());
    manager->UpdateWithDeltaTime(0.1f);  // nothing to step, nothing freed is touched
    // Back to a good mesh; an agent too far from it keeps -1.
    agents[0].transform->SetPosition(Vector3f(50, 0, 50));
    {
        LogCapture log;
        manager->LoadNavMesh(first.mesh.get(), nullptr);
        EXPECT_EQ(1u, log.CountContaining("not close enough to the NavMesh"));
    }
    EXPECT_EQ(-1, agents[0].agent->GetCrowdIndex());
    // The far agent takes no place in the crowd, so the second agent moves up to index 0 although
    // it was registered later.
    EXPECT_EQ(0, second_agent->GetCrowdIndex());
    // The same mesh again rebuilds the crowd and re-adds.
    manager->LoadNavMesh(first.mesh.get(), nullptr);
    EXPECT_EQ(0, second_agent->GetCrowdIndex());
}

TEST_F(NavMeshManagerTest, AgentParametersTextsAndDestinations)
{
    MeshAndQuery m(UCorridor());
    manager->LoadNavMesh(m.mesh.get(), nullptr);
    // The agent is made without Add, so its parameters and its messages can be checked while it is
    // not on a mesh.
    AgentOnObject made = MakeAgent(0.5f, 0, 0.5f);
    agents.push_back(made);
    // The radius is scaled by the larger of |x| and |z| and the height by |y|: 0.2 * 3 = 0.6 and 2
    // * 0.5 = 1. The negative sign must not turn the radius negative.
    made.transform->SetLocalScale(Vector3f(-3, 0.5f, 2));
    made.agent->SetRadius(0.2f);
    made.agent->SetHeight(2.0f);
    made.agent->SetObstacleAvoidanceType(-5);
    made.agent->SetAvoidancePriority(30);
    NavCrowdAgentParams params = made.agent->GetCrowdParams();
    EXPECT_FLOAT_EQ(0.6f, params.radius);
    EXPECT_FLOAT_EQ(1.0f, params.height);
    // The crowd counts priority the other way round, so 30 becomes 99 - 30 = 69.
    EXPECT_EQ(69, params.priority);
    // The type is held within 0 to 7, so -5 becomes 0 and 1000 becomes 7. Type 0 means no
    // avoidance, which is why the avoidance flag is absent from the flags below and present for 7.
    EXPECT_EQ(0, params.obstacleAvoidanceType);
    EXPECT_EQ(kCrowdSeparation | kCrowdOptimizeVisibility | kCrowdOptimizeTopology | kCrowdAutoTraverseOffMeshLink |
            kCrowdAutoBraking, params.updateFlags);
    made.agent->SetObstacleAvoidanceType(1000);
    params = made.agent->GetCrowdParams();
    EXPECT_EQ(7, params.obstacleAvoidanceType);
    EXPECT_TRUE(params.updateFlags & kCrowdObstacleAvoidance);
    made.transform->SetLocalScale(Vector3f(0, 0, 0));
    params = made.agent->GetCrowdParams();
    // A zero scale would give an agent without size. Radius and height are kept at 1e-5 or more,
    // so they stay positive.
    EXPECT_FLOAT_EQ(1e-5f, params.radius);
    EXPECT_FLOAT_EQ(1e-5f, params.height);
    made.transform->SetLocalScale(Vector3f(1, 1, 1));
    {
        LogCapture log;
        // Before the agent is placed, the setter returns false and the distance is infinite. Each
        // call logs its own name, so the two messages can be told apart.
        EXPECT_FALSE(made.agent->SetDestination(Vector3f(1, 0, 1)));
        EXPECT_TRUE(std::isinf(made.agent->GetRemainingDistance()));
        EXPECT_EQ(1u, log.CountContaining(
            "\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."));
        EXPECT_EQ(1u, log.CountContaining(
            "\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh."));
    }
    made.agent->AddToManager();
    ASSERT_NE(-1, made.agent->GetCrowdIndex());
    // Layer costs reach the agent's filter.
    EXPECT_FLOAT_EQ(2.0f, made.agent->GetFilter()->m_AreaCost[2]);
    // Same polygon: adjusted; another polygon: requested; too far: false.
    ASSERT_TRUE(made.agent->SetDestination(Vector3f(0.5f, 0, 2.5f)));
    const NavMoveRequest* request = manager->GetCrowd()->GetMoveRequest(0);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(kMoveRequestAdjusting, request->state);
    // This destination lies on polygon 4, so the request goes back to the start and a path has to
    // be found.
    ASSERT_TRUE(made.agent->SetDestination(Vector3f(4.5f, 0, 0.5f)));
    EXPECT_EQ(kMoveRequestRequesting, manager->GetCrowd()->GetMoveRequest(0)->state);
    EXPECT_EQ(m.Ref(0, 4), made.agent->GetTargetPolygon());
    EXPECT_FALSE(made.agent->SetDestination(Vector3f(30, 0, 30)));
    // A destination that is too far away is refused before anything changes, so the agent keeps
    // its earlier target.
    EXPECT_EQ(m.Ref(0, 4), made.agent->GetTargetPolygon());
}

TEST_F(NavMeshManagerTest, AnAgentWalksItsTransformThroughTheUCorridor)
{
    MeshAndQuery m(UCorridor());
    manager->LoadNavMesh(m.mesh.get(), nullptr);
    NavMeshAgent* agent = Add(0.5f, 0, 0.5f);
    agent->SetBaseOffset(0.25f);
    agent->SetStoppingDistance(0.1f);
    Transform* transform = agents.back().transform;
    // The transform sits 0.25 above the mesh because of the base offset. The agent's base point is
    // therefore still at height 0.
    transform->SetPosition(Vector3f(0.5f, 0.25f, 0.5f));
    transform->SetRotation(EulerToQuaternion(Vector3f(0, 1.0f, 0)));
    ASSERT_TRUE(agent->SetDestination(Vector3f(4.5f, 0, 0.5f)));
    // Infinity marks a heading that has not yet been read from the transform. The first update
    // that moves the agent reads it.
    EXPECT_EQ(INFINITY, agent->GetHeading());
    const int messageID = kTransformChanged.messageID;
    // The answer is kept for comparison after the walk: the agent's own writes to its transform
    // must leave the message support as they found it.
    const bool supportedBefore = GetMessageHandler().HasMessageCallback(kNavMeshAgentClassID, messageID);
    // A zero delta moves nothing.
    manager->UpdateWithDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(0.5f, transform->GetPosition().x);
    // This equals the rotation of 1 radian set above, so the first step is measured against the
    // heading that the agent should read.
    float previousHeading = 1.0f;
    bool first = true;
    float maxZ = 0.0f;
    // 400 frames of 1/30 second are a little over 13 seconds, enough for the way round the U and
    // the stop at its end.
    for (int frame = 0; frame < 400; ++frame)
    {
        manager->UpdateWithDeltaTime(1.0f / 30.0f);
        const float heading = agent->GetHeading();
        if (first)
        {
            // The angular speed of 120 degrees per second is 2.094 radians per second, or about
            // 0.07 radians in a frame. The small extra term allows for rounding.
            EXPECT_NEAR(1.0f, heading, 120.0f / 180.0f * 3.14159265f / 30.0f + 1e-4f);  // read once, then turned
            first = false;
        }
        float step = std::fabs(heading - previousHeading);
        // Headings wrap at a full turn. From 0.02 to 6.26 the plain difference is 6.24, but the
        // real turn is 6.283 - 6.24, about 0.043.
        step = std::fmin(step, 6.28318531f - step);
        EXPECT_LE(step, 120.0f / 180.0f * 3.14159265f / 30.0f + 1e-4f);  // at most angular speed x dt
        previousHeading = heading;
        maxZ = std::fmax(maxZ, transform->GetPosition().z);
        // The transform's base point is the crowd's position.
        const float* crowd = manager->GetCrowd()->GetAgent(agent->GetCrowdIndex())->npos;
        EXPECT_NEAR(crowd[0], transform->GetPosition().x, 1e-4f);
        EXPECT_NEAR(crowd[1] + 0.25f, transform->GetPosition().y, 1e-4f);
    }
    // Start and goal both have z 0.5, so a z above 5 proves that the agent did not cut straight
    // across.
    EXPECT_GT(maxZ, 5.0f);  // went round the bottom of the U
    // The agent may stop up to its stopping distance of 0.1 short of the goal, and 0.01 is left as
    // a margin.
    EXPECT_NEAR(4.5f, transform->GetPosition().x, 0.11f);
    EXPECT_NEAR(0.5f, transform->GetPosition().z, 0.11f);
    EXPECT_EQ(supportedBefore, GetMessageHandler().HasMessageCallback(kNavMeshAgentClassID, messageID));
    // With a stopping distance, the crowd stops the agent once the rest of its path is shorter.
    agent->SetStoppingDistance(1.0f);
    ASSERT_TRUE(agent->SetDestination(Vector3f(4.5f, 0, 3.5f)));
    bool stopped = false;
    for (int frame = 0; frame < 90; ++frame)
    {
        manager->UpdateWithDeltaTime(1.0f / 30.0f);
        if (agent->GetStateFlags() & NavMeshAgent::kDestinationReached)
        {
            stopped = true;
            // In each frame where the agent reports its arrival, the crowd's own stopped flag must
            // agree with it.
            EXPECT_TRUE(manager->GetCrowd()->GetAgent(agent->GetCrowdIndex())->stopped);
        }
    }
    EXPECT_TRUE(stopped);
    EXPECT_GT(transform->GetPosition().z, 2.0f);
    EXPECT_LE(transform->GetPosition().z, 3.5f);  // braking still brings it onto the target
}

TEST_F(NavMeshManagerTest, HeadingTurnsTowardsTheVelocityWithoutOvershoot)
{
    MeshAndQuery m(Grid(10));
    manager->LoadNavMesh(m.mesh.get(), nullptr);
    NavMeshAgent* agent = Add(5.5f, 0, 5.5f);
    // The test writes the velocity straight into the crowd's agent and calls UpdateFromCrowd
    // itself. The manager's update is not run, since a crowd step could replace that velocity.
    NavCrowdAgent* crowdAgent = manager->GetCrowd()->GetEditableAgent(agent->GetCrowdIndex());
    // 36000 degrees per second is about 628 radians per second, or 21 radians in a frame, so this
    // limit is never the one that holds the turn back here.
    agent->SetAngularSpeed(36000.0f);  // fast enough to reach the target in one frame
    agent->SetHeadingForTests(0.0f);
    // The heading is measured from the z axis towards x, as atan2(x, z), so a velocity along x
    // gives pi / 2.
    crowdAgent->vel[0] = 1.0f;  // heading pi/2
    crowdAgent->vel[2] = 0.0f;
    agent->UpdateFromCrowd(1.0f / 30.0f);
    // The step is also bounded by |delta| x (speed + 1) x dt.
    EXPECT_NEAR(3.14159265f / 2 * 2.0f / 30.0f, agent->GetHeading(), 1e-5f);
    agent->SetHeadingForTests(1.5f);
    // With a step of one second the bound is twice the remaining difference, 0.0708 * 2 = 0.142.
    // The turn must be cut to 0.0708, or it would end on the far side of the target.
    agent->UpdateFromCrowd(1.0f);
    EXPECT_FLOAT_EQ(std::atan2(1.0f, 0.0f), agent->GetHeading());  // reached, not passed
    // At a speed of 0.01 the direction of travel means little, so the heading is kept as it is.
    crowdAgent->vel[0] = 0.01f;
    agent->SetHeadingForTests(0.25f);
    agent->UpdateFromCrowd(1.0f);
    EXPECT_FLOAT_EQ(0.25f, agent->GetHeading());  // too slow to turn
    const Quaternionf q = agents.back().transform->GetRotation();
    // A turn by an angle about the y axis has sin(angle / 2) as its quaternion's y, here sin(0.25
    // / 2). The heading is thus written to the transform even when it did not change.
    EXPECT_NEAR(std::sin(0.125f), q.y, 1e-5f);
}

namespace
{
class FixedHeightProvider : public IHeightQueryProvider
{
public:
    explicit FixedHeightProvider(float height) : m_Height(height) {}
    bool GetHeight(const Vector3f& position, float& outHeight) override
    {
        ++calls;
        lastY = position.y;
        outHeight = m_Height;
        return true;
    }
    int calls = 0;
    float lastY = 0.0f;

private:
    float m_Height;
};
}  // namespace

TEST_F(NavMeshManagerTest, HeightQueryTakesTheProvidersHeightWhenNearerTheRaisedPoint)
{
    MeshAndQuery m(LayeredTile(true));
    GameObject* source = NewGameObjectWithTransform("Height source");
    // The first entry names a living object and the second has ID 0, which resolves to nothing.
    // Two entries must therefore lead to a single call of the provider.
    const NavHeightMeshInstance instances[] = { { source->GetInstanceID() }, { 0 } };
    const NavHeightMeshRecord record = { instances, 2 };
    // The record only points at the array and is itself passed by address. Both are locals that
    // outlive the heights asked for below.
    manager->LoadNavMesh(m.mesh.get(), &record);
    HeightMeshQuery* heights = manager->GetHeightMeshQuery();
    ASSERT_NE(nullptr, heights);
    EXPECT_EQ(heights, manager->GetNavMeshQuery()->GetHeightQuery());
    EXPECT_FLOAT_EQ(0.4f * 1.05f, heights->GetVerticalOffset());
    FixedHeightProvider provider(0.3f);
    // The height query keeps a bare pointer to the provider, which is a local of this test. It is
    // set back to null before the provider goes out of scope.
    heights->SetHeightProviderForTests(&provider);
    const float p[3] = { 2, 0, 2 };
    float h = -1;
    // The raised point is at 0 + 0.42. The provider's 0.3 is 0.12 below it and the floor at 0 is
    // 0.42 below it, so the provider's height is taken.
    ASSERT_EQ(kNavSuccess, heights->GetHeight(m.mesh->EncodePolyId(1, 0, 0), p, h));
    EXPECT_FLOAT_EQ(0.3f, h);  // 0.12 below the raised point, the floor 0.42
    EXPECT_EQ(1, provider.calls);  // the entry whose object does not resolve is skipped
    EXPECT_FLOAT_EQ(0.42f, provider.lastY);
    FixedHeightProvider above(5.0f);  // above the raised point: not a ground height
    heights->SetHeightProviderForTests(&above);
    // The provider still reports a hit at 5, but a height above the raised point is not accepted,
    // so the result falls back to the floor of the mesh.
    ASSERT_EQ(kNavSuccess, heights->GetHeight(m.mesh->EncodePolyId(1, 0, 0), p, h));
    EXPECT_FLOAT_EQ(0.0f, h);
    heights->SetHeightProviderForTests(nullptr);
    // Without instances and layers the query gets no height query.
    MeshAndQuery flat(Grid(4));
    manager->LoadNavMesh(flat.mesh.get(), nullptr);
    EXPECT_EQ(nullptr, manager->GetNavMeshQuery()->GetHeightQuery());
    // The source object is not in the fixture's agents list, so the test has to destroy it itself.
    DestroyGameObjectHierarchy(*source);
}

TEST_F(NavMeshManagerTest, TheSettingsClassCallbacksFillAndClearTheSlot)
{
    EXPECT_EQ(static_cast<INavMeshManager*>(manager), GetNavMeshManager());
    // The mesh is unloaded first, so the manager holds neither a query nor a crowd when it is
    // cleaned up.
    manager->LoadNavMesh(nullptr, nullptr);
    NavMeshSettings::CleanupClass();
    EXPECT_EQ(nullptr, GetNavMeshManager());
    EXPECT_EQ(nullptr, GetNavMeshManagerImplementation());
    NavMeshSettings::InitializeClass();
    ASSERT_NE(nullptr, GetNavMeshManagerImplementation());
    // InitializeClass fills the slot anew, so the fixture's pointer is renewed. TearDown still
    // calls through it and would otherwise use the manager that was cleaned up.
    manager = GetNavMeshManagerImplementation();
}

TEST_F(NavMeshManagerTest, AWrittenLevelFillsTheSlotsAndAnEmptyMeshReferenceLeavesTheCrowdEmpty)
{
    TemporaryFolder folder;
    // The level is written and read by its bare name, "level0", so the data folder must point at
    // the temporary folder first.
    SetDataFolder(folder.Path());
    PathNamePersistentManager* persistent = new PathNamePersistentManager(2);
    {
        NavMeshLayers* writtenLayers = static_cast<NavMeshLayers*>(
            Object::Produce(ClassID(NavMeshLayers), 0, kMemManager, kCreateObjectDefault));
        writtenLayers->Reset();
        // A cost of 4 for layer 5 differs from the default, so finding it after the load proves
        // that the layers came from the file.
        writtenLayers->SetLayerCost(5, 4.0f);
        NavMeshSettings* writtenSettings = static_cast<NavMeshSettings*>(
            Object::Produce(ClassID(NavMeshSettings), 0, kMemManager, kCreateObjectDefault));
        SerializedFileWriter writer("level0");
        // The layers get the local ID that follows from their context index, index + 1. The
        // settings' ID of 100 is free to choose, as long as the lookup below uses the same number.
        ASSERT_TRUE(writer.AddObject(*writtenLayers, ManagerContext::kNavMeshLayers + 1));
        ASSERT_TRUE(writer.AddObject(*writtenSettings, 100));
        ASSERT_TRUE(writer.WriteToFile("level0"));
        DestroySingleObject(writtenLayers);
        DestroySingleObject(writtenSettings);
    }
    // The slot is emptied and the fixture's layers are destroyed, so whatever is found in it later
    // was put there by the level load. The pointer is set to null so that TearDown does not
    // destroy the layers twice.
    SetManagerInContext(ManagerContext::kNavMeshLayers, nullptr);
    DestroySingleObject(layers);
    layers = nullptr;
    // A mesh is loaded and an agent walks on it when the level comes in.
    MeshAndQuery m(UCorridor());
    manager->LoadNavMesh(m.mesh.get(), nullptr);
    NavMeshAgent* agent = Add(0.5f, 0, 0.5f);
    ASSERT_NE(-1, agent->GetCrowdIndex());

    // Path and local ID give an instance ID, and dereferencing that reads the object from the
    // file. The objects exist from here on, but they take effect only once the queue is handled.
    Object* settings = PPtrDereference(persistent->GetInstanceIDFromPathAndLocalID("level0", 100));
    Object* loadedLayers =
        PPtrDereference(persistent->GetInstanceIDFromPathAndLocalID("level0", ManagerContext::kNavMeshLayers + 1));
    ASSERT_NE(nullptr, settings);
    ASSERT_NE(nullptr, loadedLayers);
    AwakeQueue queue;
    queue.Add(*settings);
    queue.Add(*loadedLayers);
    // This puts both objects into their context slots and wakes them. The settings name no mesh,
    // so the mesh loaded above is dropped and the agent leaves the crowd.
    LoadLevelManagers(queue);
    // The fixture takes over the loaded layers, so TearDown clears their slot and destroys them
    // like its own.
    layers = static_cast<NavMeshLayers*>(loadedLayers);
    EXPECT_EQ(settings, GetManagerPtrFromContext(ManagerContext::kNavMeshSettings));
    EXPECT_EQ(loadedLayers, GetManagerPtrFromContext(ManagerContext::kNavMeshLayers));
    EXPECT_FLOAT_EQ(4.0f, GetNavMeshLayers()->GetLayerCost(5));
    EXPECT_EQ(0, static_cast<NavMeshSettings*>(settings)->GetNavMeshInstanceID());
    EXPECT_EQ(nullptr, manager->GetNavMeshQuery());
    EXPECT_EQ(-1, agent->GetCrowdIndex());
    // The slot is cleared before the settings are destroyed, so later tests do not find a dead
    // object there.
    SetManagerInContext(ManagerContext::kNavMeshSettings, nullptr);
    DestroySingleObject(settings);
    delete persistent;
    // The temporary folder is a local and ends with the test, so the data folder must stop
    // pointing at it first.
    ClearDataFolder();
}
