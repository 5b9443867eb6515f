// The media views over the platform layer's media kits: the video player on a real GLES2 context
// (frames read back from the textures), full-screen movies, camera capture, ads and the web view.

#include "Classes/ShellFlags.h"
#include "External/iOS/AVFoundation.h"
#include "External/iOS/EAGL.h"
#include "External/iOS/MediaPlayer.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIScreen.h"
#include "External/iOS/iAd.h"
#include "PlatformDependent/iOS/Media/CameraCapture.h"
#include "PlatformDependent/iOS/Media/MediaShell.h"
#include "PlatformDependent/iOS/Media/VideoPlayer.h"
#include "PlatformDependent/iOS/Media/WebViewController.h"
#include "PlatformDependent/iOS/Media/iPhoneAds.h"
#include "PlatformDependent/iOS/MoviePlayer.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/External/iOS/IOSKitTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace
{
// Runs the main run loop until `done` holds (at most ~5 s): a short timer keeps each turn waiting
// for tasks other threads post.
bool PumpUntil(const std::function<bool()>& done)
{
    // The condition is tested before each turn, so one that already holds costs no wait. With 500
    // turns of 0.01 s each, a condition that never holds gives up after about 5 s instead of
    // hanging the test run.
    for (int turn = 0; turn < 500 && !done(); ++turn)
    {
        std::shared_ptr<NSTimer> tick = NSRunLoop::mainRunLoop().performAfterDelay(0.01, [] {});
        NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0.01, true);
        // A turn can end before its timer fires. Cancelling the timer keeps it from staying
        // scheduled on the main run loop and waking later turns.
        tick->invalidate();
    }
    // Asked once more after the loop, so a condition met during the last turn still counts. The
    // callback may therefore run many times and should only look at state.
    return done();
}

// What the console printed during the object's life (standard output).
class StdoutCapture
{
public:
    // Redirects at the descriptor level, so text reaches the temporary file whichever thread or
    // library prints it, not just text written through this object.
    StdoutCapture()
    {
        // Text printed earlier may still sit in the stdio buffer. Without this flush it would be
        // written after the switch and show up as captured output.
        std::fflush(stdout);
        m_File = std::tmpfile();
        // The duplicate keeps the real standard output reachable. A value of zero or more also
        // marks the capture as active, which is what Restore checks.
        m_Saved = dup(fileno(stdout));
        dup2(fileno(m_File), fileno(stdout));
    }
    // Puts standard output back even when a fatal assertion leaves the test before Text is called.
    ~StdoutCapture() { Restore(); }
    // What was printed so far, still capturing (pread leaves the shared offset alone).
    std::string Peek()
    {
        std::fflush(stdout);
        std::string text;
        char buffer[512];
        ssize_t got;
        // Each read starts at the number of bytes already gathered. For 700 captured bytes, the
        // first read takes 512 at offset 0, the second 188 at offset 512, and the third gets 0 at
        // offset 700 and ends the loop.
        while ((got = pread(fileno(m_File), buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }
    std::string Text()
    {
        // The capture has to end first. Standard output shares its file offset with the temporary
        // file, so rewinding while still redirected would let the next print overwrite the
        // beginning of the text.
        Restore();
        std::string text;
        std::rewind(m_File);
        char buffer[512];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, m_File)) > 0)
            text.append(buffer, got);
        return text;
    }

private:
    void Restore()
    {
        // Text and the destructor both come here, so the second call must do nothing. Otherwise it
        // would call dup2 and close on a descriptor that is no longer held.
        if (m_Saved < 0)
            return;
        // Flushed while stdout still leads to the temporary file, so the last buffered text lands
        // in the capture and not on the real console.
        std::fflush(stdout);
        dup2(m_Saved, fileno(stdout));
        close(m_Saved);
        m_Saved = -1;
    }
    std::FILE* m_File = nullptr;
    int m_Saved = -1;
};

// The player's pause state needs build settings in the manager context.
class PauseableEngine
{
public:
    // Registers the settings before the first SetPlayerPause call, then starts each test from the
    // same state: application active, player running.
    PauseableEngine()
    {
        StartEngineClassesOnce();
        m_Settings = ProduceObject<BuildSettings>();
        SetManagerInContext(ManagerContext::kBuildSettings, m_Settings);
        appInactive = false;
        SetPlayerPause(kPlayerRunning);
    }
    // Undoes the constructor in reverse. The pause state is reset while the settings are still
    // registered, and the manager slot is cleared before the object is destroyed, so the context
    // never holds a dangling pointer.
    ~PauseableEngine()
    {
        SetPlayerPause(kPlayerRunning);
        appInactive = false;
        SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
        DestroySingleObject(m_Settings);
    }

private:
    BuildSettings* m_Settings = nullptr;
};

// --- Video player -----------------------------------------------------------------------------

class VideoPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GL calls need a current context, so this comes before any player is made. If an
        // assertion fails here, gtest skips the test body but still runs TearDown.
        m_Context = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
        ASSERT_NE(m_Context, nullptr);
        ASSERT_TRUE(EAGLContext::setCurrentContext(m_Context.get()));
        // The last argument decides whether movies may play to a texture: with 1, CanPlayToTexture
        // accepts a file URL, with 0 it refuses the same one. TearDown passes -1 to drop the
        // override.
        SetMediaHostForTesting(nullptr, nullptr, 1);
        // The fields are width, height, frame count, frames per second, audio tracks and whether
        // the movie is playable. So a.mov lasts 30 / 30 = 1 s with two audio tracks, and b.mov
        // lasts 10 / 30, about 0.33 s.
        AVRegisterMovieForTesting("file:///movies/a.mov", { 8, 4, 30, 30, 2, true });
        AVRegisterMovieForTesting("file:///movies/b.mov", { 16, 2, 10, 30, 0, true });
        AVRegisterMovieForTesting("http://example.com/a.mov", { 8, 4, 30, 30, 0, true });
    }
    void TearDown() override
    {
        // The player goes first, while the GL context is still current, so that any GL objects it
        // releases are deleted in the context that owns them.
        m_Player.reset();
        AVForgetMoviesForTesting();
        SetMediaHostForTesting(nullptr, nullptr, -1);
        NSRunLoop::mainRunLoop().resetForTesting();
        EAGLContext::setCurrentContext(nullptr);
    }

    // Loads a movie and waits until it can be played. An existing player is kept, so a second call
    // within one test exercises the change from one movie to another.
    void Load(const std::string& url)
    {
        if (!m_Player)
            m_Player = std::make_unique<VideoPlayer>();
        ASSERT_TRUE(m_Player->loadVideo(url));
        // readyToPlay alone is not enough on a second load, because it may still hold for the
        // previous movie. Comparing the asset's URL makes the wait last until the new item is in
        // place, and the status check until that item itself is ready.
        ASSERT_TRUE(PumpUntil([&] { return m_Player->readyToPlay() && m_Player->playerItem() &&
                                           m_Player->playerItem()->asset()->URL() == url &&
                                           m_Player->playerItem()->status() == AVPlayerItemStatusReadyToPlay; }));
    }

    // RGBA bytes of a texture of the given size.
    static std::vector<std::uint8_t> ReadTexture(GLuint texture, int width, int height)
    {
        // OpenGL ES 2 has no call that reads a texture directly, so the texture is attached to a
        // temporary framebuffer and its pixels are read from there.
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // Four bytes per pixel, so an 8 x 4 texture needs 128 bytes. RGBA rows are multiples of
        // four bytes long, which fits the default pack alignment without padding.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Binds the default framebuffer again, so later GL calls in the test do not run against
        // the temporary one.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    // The texture holds synthetic frame `index`: R = index, G = row, B = column.
    static void ExpectFrame(GLuint texture, int width, int height, int index)
    {
        const std::vector<std::uint8_t> pixels = ReadTexture(texture, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows follow each other without gaps. In an 8-pixel-wide frame, the pixel at x =
                // 2, y = 1 starts at byte (1 * 8 + 2) * 4 = 40.
                const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
                // ASSERT stops at the first wrong pixel, so a bad frame gives one message with its
                // position instead of one for every pixel.
                ASSERT_EQ(p[0], index) << x << "," << y;
                ASSERT_EQ(p[1], y) << x << "," << y;
                ASSERT_EQ(p[2], x) << x << "," << y;
                ASSERT_EQ(p[3], 255);
            }
    }

    std::unique_ptr<EAGLContext> m_Context;
    std::unique_ptr<VideoPlayer> m_Player;
};

TEST_F(VideoPlayerTest, CanPlayToTextureNeedsES2AndAFileURL)
{
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file:///movies/a.mov"));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("http://example.com/a.mov"));
    // Only the override changes here, so the refusal of a URL accepted two lines earlier can come
    // from nothing else.
    SetMediaHostForTesting(nullptr, nullptr, 0);
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("file:///movies/a.mov"));
}

TEST_F(VideoPlayerTest, EachNewFrameIsUploadedToTheOtherTextureAndReadBack)
{
    Load("file:///movies/a.mov");
    EXPECT_EQ(m_Player->videoSize().width, 8);
    EXPECT_FLOAT_EQ(m_Player->durationSeconds(), 1.0f);
    EXPECT_FALSE(m_Player->player()->allowsExternalPlayback());
    ASSERT_TRUE(m_Player->playToTexture());
    EXPECT_TRUE(m_Player->isPlaying());

    // At time 0 frames 0 and 1 are read; the first frame later than the clock is shown.
    const GLuint first = m_Player->curFrameTexture();
    ASSERT_NE(first, 0u);
    ExpectFrame(first, 8, 4, 1);

    // With the clock at 3/30 s, frame 3 is not later than the clock, so frame 4 at 4/30 s is the
    // one expected.
    m_Player->player()->setCurrentTimeForTesting(CMTimeMake(3, 30));
    const GLuint second = m_Player->curFrameTexture();
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    ExpectFrame(second, 8, 4, 4);
    // The earlier texture is untouched until the next upload.
    ExpectFrame(first, 8, 4, 1);

    // At 6/30 s frame 7 is due. The player alternates between two textures, so the third upload
    // reuses the first name, and a caller must not expect an old texture to keep its picture
    // beyond one further frame.
    m_Player->player()->setCurrentTimeForTesting(CMTimeMake(6, 30));
    const GLuint third = m_Player->curFrameTexture();
    EXPECT_EQ(third, first);
    ExpectFrame(third, 8, 4, 7);
}

TEST_F(VideoPlayerTest, TheSamePlayerTimeReturnsTheSameTextureWithoutReading)
{
    Load("file:///movies/a.mov");
    ASSERT_TRUE(m_Player->playToTexture());
    m_Player->player()->setCurrentTimeForTesting(CMTimeMake(2, 30));
    const GLuint texture = m_Player->curFrameTexture();
    // The count is taken after the first fetch, so the comparison shows that the second call at an
    // unchanged time reads no sample from the movie.
    const int reads = m_Player->videoOutput()->readCount();
    EXPECT_EQ(m_Player->curFrameTexture(), texture);
    EXPECT_EQ(m_Player->videoOutput()->readCount(), reads);
}

TEST_F(VideoPlayerTest, TheEndOfTheMovieAnswersNoTexture)
{
    Load("file:///movies/b.mov");
    ASSERT_TRUE(m_Player->playToTexture());
    // Two seconds is well past the 0.33 s of b.mov, so no frame is later than the clock and the
    // answer is texture 0.
    m_Player->player()->setCurrentTimeForTesting(CMTimeMake(2, 1));
    EXPECT_EQ(m_Player->curFrameTexture(), 0u);
}

TEST_F(VideoPlayerTest, ARemoteURLPlaysToAViewButNotToATexture)
{
    Load("http://example.com/a.mov");
    VideoPlayerView view(CGRect{ {}, { 100, 100 } });
    ASSERT_TRUE(m_Player->playToView(&view));
    EXPECT_EQ(view.player(), m_Player->player());

    StdoutCapture out;
    // Starting playback still succeeds for a remote URL. The refusal shows up only as texture 0
    // and the console message, so callers cannot rely on this return value to know that a texture
    // will come.
    EXPECT_TRUE(m_Player->playToTexture());
    EXPECT_EQ(m_Player->curFrameTexture(), 0u);
    EXPECT_NE(out.Text().find("[prepareReader]Error: non-file url. no video to texture.\n"), std::string::npos);
}

TEST_F(VideoPlayerTest, ASecondFileBecomesTheCurrentItem)
{
    Load("file:///movies/a.mov");
    // Held across the second load to show that the same AVPlayer stays in use and only its current
    // item is replaced. Views already attached to the player therefore need no new one.
    const AVPlayerRef player = m_Player->player();
    Load("file:///movies/b.mov");
    EXPECT_EQ(m_Player->player(), player);
    EXPECT_EQ(player->currentItem(), m_Player->playerItem());
    EXPECT_EQ(player->currentItem()->asset()->URL(), "file:///movies/b.mov");
}

TEST_F(VideoPlayerTest, LoadFailuresAreReportedAndNeverReady)
{
    AVRegisterMovieForTesting("file:///movies/broken.mov", { 8, 4, 3, 30, 0, false });
    StdoutCapture out;
    // A player of its own is used instead of Load, because Load waits for a readiness that these
    // movies never reach.
    VideoPlayer player;
    EXPECT_FALSE(player.loadVideo(""));
    // An empty URL is refused at once, but a missing file is found out only later. loadVideo
    // returns true here and the failure arrives as console text while the run loop turns.
    ASSERT_TRUE(player.loadVideo("file:///movies/missing.mov"));
    // Peek is used because the capture has to go on for the second failure. Text would end it and
    // the next message would be lost.
    ASSERT_TRUE(PumpUntil([&] { return out.Peek().find("does not exist") != std::string::npos; }));
    ASSERT_TRUE(player.loadVideo("file:///movies/broken.mov"));
    ASSERT_TRUE(PumpUntil([&] { return out.Peek().find("cannot be played") != std::string::npos; }));
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_FALSE(player.playToTexture());
    EXPECT_EQ(player.curFrameTexture(), 0u);
    const std::string text = out.Text();
    EXPECT_NE(text.find("[prepareAsset]Error: The operation could not be completed\nThe file does not exist.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[prepareAsset]Error: Item cannot be played\n"), std::string::npos);
}

TEST_F(VideoPlayerTest, VolumeMixesEveryAudioTrackAndUnloadForgetsTheMovie)
{
    // A player without a loaded movie has no tracks to mix, so setting the volume reports failure.
    EXPECT_FALSE(VideoPlayer().setAudioVolume(0.5f));
    Load("file:///movies/a.mov");
    ASSERT_TRUE(m_Player->setAudioVolume(0.25f));
    const AVAudioMix& mix = m_Player->playerItem()->audioMix();
    ASSERT_EQ(mix.inputParameters.size(), 2u);
    // The second track is checked, since a mix applied to the first track alone would pass a check
    // of index 0.
    EXPECT_FLOAT_EQ(mix.inputParameters[1].volume, 0.25f);
    m_Player->unloadPlayer();
    EXPECT_FALSE(m_Player->readyToPlay());
    EXPECT_EQ(m_Player->durationSeconds(), 0.0f);
    EXPECT_EQ(m_Player->player(), nullptr);
}

// --- Full-screen movies -----------------------------------------------------------------------

class MoviePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appInactive = false;
        SetPlayerPause(kPlayerRunning);
        // The movie code puts its cancel view on the key window, so the fixture's window must hold
        // that role before a context is made.
        m_Window.makeKeyAndVisible();
        SetMediaHostForTesting(nullptr, &m_Root);
    }
    void TearDown() override
    {
        // The host and the application point at members of this fixture. Both links are dropped
        // here, before the window and root controller are destroyed.
        SetMediaHostForTesting(nullptr, nullptr);
        MPMoviePlayerViewController::resetForTesting();
        UIApplication::sharedApplication().setKeyWindow(nullptr);
        NSRunLoop::mainRunLoop().resetForTesting();
        SetPlayerPause(kPlayerRunning);
    }

    // Declared first, so it is built before and destroyed after the window and the controller, and
    // the pause state stays usable throughout TearDown.
    PauseableEngine m_Engine;
    UIWindow m_Window{ CGRect{ {}, { 320, 480 } } };
    UIViewController m_Root;
};

TEST_F(MoviePlayerTest, PlayingFromTheStartCallWithTheAskedStyleAfterStyleOne)
{
    MoviePlayerContext context("file:///intro.mov", { 0.5f, 0, 0, 1 }, 2, 3, false);
    EXPECT_TRUE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), &context);
    // The constructor pauses the game and marks the movie as playing at once, while the movie
    // controller is created only on a later turn of the run loop. Code running in between must
    // expect a null controller.
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_EQ(context.movieController(), nullptr);

    ASSERT_TRUE(PumpUntil([&] { return context.movieController() != nullptr; }));
    MPMoviePlayerController* player = context.moviePlayer();
    ASSERT_NE(player, nullptr);
    // The history proves the order: style 1 is set first and the requested style 2 after it.
    // Checking only the final style would miss a lost first step.
    EXPECT_EQ(player->controlStyleHistory(), (std::vector<int>{ 1, 2 }));
    EXPECT_EQ(player->scalingMode(), 3);
    EXPECT_EQ(player->backgroundView()->backgroundColor(), UIColor::colorWithRed(0.5f, 0, 0, 1));
    EXPECT_EQ(m_Root.presentedViewController(), context.movieController());
    // The last constructor argument was false, so there is no cancel view and nothing was added to
    // the window.
    EXPECT_EQ(context.auxView(), nullptr);
    EXPECT_TRUE(m_Window.subviews().empty());
}

TEST_F(MoviePlayerTest, ATouchOnTheCancelViewStops)
{
    MoviePlayerContext context("file:///intro.mov", {}, 0, 1, true);
    ASSERT_TRUE(PumpUntil([&] { return context.auxView() != nullptr; }));
    ASSERT_EQ(m_Window.subviews().size(), 1u);
    // The cancel view takes the full 480-point height of the window, so a touch at any height
    // reaches it.
    EXPECT_EQ(context.auxView()->frame().size.height, 480);
    MPMoviePlayerController* player = context.moviePlayer();
    context.auxView()->touchesEnded(nullptr, nullptr);
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_TRUE(m_Window.subviews().empty());
    EXPECT_EQ(m_Root.dismissCount(), 1);
    EXPECT_EQ(m_Root.presentedViewController(), nullptr);
    (void)player;
}

TEST_F(MoviePlayerTest, ResigningStopsTheMovieAndStopWithoutOneDoesNothing)
{
    // With no current movie, stopping must neither fail nor dismiss a controller that something
    // else presented.
    StopCurrentMovie();
    EXPECT_EQ(m_Root.dismissCount(), 0);
    MoviePlayerContext context("file:///intro.mov", {}, 0, 1, true);
    ASSERT_TRUE(PumpUntil([&] { return context.auxView() != nullptr; }));
    StopCurrentMovie();
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
    EXPECT_EQ(context.auxView(), nullptr);
    EXPECT_TRUE(m_Window.subviews().empty());
    EXPECT_EQ(m_Root.dismissCount(), 1);
    // The context object is still alive but no longer current, so a second stop must not dismiss
    // again: the count stays at 1.
    StopCurrentMovie();
    EXPECT_EQ(m_Root.dismissCount(), 1);
}

TEST_F(MoviePlayerTest, TheEndOfPlaybackRestoresTheStatusBarHiddenWhenTheEntryIsMissing)
{
    // Playback can end in two ways, by finishing or by leaving full screen, and both must lead to
    // the same cleanup. Each pass makes its own context, which also shows that a new movie can
    // start after the last one ended.
    for (bool exitFullscreen : { false, true })
    {
        // Shown on purpose before the movie, so the hidden bar found at the end is the result of
        // the cleanup and not a leftover state.
        UIApplication::sharedApplication().setStatusBarHidden(false);
        MoviePlayerContext context("file:///intro.mov", {}, 0, 1, false);
        ASSERT_TRUE(PumpUntil([&] { return context.moviePlayer() != nullptr; }));
        MPMoviePlayerController* player = context.moviePlayer();
        if (exitFullscreen)
            player->exitFullscreenForTesting();
        else
            player->finishPlaybackForTesting();
        EXPECT_FALSE(MoviePlayerContext::isPlaying());
        EXPECT_EQ(context.movieController(), nullptr);
        EXPECT_TRUE(UIApplication::sharedApplication().isStatusBarHidden()) << exitFullscreen;
    }
}

TEST_F(MoviePlayerTest, TheGameResumesWhenTheMovieViewGoesAway)
{
    MoviePlayerContext context("file:///intro.mov", {}, 0, 1, false);
    ASSERT_TRUE(PumpUntil([&] { return context.moviePlayer() != nullptr; }));
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused) << "paused while the movie shows";
    EXPECT_EQ(m_Root.presentedViewController()->className(), "OrvelVideoViewController");
    context.moviePlayer()->finishPlaybackForTesting();
    EXPECT_EQ(m_Root.presentedViewController(), nullptr);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning) << "the dismissed movie view resumed the game";
}

TEST_F(MoviePlayerTest, AMovieThatCannotStartUndoesItsPause)
{
    MPMoviePlayerViewController::refuseURLForTesting("file:///broken.mov");
    // The refusal is not known yet when the constructor returns, so the movie counts as playing
    // and the game is paused. The later turn that fails to make the controller has to undo both.
    MoviePlayerContext context("file:///broken.mov", {}, 0, 1, true);
    EXPECT_TRUE(MoviePlayerContext::isPlaying());
    ASSERT_TRUE(PumpUntil([] { return !MoviePlayerContext::isPlaying(); }));
    EXPECT_EQ(MoviePlayerContext::currentPlayingContext(), nullptr);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    // Nothing was presented, and no cancel view was left on the window although one was asked for.
    // A leftover view would go on taking touches from the game.
    EXPECT_EQ(m_Root.presentCount(), 0);
    EXPECT_TRUE(m_Window.subviews().empty());
}

// --- Camera capture ---------------------------------------------------------------------------

TEST(CameraCapture, PresetChoiceByWidth)
{
    auto all = [](const char*) { return true; };
    // Refuses just the 1280x720 preset, standing for a device whose best size is 640x480.
    auto upTo640 = [](const char* preset) { return std::strcmp(preset, AVCaptureSessionPreset1280x720) != 0; };
    auto none = [](const char*) { return false; };
    struct Case { int width; int expected; std::function<bool(const char*)> canSet; };
    // The result is the index of the supported preset nearest in width, or -1 if none can be set.
    // For 1000, width 1280 is 280 away and 640 is 360 away, so index 3 wins. Once 1280x720 is
    // refused, the choice falls to index 2.
    const Case cases[] = { { 400, 1, all }, { 560, 1, all }, { 1000, 3, all }, { 1000, 2, upTo640 }, { 100, 0, all },
        { 1000, -1, none } };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseCapturePreset(c.width, c.canSet), c.expected) << c.width;
}

TEST(CameraCapture, SessionTakesTheNearestSupportedPreset)
{
    AVCaptureDevice::resetDevicesForTesting();
    MyAVController back;
    ASSERT_TRUE(back.initCapture(0, 1000, 0, 30, false));
    EXPECT_EQ(back.captureSession()->sessionPreset(), AVCaptureSessionPreset1280x720);
    EXPECT_FALSE(back.isFrontFacing());
    EXPECT_TRUE(back.captureOutput()->alwaysDiscardsLateVideoFrames());
    EXPECT_EQ(back.captureOutput()->minFrameDuration().timescale, 30);
    EXPECT_EQ(back.captureOutput()->pixelFormat(), 1111970369u);
    EXPECT_TRUE(back.captureOutput()->sampleBufferCallbackQueue()->isMain());

    MyAVController front;
    // The same width of 1000 gives 640x480 here, because the default front device does not offer
    // 1280x720. The last argument also moves frame delivery from the main queue to a separate
    // camera queue.
    ASSERT_TRUE(front.initCapture(1, 1000, 0, 15, true));
    EXPECT_EQ(front.captureSession()->sessionPreset(), AVCaptureSessionPreset640x480);
    EXPECT_TRUE(front.isFrontFacing());
    EXPECT_EQ(front.captureOutput()->sampleBufferCallbackQueue()->label(), "cameraQueue");
}

TEST(CameraCapture, ABadDeviceIndexOrAFailedOpenBuildsNoSession)
{
    iostest::SystemLogCapture log;
    // A single device that exists but cannot be opened. Index 1 then lies just past the end, -1
    // lies before the start, and index 0 is valid but fails on opening.
    AVCaptureDevice::setDevicesForTesting({ { AVCaptureDevicePositionBack, false, {} } });
    MyAVController controller;
    EXPECT_FALSE(controller.initCapture(1, 640, 480, 30, false));
    EXPECT_FALSE(controller.initCapture(-1, 640, 480, 30, false));
    EXPECT_FALSE(controller.initCapture(0, 640, 480, 30, false));
    EXPECT_EQ(controller.captureSession(), nullptr);
    // Starting without a session must simply do nothing, since the calls above left none behind.
    controller.start();
    // The device list is shared by all tests in the process, so the default one is put back.
    AVCaptureDevice::resetDevicesForTesting();
}

TEST(CameraCapture, TextureModeIsUnavailableWithoutTheCache)
{
    MyAVController controller;
    ASSERT_TRUE(controller.initCapture(0, 640, 480, 30, false));
    EXPECT_TRUE(controller.needInitTexture());
    // A null buffer leaves the controller uninitialised, so needInitTexture keeps answering true
    // until a real buffer is handed over.
    controller.initTexture(nullptr);
    EXPECT_TRUE(controller.needInitTexture());
    controller.updateTexture(7);
    std::vector<std::uint8_t> buffer(16);
    controller.initTexture(buffer.data(), buffer.size(), 4);
    EXPECT_FALSE(controller.needInitTexture());
}

TEST(CameraCapture, CopiesOnTheCameraQueueLastRowFirstAndRefusesFramesThatDoNotFit)
{
    MyAVController controller;
    ASSERT_TRUE(controller.initCapture(0, 400, 0, 30, true));
    const int width = 3, height = 4;
    const std::size_t stride = width * 4 + 4; // rows one pixel wider than the frame
    // A row takes 3 * 4 + 4 = 16 bytes and the buffer 64. The fill value appears in no expected
    // pixel byte, so a write into the padding would be noticed.
    std::vector<std::uint8_t> buffer(stride * height, 0xEE);
    controller.initTexture(buffer.data(), buffer.size(), stride);
    controller.start();
    controller.captureSession()->pushFrameForTesting(MakeSyntheticBGRAFrame(width, height, 9), CMTimeMake(0, 30));
    // The copy runs on the camera queue. Without waiting for it, the checks below could run before
    // the frame has arrived.
    controller.captureOutput()->sampleBufferCallbackQueue()->drain();
    {
        // The lock guards against the copy on the camera queue and must be released before the
        // next frame is pushed. If it were still held, the callback would wait for the lock while
        // drain waits for the callback.
        std::lock_guard<std::mutex> lock(controller.frameLock());
        EXPECT_TRUE(controller.isUpdated());
        EXPECT_EQ(controller.width(), width);
        EXPECT_EQ(controller.height(), height);
        controller.clearUpdated();
    }
    for (int k = 0; k < height; ++k)
    {
        // The picture is flipped vertically: destination row 0 holds source row 4 - 1 - 0 = 3, and
        // row 3 holds source row 0. Byte 1 of a BGRA pixel is green, byte 2 red, which carries the
        // frame number.
        EXPECT_EQ(buffer[k * stride + 1], height - 1 - k) << "destination row " << k; // G is the source row
        EXPECT_EQ(buffer[k * stride + 2], 9);
        EXPECT_EQ(buffer[k * stride + width * 4], 0xEE) << "padding untouched";
    }

    // A frame taller than the buffer is refused whole.
    std::vector<std::uint8_t> before = buffer;
    // Five rows of 16 bytes need 80 bytes, but the buffer has 64. The frame must be dropped before
    // any row is copied, so the buffer compares equal as a whole and only the refusal count
    // changes.
    controller.captureSession()->pushFrameForTesting(MakeSyntheticBGRAFrame(width, height + 1, 10), CMTimeMake(1, 30));
    controller.captureOutput()->sampleBufferCallbackQueue()->drain();
    std::lock_guard<std::mutex> lock(controller.frameLock());
    EXPECT_FALSE(controller.isUpdated());
    EXPECT_EQ(controller.refusedFrames(), 1);
    EXPECT_EQ(buffer, before);
}

TEST(CameraCapture, StopTakesTheSessionApartAndDropsLaterFrames)
{
    MyAVController controller;
    ASSERT_TRUE(controller.initCapture(0, 640, 0, 30, false));
    std::vector<std::uint8_t> buffer(640 * 4 * 480);
    controller.initTexture(buffer.data(), buffer.size(), 640 * 4);
    // The controller lets go of its session in stop, so this reference keeps the object alive for
    // the checks that follow.
    AVCaptureSessionRef session = controller.captureSession();
    controller.start();
    // Frames go to the main queue here, so this one stays pending until the main run loop runs.
    // That lets stop come between the capture and its callback.
    session->pushFrameForTesting(MakeSyntheticBGRAFrame(4, 4, 1), CMTimeMake(0, 30));
    controller.stop();
    EXPECT_FALSE(session->isRunning());
    EXPECT_TRUE(session->inputs().empty());
    EXPECT_TRUE(session->outputs().empty());
    EXPECT_EQ(controller.captureSession(), nullptr);
    // Gives the pending callback its turn. It must not mark the stopped controller as updated.
    NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0.01, false);
    EXPECT_FALSE(controller.isUpdated());
    NSRunLoop::mainRunLoop().resetForTesting();
}

// --- Ads --------------------------------------------------------------------------------------

class AdsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appInactive = false;
        SetPlayerPause(kPlayerRunning);
        SetMediaHostForTesting(&m_GLView, nullptr);
        m_Banner.setDelegate(&m_Delegate);
    }
    void TearDown() override
    {
        // The view, the host and the size identifiers are reset here because the last two are
        // process-wide and would otherwise carry over into the next test.
        m_Banner.removeFromSuperview();
        SetMediaHostForTesting(nullptr, nullptr);
        ADSetOrientationIdentifiersAvailableForTesting(true);
        ResetBannerSizeIdentifiersForTesting();
        SetPlayerPause(kPlayerRunning);
        appInactive = false;
    }
    PauseableEngine m_Engine;
    UIView m_GLView{ CGRect{ {}, { 320, 480 } } };
    ADBannerView m_Banner;
    iPhoneADBannerViewDelegate m_Delegate;
};

TEST_F(AdsTest, ALoadedBannerIsAddedOnceAndClearsTheError)
{
    // Starts with an error so that the later load has something to clear. Empty description and
    // reason strings must come through as empty strings, not as a missing error.
    m_Banner.failForTesting(NSError{ "ADErrorDomain", 3, "", "" });
    ASSERT_NE(m_Delegate.error(), nullptr);
    EXPECT_EQ(m_Delegate.error()->code, 3);
    EXPECT_EQ(m_Delegate.error()->description, "");
    EXPECT_EQ(m_Delegate.error()->reason, "");
    m_Banner.loadAdForTesting();
    // A banner reports a load for every new ad, so the second one must not add the view again.
    m_Banner.loadAdForTesting();
    EXPECT_EQ(m_Delegate.error(), nullptr);
    EXPECT_EQ(m_GLView.subviews(), (std::vector<UIView*>{ &m_Banner }));
}

TEST_F(AdsTest, ActionsPauseUnlessLeavingAndFinishingResumesWhileActive)
{
    // The argument tells whether the user leaves the application. If so, the player is not paused
    // by the action itself; an action shown inside the application pauses it.
    EXPECT_TRUE(m_Banner.beginActionForTesting(true));
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_TRUE(m_Banner.beginActionForTesting(false));
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    // If an action ends while the application is inactive, the game must stay paused. The same
    // event resumes it once the application is active.
    appInactive = true;
    m_Banner.finishActionForTesting();
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    appInactive = false;
    m_Banner.finishActionForTesting();
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);

    iPhoneADInterstitialAdDelegate interstitialDelegate;
    ADInterstitialAd ad;
    ad.setDelegate(&interstitialDelegate);
    ad.failForTesting(NSError{ "ADErrorDomain", 5, "No ad", "Inventory" });
    ASSERT_NE(interstitialDelegate.error(), nullptr);
    EXPECT_EQ(interstitialDelegate.error()->reason, "Inventory");
    ad.loadForTesting();
    EXPECT_EQ(interstitialDelegate.error(), nullptr);
    SetPlayerPause(kPlayerPaused);
    EXPECT_TRUE(ad.beginActionForTesting(false));
    // Unloading the interstitial resumes the game too, so a player paused for the ad does not stay
    // paused when the ad disappears without a finished action.
    ad.unloadForTesting();
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
}

TEST_F(AdsTest, SizeKindsAndBottomPlacement)
{
    iPhoneADBannerView record;
    // A record without a banner view answers kind 0 instead of following a null pointer.
    EXPECT_EQ(GetBannerSizeKind(record), 0);
    record.bannerView = &m_Banner;
    SetBannerSizeKind(record, 1);
    EXPECT_EQ(GetBannerSizeKind(record), 1);
    EXPECT_EQ(BannerSizeForKind(2).height, 32);

    // The default device: a 320 x 480 point portrait screen of scale 2 (640 x 960 pixels).
    ASSERT_EQ(UIScreen::mainScreen()->bounds().size.height, 480);
    record.layout = kADLayoutBottom;
    ADBannerViewObserver observer(&record);
    // The two calls belong together: the first hides the banner for the rotation, the second
    // places it for the new bounds and shows it again.
    observer.orientationWillChange();
    EXPECT_TRUE(m_Banner.isHidden());
    observer.orientationDidChange();
    EXPECT_FALSE(m_Banner.isHidden());
    // The bottom edge of the screen is at 480 and the portrait banner is 50 points high, so its
    // top lies at 480 - 50 = 430.
    EXPECT_EQ(m_Banner.frame().origin.y, 430);

    record.layout = 1;
    UIApplication::sharedApplication().setStatusBarHidden(false);
    observer.orientationWillChange();
    observer.orientationDidChange();
    // With the status bar visible, this layout starts below its 20 points instead of at 0.
    EXPECT_EQ(m_Banner.frame().origin.y, 20);
    UIApplication::sharedApplication().setStatusBarHidden(true);
}

TEST_F(AdsTest, AHiddenBannerStaysHiddenThroughARotation)
{
    iPhoneADBannerView record;
    record.bannerView = &m_Banner;
    // Hidden before the observer is made. The end of a rotation may show only a banner that was
    // visible before, or it would undo the game's own choice to hide it.
    m_Banner.setHidden(true);
    ADBannerViewObserver observer(&record);
    EXPECT_FALSE(observer.visible());
    observer.orientationWillChange();
    observer.orientationDidChange();
    EXPECT_TRUE(m_Banner.isHidden());
}

TEST_F(AdsTest, WithoutOrientationIdentifiersKindsUseTheFixedSizes)
{
    ADSetOrientationIdentifiersAvailableForTesting(false);
    // The identifiers are looked up once and kept, so each change of their availability needs this
    // reset before the next use.
    ResetBannerSizeIdentifiersForTesting();
    iPhoneADBannerView record;
    record.bannerView = &m_Banner;
    SetBannerSizeKind(record, 1);
    EXPECT_STREQ(m_Banner.currentContentSizeIdentifier(), ADBannerContentSizeIdentifier320x50);
    EXPECT_EQ(GetBannerSizeKind(record), 1);
    SetBannerSizeKind(record, 2);
    EXPECT_STREQ(m_Banner.currentContentSizeIdentifier(), ADBannerContentSizeIdentifier480x32);
    EXPECT_EQ(GetBannerSizeKind(record), 2);
    EXPECT_EQ(BannerSizeForKind(2).width, 480);
    // A kind outside the known ones sets a null identifier, which then reads back as kind 0 and
    // not as 7.
    SetBannerSizeKind(record, 7);
    EXPECT_EQ(m_Banner.currentContentSizeIdentifier(), nullptr);
    EXPECT_EQ(GetBannerSizeKind(record), 0);

    ADSetOrientationIdentifiersAvailableForTesting(true);
    ResetBannerSizeIdentifiersForTesting();
    // The same kind now maps to the portrait identifier, so the fixed size from before the reset
    // is no longer in use.
    SetBannerSizeKind(record, 1);
    EXPECT_STREQ(m_Banner.currentContentSizeIdentifier(), ADBannerContentSizeIdentifierPortrait());
}

// --- Web view ---------------------------------------------------------------------------------

class WebViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appInactive = false;
        m_Window.makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The application must not keep pointing at the fixture's window, which is destroyed after
        // this method.
        UIApplication::sharedApplication().setKeyWindow(nullptr);
        UIApplication::sharedApplication().setStatusBarHidden(true);
        SetPlayerPause(kPlayerRunning);
    }
    PauseableEngine m_Engine;
    UIWindow m_Window{ CGRect{ {}, { 768, 1024 } } };
};

TEST_F(WebViewTest, FixedLayoutShownOnTheKeyWindow)
{
    WebViewController controller;
    // The web view starts at 16 and is 432 high, so it ends at 448, exactly where the close button
    // begins. These numbers stay fixed although the window is 768 x 1024.
    EXPECT_EQ(controller.webView()->frame().origin.y, 16);
    EXPECT_EQ(controller.webView()->frame().size.height, 432);
    EXPECT_EQ(controller.closeButton()->frame().origin.y, 448);
    EXPECT_EQ(controller.closeButton()->frame().size.width, 320);
    EXPECT_EQ(controller.closeButton()->title(), "Close");
    EXPECT_TRUE(controller.webView()->scalesPageToFit());
    // Building the controller shows nothing. The web view and the button join the key window only
    // on the first load, and a second load must reuse them, so the count stays at 2.
    EXPECT_TRUE(m_Window.subviews().empty());

    controller.load("https://example.com/help");
    EXPECT_EQ(m_Window.subviews().size(), 2u);
    EXPECT_FALSE(UIApplication::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(controller.webView()->requestedURL(), "https://example.com/help");
    controller.load("http://example.com/again");
    EXPECT_EQ(m_Window.subviews().size(), 2u);
}

TEST_F(WebViewTest, AFailedLoadShowsTheEscapedErrorPage)
{
    WebViewController controller;
    controller.load("https://example.com/");
    controller.webView()->failLoadForTesting(NSError{ "NSURLErrorDomain", -1009, "Offline <b>now</b> & 'then'", "" });
    // The message goes into HTML, so its special characters must be escaped, each exactly once:
    // "<b>" becomes "&lt;b&gt;" and not "&amp;lt;b&amp;gt;".
    EXPECT_EQ(controller.webView()->loadedHTML(),
        "<html><center><font size=+5 color='red'>An error occurred:<br>Offline &lt;b&gt;now&lt;/b&gt; &amp; "
        "&#39;then&#39;</font></center></html>");
}

TEST_F(WebViewTest, OtherSchemesAreNotLoaded)
{
    WebViewController controller;
    for (const char* url : { "file:///etc/passwd", "javascript:alert(1)", "tel:123" })
    {
        controller.load(url);
        // One controller serves all three URLs, so a count of 0 after each shows that none of
        // them, up to that point, reached the web view as a request.
        EXPECT_EQ(controller.webView()->requestCount(), 0) << url;
        EXPECT_NE(controller.webView()->loadedHTML().find("An error occurred:"), std::string::npos) << url;
    }
}

TEST_F(WebViewTest, ClosingHidesTheStatusBarAndResumes)
{
    WebViewController controller;
    // Paused by hand so that the running state at the end can only come from closing the page.
    SetPlayerPause(kPlayerPaused);
    controller.load("https://example.com/");
    controller.closeButton()->sendTouchUpInside();
    EXPECT_TRUE(m_Window.subviews().empty());
    EXPECT_TRUE(UIApplication::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
}
} // namespace
