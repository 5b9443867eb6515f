/*
 * Drives runtime attachment from threads of its own and checks its counting, its limit of four
 * slots and the refusal of calls from unattached threads. Attachment belongs to the calling
 * thread, so a Worker keeps one thread alive across several steps and the test reads each result
 * once Run returns. Run and Loop hand over through one mutex, one condition variable and m_Step: a
 * filled m_Step means work is waiting, an empty one means it is done.
 */
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

using namespace ScriptingTest;

namespace
{
    // A thread that runs the steps it is handed, one at a time, and waits between them.
    class Worker
    {
    public:
        Worker() : m_Thread([this] { Loop(); }) {}
        ~Worker()
        {
            // The flag is set by a step on the worker itself, so Loop sees it when it tests its
            // condition again, and join can return.
            Run([this] { m_Quit = true; });
            m_Thread.join();
        }
        void Run(std::function<void()> step)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Step = std::move(step);
            m_Changed.notify_all();
            // Blocks until Loop has emptied m_Step, which is why steps may capture the caller's
            // locals by reference. The step runs with m_Mutex held, so a step that calls Run on
            // its own worker would deadlock.
            m_Changed.wait(lock, [this] { return !m_Step; });
        }
        std::uintptr_t Attach()
        {
            std::uintptr_t id = 0;
            Run([&] { id = AttachThreadToRuntime(mono_get_root_domain()); });
            return id;
        }
        bool Detach()
        {
            bool result = false;
            Run([&] { result = DetachThreadFromRuntime(); });
            return result;
        }
        bool Attached()
        {
            bool result = false;
            Run([&] { result = IsThreadAttachedToRuntime(); });
            return result;
        }

    private:
        void Loop()
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            while (!m_Quit)
            {
                m_Changed.wait(lock, [this] { return (bool)m_Step; });
                m_Step();
                m_Step = nullptr;
                m_Changed.notify_all();
            }
        }

        std::mutex m_Mutex;
        std::condition_variable m_Changed;
        std::function<void()> m_Step;
        bool m_Quit = false;
        // Declared last so that the mutex, condition variable, step and flag exist before the new
        // thread enters Loop.
        std::thread m_Thread;
    };
}

TEST(ScriptingThreads, AttachCountsAndDetach)
{
    EXPECT_TRUE(IsThreadAttachedToRuntime()); // the main thread
    Worker worker;
    EXPECT_FALSE(worker.Attached());
    EXPECT_FALSE(worker.Detach());
    const std::uintptr_t id = worker.Attach();
    EXPECT_NE(0u, id);
    EXPECT_TRUE(worker.Attached());
    EXPECT_EQ(id, worker.Attach());
    EXPECT_TRUE(worker.Detach());
    EXPECT_TRUE(worker.Attached()); // one attachment left
    EXPECT_TRUE(worker.Detach());
    EXPECT_FALSE(worker.Attached());
}

TEST(ScriptingThreads, AnAttachedThreadKeepsItsSlotAndAFifthThreadIsRefused)
{
    Worker a, b, c, d, e, f, g;
    ASSERT_NE(0u, a.Attach());
    ASSERT_NE(0u, b.Attach());
    ASSERT_NE(0u, c.Attach());
    // Free the slots in front of c's.
    EXPECT_TRUE(a.Detach());
    EXPECT_TRUE(b.Detach());
    // c attaching again keeps its slot instead of taking a free one in front of it.
    EXPECT_NE(0u, c.Attach());
    EXPECT_NE(0u, d.Attach());
    EXPECT_NE(0u, e.Attach());
    // Had c's second attach taken a freed slot, c would hold two of the four, d and e the others,
    // and f would be refused here.
    EXPECT_NE(0u, f.Attach());
    // Four threads hold the four slots.
    EXPECT_EQ(0u, g.Attach());
    EXPECT_FALSE(g.Attached());
    EXPECT_TRUE(c.Detach());
    EXPECT_TRUE(c.Detach());
    EXPECT_NE(0u, g.Attach());
    for (Worker* w : { &d, &e, &f, &g })
        EXPECT_TRUE(w->Detach());
}

TEST(ScriptingThreads, CallsFromUnattachedThreadsAreRefused)
{
    Worker worker;
    MonoMethod* method = FixtureMethod("Calls", "ReturnTrue", 0);
    ASSERT_NE(nullptr, method);
    Capture capture;
    // Both pointers start out non-null, so the null checks below prove that the refused call wrote
    // them.
    MonoObject* result = reinterpret_cast<MonoObject*>(1);
    MonoObject* thrown = reinterpret_cast<MonoObject*>(1);
    worker.Run([&] { result = InvokeMethodLogged(method, nullptr, &thrown); });
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(nullptr, thrown);
    EXPECT_TRUE(capture.HasEntry("Thread is not attached to scripting runtime"));

    // Attached for the scope, the same call runs.
    worker.Run([&] {
        ScriptingThreadAttachScope scope;
        result = scope.IsAttached() ? InvokeMethodLogged(method, nullptr, &thrown) : nullptr;
    });
    ASSERT_NE(nullptr, result);
    EXPECT_FALSE(worker.Attached());
}
