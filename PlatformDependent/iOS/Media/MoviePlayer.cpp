/*
 * Plays a full-screen movie over the paused game, with one context at a time recorded as current
 * in file-wide state. Constructing a context pauses the player and defers the real start to the
 * main run loop, where the controller is made, observed and presented. The end of playback or
 * leaving full screen leads through moviePlayBackDidFinish() to finish(), which takes everything
 * down. A context destroyed early goes through finish() or abandonStart(), depending on whether a
 * controller exists yet.
 */
#include "PlatformDependent/iOS/MoviePlayer.h"

#include "Classes/EngineInterface.h"
#include "Classes/OrvelAppController/OrvelVideoViewController.h"
#include "External/iOS/MediaPlayer.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/NSNotificationCenter.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIApplication.h"
#include "PlatformDependent/iOS/Media/MediaShell.h"
#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/Misc/Player.h"

namespace
{
bool gMoviePlaying = false;
MoviePlayerContext* gCurrentContext = nullptr;
} // namespace

bool MoviePlayerContext::isPlaying() { return gMoviePlaying; }
MoviePlayerContext* MoviePlayerContext::currentPlayingContext() { return gCurrentContext; }

MoviePlayerContext::MoviePlayerContext(const std::string& url, const MovieColor& backgroundColor, int movieControlMode,
    int scalingMode, bool cancelOnTouch)
    : m_MovieControlMode(movieControlMode), m_BackgroundColor(backgroundColor), m_ScalingMode(scalingMode),
      m_CancelOnTouch(cancelOnTouch)
{
    // The flag, the current context and the pause are set at once, before anything is shown, so
    // callers see a movie as playing during the wait for the deferred start.
    gMoviePlaying = true;
    gCurrentContext = this;
    SetPlayerPause(kPlayerPaused);
    // The deferred call may run after this context is gone. It holds a weak reference to the flag,
    // and does nothing if the flag has expired or the destructor has set it to false.
    std::weak_ptr<bool> alive = m_Alive;
    NSRunLoop::mainRunLoop().performAfterDelay(0, [this, alive, url] {
        std::shared_ptr<bool> live = alive.lock();
        if (live && *live)
            actuallyStartTheMovie(url);
    });
}

// After a completed finish() the controller is null and this context is no longer current, so
// neither branch runs. The check against gCurrentContext also keeps a context that never started
// from undoing the pause of a newer one.
MoviePlayerContext::~MoviePlayerContext()
{
    *m_Alive = false;
    if (m_MovieController)
        finish();
    else if (gCurrentContext == this)
    {
        // Released before its deferred start: nothing was shown, the pause is undone.
        abandonStart();
    }
}

void MoviePlayerContext::abandonStart()
{
    if (gCurrentContext == this)
        gCurrentContext = nullptr;
    gMoviePlaying = false;
    PlayerPauseForShell(false);
}

void MoviePlayerContext::actuallyStartTheMovie(const std::string& url)
{
    UIViewController* root = MediaHostRootViewController();
    // The movie player belongs to the controller, so m_MoviePlayer is usable just as long as
    // m_MovieController is held; the two are cleared together.
    m_MovieController = OrvelVideoViewController::initWithContentURL(url);
    m_MoviePlayer = m_MovieController ? m_MovieController->moviePlayer() : nullptr;
    if (!m_MovieController || !m_MoviePlayer || !root)
    {
        // Nothing can be shown: take the context down now rather than leave the game paused
        // behind a movie that never plays.
        m_MovieController = nullptr;
        m_MoviePlayer = nullptr;
        abandonStart();
        return;
    }
    m_MoviePlayer->backgroundView()->setBackgroundColor(
        UIColor::colorWithRed(m_BackgroundColor.r, m_BackgroundColor.g, m_BackgroundColor.b, m_BackgroundColor.a));
    m_MoviePlayer->setControlStyle(1);
    m_MoviePlayer->setControlStyle(m_MovieControlMode);
    m_MoviePlayer->setScalingMode(m_ScalingMode);

    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    // Both notifications end the movie the same way, and both are limited to this movie player, so
    // another player's events do not end this movie.
    for (const char* name : { MPMoviePlayerPlaybackDidFinishNotification, MPMoviePlayerDidExitFullscreenNotification })
        center.addObserver(this, name, [this](const NSNotification&) { moviePlayBackDidFinish(); }, m_MoviePlayer);

    root->presentViewController(m_MovieController.get());
    m_MoviePlayer->play();

    if (m_CancelOnTouch)
    {
        UIWindow* window = UIApplication::sharedApplication().keyWindow();
        // A transparent view over the whole window catches the touch while the movie stays visible
        // beneath. It is added after the controller is presented. Without a key window it gets an
        // empty frame and is not added.
        m_AuxView = std::make_unique<CancelMovieView>(window ? window->frame() : CGRect{});
        m_AuxView->setBackgroundColor(UIColor::clearColor());
        m_AuxView->moviePlayerContext = this;
        m_AuxView->movieStartTime = static_cast<float>(GetTimeSinceStartup());
        if (window)
            window->addSubview(m_AuxView.get());
    }
}

void MoviePlayerContext::moviePlayBackDidFinish()
{
    finish();
    // A missing entry means hidden, as at launch.
    bool hidden = true;
    NSBundle::mainBundle().infoBool("UIStatusBarHidden", hidden);
    UIApplication::sharedApplication().setStatusBarHidden(hidden);
}

// Each part is checked before it is taken down, so a second call finds nothing left to release.
// The player is stopped and its observers removed while the controller still holds it.
void MoviePlayerContext::finish()
{
    if (gCurrentContext == this)
        gCurrentContext = nullptr;
    if (m_AuxView)
    {
        m_AuxView->removeFromSuperview();
        m_AuxView = nullptr;
    }
    if (m_MoviePlayer)
    {
        m_MoviePlayer->pause();
        m_MoviePlayer->stop();
        NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
        center.removeObserver(this, MPMoviePlayerPlaybackDidFinishNotification);
        center.removeObserver(this, MPMoviePlayerDidExitFullscreenNotification);
    }
    if (m_MovieController)
    {
        if (UIViewController* root = MediaHostRootViewController())
            root->dismissViewController();
        // The controller's player goes with it.
        m_MovieController = nullptr;
        m_MoviePlayer = nullptr;
    }
    gMoviePlaying = false;
}

void CancelMovieView::touchesEnded(void*, void*)
{
    removeFromSuperview();
    // Nothing of this view is used after this call, because finish() destroys it through
    // m_AuxView.
    if (moviePlayerContext)
        moviePlayerContext->stop();
}

void StopCurrentMovie()
{
    if (MoviePlayerContext* context = MoviePlayerContext::currentPlayingContext())
        context->stop();
}
