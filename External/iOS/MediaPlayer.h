#pragma once
// The full-screen movie player: a view controller made for a movie's URL, owning the player that
// plays it. The player records its control style, scaling mode and playback calls; its two
// notifications (playback finished, full screen left) are posted by tests. Main thread only.

#include "External/iOS/UIView.h"

#include <memory>
#include <string>
#include <vector>

extern const char* const MPMoviePlayerPlaybackDidFinishNotification;
extern const char* const MPMoviePlayerDidExitFullscreenNotification;

enum MPMoviePlaybackState
{
    MPMoviePlaybackStateStopped = 0,
    MPMoviePlaybackStatePlaying = 1,
    MPMoviePlaybackStatePaused = 2
};

class MPMoviePlayerController
{
public:
    MPMoviePlayerController();
    UIView* backgroundView() { return &m_BackgroundView; }
    void setControlStyle(int style) { m_ControlStyles.push_back(style); }
    int controlStyle() const { return m_ControlStyles.empty() ? 1 : m_ControlStyles.back(); }
    // Every style set so far, in order.
    const std::vector<int>& controlStyleHistory() const { return m_ControlStyles; }
    void setScalingMode(int mode) { m_ScalingMode = mode; }
    int scalingMode() const { return m_ScalingMode; }

    void play() { m_State = MPMoviePlaybackStatePlaying; }
    void pause() { m_State = MPMoviePlaybackStatePaused; ++m_PauseCount; }
    void stop() { m_State = MPMoviePlaybackStateStopped; ++m_StopCount; }
    MPMoviePlaybackState playbackState() const { return m_State; }
    int pauseCount() const { return m_PauseCount; }
    int stopCount() const { return m_StopCount; }

    // Posts MPMoviePlayerPlaybackDidFinishNotification / ...DidExitFullscreenNotification.
    void finishPlaybackForTesting();
    void exitFullscreenForTesting();

private:
    UIView m_BackgroundView;
    std::vector<int> m_ControlStyles;
    int m_ScalingMode = 1;
    MPMoviePlaybackState m_State = MPMoviePlaybackStateStopped;
    int m_PauseCount = 0;
    int m_StopCount = 0;
};

class MPMoviePlayerViewController : public UIViewController
{
public:
    // Null for an empty URL; a URL listed by refuseURLForTesting gives a controller without a player.
    static std::unique_ptr<MPMoviePlayerViewController> initWithContentURL(const std::string& url,
        std::string className = "MPMoviePlayerViewController");
    static void refuseURLForTesting(const std::string& url);
    static void resetForTesting();

    const std::string& contentURL() const { return m_URL; }
    MPMoviePlayerController* moviePlayer() const { return m_Player.get(); }

    explicit MPMoviePlayerViewController(std::string className) : UIViewController(std::move(className)) {}

protected:
    // What initWithContentURL does after allocating: keeps the URL and makes the player (none
    // for a URL listed by refuseURLForTesting). For subclasses that allocate themselves.
    void loadContentURL(const std::string& url);

private:
    std::string m_URL;
    std::unique_ptr<MPMoviePlayerController> m_Player;
};
