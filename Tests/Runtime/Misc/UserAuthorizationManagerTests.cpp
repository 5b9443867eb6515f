/*
 * Follows a permission request through the authorization manager, from the returned operation to
 * the answer. A request for something not yet granted stays pending; Update then creates a hidden
 * dialog, ReplyToUserAuthorizationRequest completes the operation and runs its callbacks, and the
 * next Update removes the dialog. The manager is shared by the tests, so the fixture resets it
 * before and after each one. A test releases the operations it was given.
 */
#include "Runtime/Misc/UserAuthorizationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

namespace
{
    std::vector<std::string>& AuthorizationCalls()
    {
        static std::vector<std::string> calls;
        return calls;
    }

    // The user data is read as a C string, so it must be terminated and still exist when the reply
    // arrives; the tests pass static arrays. The object is the waiter given with the callback, and
    // its name is read here.
    void AuthorizationCompleted(Object* object, void* userData)
    {
        AuthorizationCalls().push_back(std::string("completed ") + static_cast<const char*>(userData) + " " + object->GetName());
    }

    void AuthorizationCleanedUp(void* userData)
    {
        AuthorizationCalls().push_back(std::string("cleanup ") + static_cast<const char*>(userData));
    }

    class UserAuthorizationTest : public ObjectModelTest::ObjectModelFixture
    {
    protected:
        void SetUp() override
        {
            ObjectModelFixture::SetUp();
            AuthorizationCalls().clear();
            // Returns the shared manager to its starting grants, so that a permission granted in
            // one test does not leak into the next.
            GetUserAuthorizationManager().Reset();
            waiter = ObjectModelTest::MakeGameObject("Waiter");
        }
        void TearDown() override
        {
            // The reset comes before the waiter is destroyed, because operations are given the
            // waiter as their callback object.
            GetUserAuthorizationManager().Reset();
            DestroySingleObject(waiter);
        }

        UserAuthorizationManager& manager = GetUserAuthorizationManager();
        GameObject* waiter = nullptr;
    };
}

TEST_F(UserAuthorizationTest, GrantedPermissionsNeedNoRequest)
{
    // The argument is a bit mask. Webcam and microphone are granted from the start here, while
    // bits 4 and 8 are not, which is why the other tests use those to get a pending request.
    EXPECT_TRUE(manager.HasUserAuthorization(UserAuthorizationManager::kWebCam | UserAuthorizationManager::kMicrophone));
    EXPECT_FALSE(manager.HasUserAuthorization(4));

    AsyncOperation* operation = manager.RequestUserAuthorization(UserAuthorizationManager::kWebCam);
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(operation->IsDone());
    // An operation that had nothing to wait for is done although its progress is 0, so completion
    // has to be read from IsDone.
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.0f);
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0);
    EXPECT_FALSE(manager.HasPendingOperation());
    EXPECT_EQ(manager.Update(), nullptr);
    EXPECT_EQ(manager.GetDialogInstanceID(), 0);
    operation->Release();
}

TEST_F(UserAuthorizationTest, PendingRequestShowsHiddenDialogAndReplyCompletesOnce)
{
    AsyncOperation* operation = manager.RequestUserAuthorization(4);
    ASSERT_NE(operation, nullptr);
    EXPECT_FALSE(operation->IsDone());
    // One reference belongs to the caller and one is held while the request is pending; the count
    // drops to 1 after the reply.
    EXPECT_EQ(operation->GetRetainCount(), 2);
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 4);
    static char userData[] = "request";
    operation->SetCoroutineCallback(&AuthorizationCompleted, waiter, userData, &AuthorizationCleanedUp);

    // A second request while one is pending is refused with a done operation.
    {
        ObjectModelTest::LogRecorder log;
        // The mask includes the ungranted bit 8, so the operation is not done because of an
        // existing grant: it is done because it was refused.
        AsyncOperation* second = manager.RequestUserAuthorization(UserAuthorizationManager::kMicrophone | 8);
        EXPECT_TRUE(second->IsDone());
        EXPECT_EQ(log.CountContaining("A RequestUserAuthorization is already pending."), 1);
        second->Release();
    }
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 4);

    // The next GUI event creates the dialog: hidden, with a transform. Its managed script is the
    // scripting host's; without it there is no script component to return.
    manager.Update();
    const SInt32 dialogID = manager.GetDialogInstanceID();
    GameObject* dialog = DynamicCastByClassID<GameObject>(Object::IDToPointer(dialogID));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetHideFlags(), 1);
    EXPECT_STREQ(dialog->GetName(), "");
    EXPECT_NE(dialog->QueryComponentExactClassID(ClassID(Transform)), nullptr);
    // A further update while the request is still pending keeps the same dialog and does not make
    // a second one.
    manager.Update();
    EXPECT_EQ(manager.GetDialogInstanceID(), dialogID);

    manager.ReplyToUserAuthorizationRequest(true, false);
    // Nothing is pending any more at the second reply, so it must not run the callbacks again. The
    // journal below holds one completion followed by one cleanup.
    manager.ReplyToUserAuthorizationRequest(true, false);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetRetainCount(), 1);
    EXPECT_TRUE(manager.HasUserAuthorization(4 | UserAuthorizationManager::kWebCam));
    EXPECT_EQ(AuthorizationCalls(), (std::vector<std::string>{ "completed request Waiter", "cleanup request" }));

    // The dialog goes at the next GUI event.
    EXPECT_EQ(manager.Update(), nullptr);
    EXPECT_EQ(manager.GetDialogInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(dialogID), nullptr);
    operation->Release();
}

TEST_F(UserAuthorizationTest, RefusedReplyKeepsGrantsButCompletesTheRequest)
{
    AsyncOperation* operation = manager.RequestUserAuthorization(8 | UserAuthorizationManager::kWebCam);
    static char userData[] = "refused";
    operation->SetCoroutineCallback(&AuthorizationCompleted, waiter, userData, &AuthorizationCleanedUp);
    // The reply comes before any Update, so no dialog was created: completing a request does not
    // depend on one.
    manager.ReplyToUserAuthorizationRequest(false, true);

    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(manager.HasUserAuthorization(8));
    // The request also named the webcam, which was granted before. Refusal adds bit 8 to nothing
    // and takes the webcam away from nobody.
    EXPECT_EQ(manager.GetGranted(), UserAuthorizationManager::kWebCam | UserAuthorizationManager::kMicrophone);
    EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0);
    // The completion callback runs after a refusal too, so a waiter must ask HasUserAuthorization
    // for the outcome.
    EXPECT_EQ(AuthorizationCalls(), (std::vector<std::string>{ "completed refused Waiter", "cleanup refused" }));
    operation->Release();
}

TEST_F(UserAuthorizationTest, AnsweredRequestStaysDoneWhileALaterOneIsPending)
{
    AsyncOperation* first = manager.RequestUserAuthorization(4);
    manager.ReplyToUserAuthorizationRequest(true, false);
    ASSERT_TRUE(first->IsDone());

    AsyncOperation* second = manager.RequestUserAuthorization(8);
    EXPECT_FALSE(second->IsDone());
    // The first operation keeps its own result: a new pending request does not turn an answered
    // one back into a waiting one.
    EXPECT_TRUE(first->IsDone());

    manager.ReplyToUserAuthorizationRequest(false, false);
    EXPECT_TRUE(second->IsDone());
    first->Release();
    second->Release();
}
