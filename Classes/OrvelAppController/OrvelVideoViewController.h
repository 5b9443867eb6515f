#pragma once
// The movie view controller the full-screen movie player presents: the platform's movie player
// controller whose view going away resumes the game (the movie context pauses it and does not
// resume it itself).

#include <memory>
#include <string>

#include "External/iOS/MediaPlayer.h"

class OrvelVideoViewController : public MPMoviePlayerViewController
{
public:
    // Null for an empty URL; otherwise a controller with its player (or without one, when the
    // platform refuses the URL).
    static std::unique_ptr<OrvelVideoViewController> initWithContentURL(const std::string& url);

    OrvelVideoViewController() : MPMoviePlayerViewController("OrvelVideoViewController") {}

    // The movie's view went away: the player resumes.
    void viewDidDisappear(bool animated) override;
};
