#include "External/iOS/EAGL.h"
#include "External/iOS/NSRunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
// The main run loop on a hand-moved clock.
class RunLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NSRunLoop& loop = NSRunLoop::mainRunLoop();
        loop.resetForTesting();
        loop.setClockForTesting([this] { return m_Time; }, [this](double t) { m_Time = t; });
    }
    void TearDown() override
    {
        NSRunLoop::mainRunLoop().resetForTesting();
        NSRunLoop::mainRunLoop().setClockForTesting(nullptr, nullptr);
    }

    double m_Time = 100;
};
} // namespace

TEST_F(RunLoopTest, TimersAndTasksRunOnlyInTheirModes)
{
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    std::vector<std::string> calls;
    loop.performAfterDelay(0.5, [&] { calls.push_back("default"); });
    loop.performAfterDelay(0.5, [&] { calls.push_back("tracking"); }, { UITrackingRunLoopMode });
    loop.performAfterDelay(0.5, [&] { calls.push_back("common"); }, { NSRunLoopCommonModes });

    // Nothing is due yet: the run waits out its time (the clock moves) and times out.
    EXPECT_EQ(loop.runInMode(UITrackingRunLoopMode, 0.1, true), kCFRunLoopRunTimedOut);
    EXPECT_DOUBLE_EQ(m_Time, 100.1);
    EXPECT_TRUE(calls.empty());
    // Timers fire but do not end a run that returns after a source; the run ends when the mode
    // has nothing left that could run.
    EXPECT_EQ(loop.runInMode(UITrackingRunLoopMode, 1, true), kCFRunLoopRunFinished);
    EXPECT_EQ(calls, (std::vector<std::string>{ "tracking", "common" }));
    EXPECT_DOUBLE_EQ(m_Time, 100.5);
    loop.performAfterDelay(10, [&] { calls.push_back("later"); });
    EXPECT_EQ(loop.runInMode(NSDefaultRunLoopMode, 0, false), kCFRunLoopRunTimedOut);
    EXPECT_EQ(calls.back(), "default");
    EXPECT_EQ(loop.runInMode(NSDefaultRunLoopMode, 20, false), kCFRunLoopRunFinished);
    EXPECT_EQ(calls.back(), "later");
}

TEST_F(RunLoopTest, APostedTaskIsAHandledSource)
{
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    int runs = 0;
    std::thread poster([&] { loop.performInModes([&] { ++runs; }, { NSRunLoopCommonModes }); });
    poster.join();
    EXPECT_EQ(loop.runInMode(UITrackingRunLoopMode, 0.001, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(m_Time, 100); // no waiting for a source already there
}

TEST_F(RunLoopTest, RepeatingTimersUntilInvalidated)
{
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    int fires = 0;
    auto timer = loop.scheduleTimer(1.0 / 60, true, [&](NSTimer& t) {
        if (++fires == 3)
            t.invalidate();
    });
    EXPECT_EQ(loop.runInMode(NSDefaultRunLoopMode, 1, false), kCFRunLoopRunFinished);
    EXPECT_EQ(fires, 3);
    EXPECT_FALSE(timer->isValid());
    EXPECT_NEAR(m_Time, 100 + 3.0 / 60, 1e-9);
}

// A layer's storage as the colour target of the current context's frames; gone with it.
struct LayerTarget
{
    GLuint renderbuffer = 0, framebuffer = 0;

    bool Attach(EAGLContext& context, CAEAGLLayer& layer)
    {
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        if (!context.renderbufferStorage(GL_RENDERBUFFER, &layer))
            return false;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        return true;
    }

    ~LayerTarget()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &renderbuffer);
    }
};

TEST(GLLayer, StorageFollowsTheLayerAndPresentsAreReadable)
{
    std::unique_ptr<EAGLContext> context = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    CAEAGLLayer layer;
    layer.setBounds(CGRect{ {}, { 10, 6 } });
    layer.setContentsScale(2);
    layer.setDrawableProperties(false, kEAGLColorFormatRGB565);

    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    EXPECT_FALSE(context->renderbufferStorage(GL_RENDERBUFFER, &layer)); // nothing bound
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER, &layer));
    EXPECT_EQ(layer.storageWidth(), 20);
    EXPECT_EQ(layer.storageHeight(), 12);
    GLint format = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGB565);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    layer.requestImageOfNextPresent();
    ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(layer.presentCount(), 1);
    EXPECT_EQ(layer.pixel(19, 11), 0x00FF00FFu);
    EXPECT_EQ(layer.pixel(20, 0), 0u); // outside
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), framebuffer); // the caller's binding is kept

    // Taking the storage away: the renderbuffer is no longer presentable.
    EXPECT_TRUE(context->renderbufferStorage(GL_RENDERBUFFER, nullptr));
    EXPECT_EQ(layer.storageRenderbuffer(), 0u);
    EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(layer.pixel(19, 11), 0x00FF00FFu); // the last image stays readable

    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    context.reset();
    EXPECT_EQ(EAGLContext::currentContext(), nullptr);
}

// A present reads its frame back only when the layer asked for that present's image: the image
// stays the asked frame's through the presents in between, and the display sees every present.
TEST(GLLayer, OnlyAskedPresentsReadTheirFrameBack)
{
    std::unique_ptr<EAGLContext> context = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    CAEAGLLayer layer;
    layer.setBounds(CGRect{ {}, { 8, 4 } });
    int displayed = 0;
    GLint boundAtDisplay = -1;
    layer.setDisplay([&](const CAEAGLLayer& shown) {
        EXPECT_EQ(&shown, &layer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &boundAtDisplay);
        ++displayed;
    });
    LayerTarget target;
    ASSERT_TRUE(target.Attach(*context, layer));

    struct Frame
    {
        float red;
        bool ask;
        std::uint32_t expectedPixel; // of the layer's image after the present; 0: none yet
        int expectedImagePresent;
    };
    const Frame frames[] = {
        { 1, false, 0u, 0 },           // nothing asked yet: no image at all
        { 0, true, 0x000000FFu, 2 },   // asked: this frame's pixels
        { 1, false, 0x000000FFu, 2 },  // not asked (asking is for one present): the asked frame's pixels stay
        { 1, true, 0xFF0000FFu, 4 },
    };
    int present = 0;
    for (const Frame& frame : frames)
    {
        ++present;
        glClearColor(frame.red, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const std::uint64_t readBacks = EAGLContext::readBackCount();
        if (frame.ask)
            layer.requestImageOfNextPresent();
        ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER)) << "present " << present;
        EXPECT_FALSE(layer.imageRequested()) << "present " << present;
        EXPECT_EQ(EAGLContext::readBackCount() - readBacks, frame.ask ? 1u : 0u) << "present " << present;
        EXPECT_EQ(layer.presentCount(), present);
        EXPECT_EQ(layer.imagePresent(), frame.expectedImagePresent) << "present " << present;
        EXPECT_EQ(layer.image().empty(), frame.expectedImagePresent == 0) << "present " << present;
        EXPECT_EQ(layer.pixel(7, 3), frame.expectedPixel) << "present " << present;
        EXPECT_EQ(displayed, present);
        EXPECT_EQ(static_cast<GLuint>(boundAtDisplay), target.renderbuffer);
    }

}

// Headless nothing shows the frames, so nothing paces them but the present: the driver holds at
// most two presented frames undrawn, whatever the main thread does, and an asked frame is still
// read back with its own pixels.
TEST(GLLayer, HeadlessPresentsKeepAtMostTwoFramesInFlight)
{
    std::unique_ptr<EAGLContext> context = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    CAEAGLLayer layer;
    layer.setBounds(CGRect{ {}, { 256, 256 } });
    LayerTarget target;
    ASSERT_TRUE(target.Attach(*context, layer));

    EXPECT_EQ(context->framesInFlight(), 0u);
    const double waitedBefore = EAGLContext::framePacingWaitSeconds();
    for (int present = 1; present <= 6; ++present)
    {
        glClearColor(present % 2 ? 1.0f : 0.0f, 0, 1, 1);
        for (int i = 0; i < 20; ++i)
            glClear(GL_COLOR_BUFFER_BIT);
        if (present == 5)
            layer.requestImageOfNextPresent();
        ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER)) << "present " << present;
        EXPECT_EQ(context->framesInFlight(), std::min<std::size_t>(present, EAGLContext::kFramesInFlight)) << "present " << present;
    }
    EXPECT_GE(EAGLContext::framePacingWaitSeconds(), waitedBefore);
    EXPECT_EQ(layer.imagePresent(), 5);
    EXPECT_EQ(layer.pixel(100, 100), 0xFF00FFFFu) << "the asked frame's own pixels";

}

TEST_F(RunLoopTest, DueTimersFireEarliestFirstAndEqualTimesInTheirOrder)
{
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    std::vector<std::string> calls;
    loop.performAfterDelay(0.3, [&] { calls.push_back("late"); }, { NSRunLoopCommonModes });
    loop.performAfterDelay(0.1, [&] { calls.push_back("early"); });
    loop.performAfterDelay(0.2, [&] { calls.push_back("middle 1"); });
    loop.performAfterDelay(0.2, [&] { calls.push_back("middle 2"); }, { NSRunLoopCommonModes });
    loop.performAfterDelay(0.05, [&] { calls.push_back("tracking only"); }, { UITrackingRunLoopMode });
    // All of them overdue at once.
    m_Time += 1;
    EXPECT_EQ(loop.runInMode(NSDefaultRunLoopMode, 0, false), kCFRunLoopRunFinished);
    EXPECT_EQ(calls, (std::vector<std::string>{ "early", "middle 1", "middle 2", "late" }));
    // The other mode's timer waited for its mode.
    EXPECT_EQ(loop.runInMode(UITrackingRunLoopMode, 0, false), kCFRunLoopRunFinished);
    EXPECT_EQ(calls.back(), "tracking only");
}

// A turn looks at the earliest timers only, not at every timer: forty thousand timers (an input
// script's worth) fire in a small fraction of a second, where scanning all of them at every turn
// takes many seconds.
TEST_F(RunLoopTest, FortyThousandTimersFireQuickly)
{
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    int fired = 0;
    double last = 0;
    bool inOrder = true;
    for (int i = 0; i < 40000; ++i)
    {
        // Added in an order that is not their fire order.
        const double at = 1.0 + double((i * 7919) % 40000) * 0.001;
        loop.performAfterDelay(at, [&, at] {
            inOrder = inOrder && at >= last;
            last = at;
            ++fired;
        }, { NSRunLoopCommonModes });
    }
    const auto start = std::chrono::steady_clock::now();
    loop.runInMode(NSDefaultRunLoopMode, 100, false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(fired, 40000);
    EXPECT_TRUE(inOrder);
    EXPECT_LT(seconds, 3.0);
}

// A process about to end leaves its driver contexts to that end: the context still goes from
// the thread and the layers as always, and the contexts made afterwards work. In a child
// process, as the switch is for the rest of the process.
TEST(GLLayerDeathTest, ContextsLeftToTheProcessEndStillLeaveTheirLayers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::unique_ptr<EAGLContext> context = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
            if (!context || !EAGLContext::setCurrentContext(context.get()))
                std::_Exit(2);
            CAEAGLLayer layer;
            layer.setBounds(CGRect{ {}, { 4, 4 } });
            GLuint renderbuffer = 0;
            glGenRenderbuffers(1, &renderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            if (!context->renderbufferStorage(GL_RENDERBUFFER, &layer))
                std::_Exit(3);
            EAGLContext::leaveDriverContextsToProcessEnd();
            context.reset();
            if (EAGLContext::currentContext() != nullptr || layer.storageRenderbuffer() != 0 ||
                EAGLContext::driverContextsLeftCount() != 1)
                std::_Exit(4);

            std::unique_ptr<EAGLContext> next = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
            if (!next || !EAGLContext::setCurrentContext(next.get()))
                std::_Exit(5);
            glGenRenderbuffers(1, &renderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            if (!next->renderbufferStorage(GL_RENDERBUFFER, &layer))
                std::_Exit(6);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            layer.requestImageOfNextPresent();
            if (!next->presentRenderbuffer(GL_RENDERBUFFER) || layer.pixel(3, 3) != 0x0000FFFFu)
                std::_Exit(7);
            next.reset();
            std::_Exit(EAGLContext::driverContextsLeftCount() == 2 ? 0 : 8);
        },
        ::testing::ExitedWithCode(0), "");
}

// Without a clock of a test's, the loop's clock is the real one counted from the process's start
// (the machine's uptime would put every script time of a real-time run in the past), and a timer
// on it fires after its delay.
TEST(RunLoopClock, TheRealClockCountsFromTheProcessStart)
{
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    loop.resetForTesting();
    loop.setClockForTesting(nullptr, nullptr);
    // The process's age: its start in clock ticks since the boot (field 22 of its status line).
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t afterName = line.rfind(')');
    ASSERT_NE(afterName, std::string::npos) << line;
    std::istringstream fields(line.substr(afterName + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i)
    {
    }
    unsigned long long startTicks = 0;
    ASSERT_TRUE(fields >> startTicks) << line;
    timespec monotonic;
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    const double age = double(monotonic.tv_sec) + double(monotonic.tv_nsec) * 1e-9 - double(startTicks) / double(sysconf(_SC_CLK_TCK));
    EXPECT_NEAR(loop.now(), age, 1.0);

    bool fired = false;
    const double before = loop.now();
    loop.performAfterDelay(0.05, [&] { fired = true; }, { NSRunLoopCommonModes });
    const auto start = std::chrono::steady_clock::now();
    loop.runInMode(NSDefaultRunLoopMode, 2.0, false);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(fired);
    EXPECT_GE(loop.now() - before, 0.05);
    EXPECT_GE(waited, 0.04);
    EXPECT_LT(waited, 1.5);
    loop.resetForTesting();
}

namespace
{
// What each headless present did with the driver's fences: the present's number, the fence, and
// whether it was made or waited for.
struct FenceCall
{
    int present;
    const void* fence;
    bool waited;
};
std::vector<FenceCall> gFenceCalls;
int gPresent = 0;
}

// The overlap with the driver that the pacing is for: present N waits for the frame of present
// N - 2 (the oldest in flight), never for its own or the one just before, so the driver draws one
// frame while the main thread makes the next.
TEST(GLLayer, AHeadlessPresentWaitsForTheFrameTwoBeforeIt)
{
    std::unique_ptr<EAGLContext> context = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context.get()));
    CAEAGLLayer layer;
    layer.setBounds(CGRect{ {}, { 64, 64 } });
    LayerTarget target;
    ASSERT_TRUE(target.Attach(*context, layer));
    gFenceCalls.clear();
    EAGLContext::setFenceObserverForTesting(
        [](const void* fence, bool waited) { gFenceCalls.push_back({ gPresent, fence, waited }); });
    const int kPresents = 6;
    for (gPresent = 1; gPresent <= kPresents; ++gPresent)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER)) << "present " << gPresent;
    }
    EAGLContext::setFenceObserverForTesting(nullptr);
    if (gFenceCalls.empty())
        GTEST_SKIP() << "the driver has no fences";

    // Each present makes one fence, then waits for the one made two presents before.
    std::vector<const void*> made(kPresents + 1, nullptr);
    std::vector<int> waitsOf(kPresents + 1, 0);
    for (const FenceCall& call : gFenceCalls)
    {
        if (!call.waited)
        {
            EXPECT_EQ(made[std::size_t(call.present)], nullptr) << "present " << call.present << " made two fences";
            made[std::size_t(call.present)] = call.fence;
            continue;
        }
        ++waitsOf[std::size_t(call.present)];
        EXPECT_NE(made[std::size_t(call.present)], nullptr) << "present " << call.present << " waited before making its own";
        ASSERT_GT(call.present, 2) << "the first two presents wait for nothing";
        EXPECT_EQ(call.fence, made[std::size_t(call.present - 2)]) << "present " << call.present;
    }
    for (int present = 1; present <= kPresents; ++present)
        EXPECT_EQ(waitsOf[std::size_t(present)], present > 2 ? 1 : 0) << "present " << present;
}
