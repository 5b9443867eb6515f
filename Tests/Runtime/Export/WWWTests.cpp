// The download base class: the estimate, the reference count across threads, the stream check of
// a plain download and the coroutine wait in the delayed-call passes of real frames.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWUpperServices.h"
#include "Tests/Runtime/Misc/PlayerLoopTestSupport.h"

namespace
{
    // This program tests downloads without the web-stream loader above them (its own tests run
    // streamed files through both): a loader double that recognises no streamed web file, so every
    // download here is a plain one.
    const bool gWebStreamLoaderDouble = [] {
        // The assignment runs during static initialisation, before the first test, and the
        // constant exists just to trigger it. The hook is shared by the whole program, so each
        // test here sees the double.
        GetWWWUpperServices().parseWebStreamHeader = [](const unsigned char*, const unsigned char*) { return 2; };
        return true;
    }();

    // Lives outside the download because the object is gone once the count matters. It is atomic
    // since the last Release may happen on a worker thread; tests that read it reset it first.
    std::atomic<int> gDeleted{ 0 };

    // A download whose transfer the test drives by hand.
    class ScriptedDownload : public WWW
    {
    public:
        ScriptedDownload() : WWW(false, 0, 0) {}
        const std::uint8_t* GetData() override { return bytes.data(); }
        const std::uint8_t* GetPartialData() override { return bytes.data(); }
        std::int32_t GetSize() override { return (std::int32_t)bytes.size(); }
        std::int32_t GetPartialSize() override { return (std::int32_t)bytes.size(); }
        double GetETA() override { return 0; }
        // Lock and unlock move one counter in opposite directions, so 0 after a call means that
        // each lock taken was given back.
        void LockPartialData() override { ++locks; }
        void UnlockPartialData() override { --locks; }
        void Cancel() override {}
        float GetProgress() override { return 0; }
        float GetUploadProgress() override { return 0; }
        const char* GetError() override { return nullptr; }
        const char* GetUrl() override { return "http://127.0.0.1/x"; }
        bool HasFinished() override { return finished; }
        void FinishWebStream() override {}
        Type GetType() override { return kPlainDownload; }
        bool IsDownloadFinished() override { return finished; }
        std::int32_t GetExpectedSize() override { return 0; }

        std::vector<std::uint8_t> bytes;
        bool finished = false;
        int locks = 0;

    protected:
        // The destructor is protected, so a test cannot put a download on the stack or delete it
        // directly. It has to go through Release, which is what these tests measure.
        ~ScriptedDownload() override { ++gDeleted; }
    };
}

TEST(WWWEstimate, FollowsTheRateSinceTheStartWithATenthOfASecondAtLeast)
{
    struct Case
    {
        std::int32_t size, expected;
        double start, now, eta;
    };
    // The rate is the size received divided by the elapsed time, and the estimate is what is left
    // divided by that rate. In the second row 50 bytes in 1 s leave 50 bytes, hence 1 s.
    const Case cases[] = {
        { 50, 100, 0.0, 0.05, 0.1 },   // 0.05 s elapsed counts as 0.1 s: 500 bytes/s, 50 left
        { 50, 100, 10.0, 11.0, 1.0 },  // 50 bytes/s, 50 left
        { 100, 100, 0.0, 2.0, 0.0 },   // nothing left
        { 150, 100, 0.0, 2.0, 0.0 },   // more than announced: never negative
        { 10, 0, 0.0, 1.0, 0.0 },      // no length known
        { 0, 100, 0.0, 1.0, 0.0 },     // nothing received yet: no rate to divide by
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.eta, WWW::CalculateEta(c.size, c.expected, c.start, c.now)) << c.size << " of " << c.expected;
}

TEST(WWWReferences, RetainsAndReleasesFromSeveralThreadsDeleteOnce)
{
    gDeleted = 0;
    ScriptedDownload* download = new ScriptedDownload();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([download] {
            // Each thread makes 20000 balanced pairs. The creator's reference keeps the count
            // above zero throughout, so a deletion in this loop can come only from a lost update.
            for (int i = 0; i < 20000; ++i)
            {
                download->Retain();
                download->Release();
            }
            // One reference per thread is left over on purpose: 1 from the creator and 4 from the
            // threads make the 5 checked after the joins.
            download->Retain();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(5, download->GetReferenceCount());
    EXPECT_EQ(0, gDeleted.load());

    threads.clear();
    // Four concurrent releases bring the count from 5 to 1, and the object must survive them. The
    // release after the joins is the one that deletes it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([download] { download->Release(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, gDeleted.load());
    download->Release();
    EXPECT_EQ(1, gDeleted.load());
}

TEST(WWWWebStream, APlainDownloadNeverGetsAStreamAndIsDoneWhenItsTransferIs)
{
    ScriptedDownload* download = new ScriptedDownload();
    download->bytes = { 'n', 'o', 't', ' ', 'a', ' ', 'b', 'u', 'n', 'd', 'l', 'e' };
    WWW::FeedWebStreamData(*download, false);
    EXPECT_TRUE(download->IsStreamChecked());
    EXPECT_EQ(nullptr, download->GetWebStream());
    // Feeding looks at the partial data under the lock, and must let go of it also on the path
    // where no stream is found.
    EXPECT_EQ(0, download->locks);
    EXPECT_EQ(0, WWW::GetWebStreamCompleteSize(*download));
    EXPECT_FALSE(download->IsCached());
    EXPECT_FALSE(WWW::IsDone(*download));
    download->finished = true;
    // The first feed came while the transfer was running and left the download not done. Without a
    // stream, being done follows the transfer alone, so setting finished is enough to change the
    // answer.
    WWW::FeedWebStreamData(*download, true);
    EXPECT_TRUE(WWW::IsDone(*download));
    download->SetThreadPriority(0);
    EXPECT_EQ(0, download->GetThreadPriority());
    download->Release();
}

namespace
{
    // Passed to the wait as its user data by address, so it has to outlive the wait; in both tests
    // the cleanup has run before the record goes out of scope.
    struct WaitRecord
    {
        int calls = 0;
        int cleanups = 0;
        Object* calledWith = nullptr;
    };
    void OnDone(Object* object, void* userData)
    {
        WaitRecord* record = static_cast<WaitRecord*>(userData);
        ++record->calls;
        record->calledWith = object;
    }
    void OnCleanup(void* userData) { ++static_cast<WaitRecord*>(userData)->cleanups; }

    class WWWCoroutineWait : public PlayerLoopTest::FrameFixture
    {
    };
}

TEST_F(WWWCoroutineWait, RunsItsCallbackOnceWhenDoneAndHoldsItsOwnReference)
{
    gDeleted = 0;
    ScriptedDownload* download = new ScriptedDownload();
    WaitRecord record;
    ASSERT_TRUE(WWW::SetCoroutineCallback(*download, &OnDone, holder, &record, &OnCleanup));
    // One reference belongs to the creator and one to the wait, so either may let go first.
    EXPECT_EQ(2, download->GetReferenceCount());

    // The creator lets go while the wait runs: the download lives on.
    download->Release();
    EXPECT_EQ(0, gDeleted.load());
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.02);
    EXPECT_EQ(0, record.calls);

    download->finished = true;
    // One frame does everything: the callback runs, the cleanup follows and the wait drops the
    // last reference. The download is deleted in that frame and must not be touched afterwards.
    Frame(0.02);
    EXPECT_EQ(1, record.calls);
    EXPECT_EQ(holder, record.calledWith);
    EXPECT_EQ(1, record.cleanups);
    EXPECT_EQ(1, gDeleted.load());

    // A further frame shows that the finished wait has left the delayed-call list; if it stayed,
    // it would count a second call and use a deleted download.
    Frame(0.02);
    EXPECT_EQ(1, record.calls);
    EXPECT_EQ(1, record.cleanups);
}

TEST_F(WWWCoroutineWait, CleansUpWithoutCallingWhenItsObjectIsDestroyedFirst)
{
    gDeleted = 0;
    ScriptedDownload* download = new ScriptedDownload();
    GameObject* waiter = ObjectModelTest::MakeGameObject("Waiter");
    waiter->Activate();
    WaitRecord record;
    ASSERT_TRUE(WWW::SetCoroutineCallback(*download, &OnDone, waiter, &record, &OnCleanup));
    Frame(0.02);
    // The waiting object goes while the download is still unfinished. Finishing it afterwards
    // makes sure that the missing call is due to the lost object and not to a transfer that never
    // ended.
    ObjectModelTest::DestroyGameObjectAndComponents(waiter);
    download->finished = true;
    Frame(0.02);
    EXPECT_EQ(0, record.calls);
    EXPECT_EQ(1, record.cleanups);
    // The wait has returned its reference although its callback was not run, which leaves the
    // creator's. The release below is therefore the last one.
    EXPECT_EQ(1, download->GetReferenceCount());
    download->Release();
    EXPECT_EQ(1, gDeleted.load());
}
