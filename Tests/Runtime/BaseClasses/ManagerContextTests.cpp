#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

#include "Runtime/BaseClasses/CursorState.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/BaseClasses/TagManager.h"

using namespace ObjectModelTest;

namespace
{
    class ManagerContextTest : public ObjectModelFixture {};
}

TEST_F(ManagerContextTest, SlotsResolveTheirClassIDsByName)
{
    const ManagerContext& context = GetManagerContext();
    const int expected[ManagerContext::kManagerCount] = {
        129, 13, 78, 11, 94, 116, 30, 5, 71, 98, 55, 141, 47, 147, -1, 155, 126, 29, 104, 127, 157, 196 };
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(expected[slot], context.m_ManagerClassIDs[slot]) << ManagerContext::GetSlotClassName(slot);
    EXPECT_STREQ("NetworkManager", ManagerContext::GetSlotClassName(14));
}

TEST_F(ManagerContextTest, DestroyedManagerClearsEverySlotHoldingIt)
{
    Object* manager = Object::Produce(ClassID(TagManager), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, manager);
    EXPECT_STREQ("TagManager", manager->GetName());
    SetManagerInContext(ManagerContext::kTagManager, manager);
    SetManagerInContext(ManagerContext::kTimeManager, manager);
    EXPECT_EQ(manager, GetManagerFromContext(ManagerContext::kTagManager));
    EXPECT_EQ(reinterpret_cast<TimeManager*>(manager), GetTimeManager());
    EXPECT_EQ(nullptr, GetPhysicsManager());

    DestroySingleObject(manager);
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kTagManager));
    EXPECT_EQ(nullptr, GetTimeManager());

    for (int abstractManager : { 3, 6, 9 })
        EXPECT_EQ(nullptr, Object::Produce(abstractManager, 0, kMemBaseObject, kCreateObjectDefault));
}

TEST_F(ManagerContextTest, ServiceSlotsStartEmptyAndCursorStateKeepsTheDefaultCursor)
{
    EXPECT_EQ(-1, GetActiveColorSpace());
    EXPECT_EQ(nullptr, GetNavMeshManager());
    EXPECT_EQ(nullptr, GetHeightQueryProvider());
    SetActiveColorSpace(kLinearColorSpace);
    EXPECT_EQ(1, GetActiveColorSpace());
    SetActiveColorSpace(kUninitializedColorSpace);

    GameObject* texture = MakeGameObject("Texture stand-in");
    CursorState& cursor = GetCursorState();
    cursor.SetDefaultCursor(nullptr, 1.0f, 2.0f);
    EXPECT_FALSE(cursor.changed);
    cursor.SetDefaultCursor(texture, 3.0f, 4.0f);
    EXPECT_TRUE(cursor.changed);
    EXPECT_EQ(texture->GetInstanceID(), cursor.current.textureInstanceID);
    EXPECT_EQ(texture->GetInstanceID(), cursor.defaultCursor.textureInstanceID);
    EXPECT_EQ(4.0f, cursor.defaultCursor.hotspotY);
    DestroyCursorState();
    EXPECT_FALSE(GetCursorState().changed);
    DestroySingleObject(texture);
}
