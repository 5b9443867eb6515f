/*
 * Builds movie view controllers for URLs and posts the player's two notifications on demand. A set
 * of refused URLs, shared by all controllers, is consulted only when a URL is loaded, so later
 * changes to it do not affect existing players.
 */
#include "External/iOS/MediaPlayer.h"

#include "External/iOS/NSNotificationCenter.h"

#include <set>

const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

namespace
{
std::set<std::string>& RefusedURLs()
{
    static std::set<std::string> urls;
    return urls;
}
} // namespace

MPMoviePlayerController::MPMoviePlayerController() : m_BackgroundView(CGRect{}) {}

void MPMoviePlayerController::finishPlaybackForTesting()
{
    // The state changes before the post, so an observer already reads it as stopped; the stop
    // count stays as it was.
    m_State = MPMoviePlaybackStateStopped;
    NSNotificationCenter::defaultCenter().postNotificationName(MPMoviePlayerPlaybackDidFinishNotification, this);
}

void MPMoviePlayerController::exitFullscreenForTesting()
{
    NSNotificationCenter::defaultCenter().postNotificationName(MPMoviePlayerDidExitFullscreenNotification, this);
}

std::unique_ptr<MPMoviePlayerViewController> MPMoviePlayerViewController::initWithContentURL(const std::string& url,
    std::string className)
{
    if (url.empty())
        return nullptr;
    auto controller = std::make_unique<MPMoviePlayerViewController>(std::move(className));
    controller->loadContentURL(url);
    return controller;
}

void MPMoviePlayerViewController::loadContentURL(const std::string& url)
{
    m_URL = url;
    // Loading again destroys the previous player, so pointers from moviePlayer() end here; for a
    // refused URL that call gives null.
    m_Player = RefusedURLs().count(url) ? nullptr : std::make_unique<MPMoviePlayerController>();
}

void MPMoviePlayerViewController::refuseURLForTesting(const std::string& url) { RefusedURLs().insert(url); }
void MPMoviePlayerViewController::resetForTesting() { RefusedURLs().clear(); }
