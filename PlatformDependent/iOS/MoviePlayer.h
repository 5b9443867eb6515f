#pragma once
// Full-screen movie playback: one movie at a time over the game, in the platform's movie player
// view controller presented from the root view controller, with a background colour, a control
// style and a scaling mode, and optionally a clear view over the window whose touch cancels it.
// The game is paused (SetPlayerPause(2)) from the start; it resumes when the movie's controller
// goes away, or at once when the movie could not be started. Nothing in the engine starts a movie;
// the shell stops the playing one when the application resigns. Main thread only.

#include "External/iOS/UIView.h"

#include <memory>
#include <string>

class MPMoviePlayerController;
class MPMoviePlayerViewController;
class MoviePlayerContext;

struct MovieColor
{
    float r = 0, g = 0, b = 0, a = 1;
};

// Laid over the window while a movie plays with cancel-on-touch: the end of any touch stops it.
class CancelMovieView : public UIView
{
public:
    explicit CancelMovieView(const CGRect& frame) : UIView(frame) {}
    void touchesEnded(void* touches, void* event) override;

    MoviePlayerContext* moviePlayerContext = nullptr;
    float movieStartTime = 0;
};

class MoviePlayerContext
{
public:
    static bool isPlaying();
    static MoviePlayerContext* currentPlayingContext();

    // Starts the movie at the next turn of the main run loop; the game pauses now.
    MoviePlayerContext(const std::string& url, const MovieColor& backgroundColor, int movieControlMode, int scalingMode,
        bool cancelOnTouch);
    ~MoviePlayerContext();
    MoviePlayerContext(const MoviePlayerContext&) = delete;
    MoviePlayerContext& operator=(const MoviePlayerContext&) = delete;

    void stop() { finish(); }
    void finish();

    MPMoviePlayerController* moviePlayer() const { return m_MoviePlayer; }
    MPMoviePlayerViewController* movieController() const { return m_MovieController.get(); }
    CancelMovieView* auxView() const { return m_AuxView.get(); }

private:
    void actuallyStartTheMovie(const std::string& url);
    void moviePlayBackDidFinish();
    void abandonStart();

    MPMoviePlayerController* m_MoviePlayer = nullptr;
    std::unique_ptr<MPMoviePlayerViewController> m_MovieController;
    std::unique_ptr<CancelMovieView> m_AuxView;
    int m_MovieControlMode = 0;
    MovieColor m_BackgroundColor;
    int m_ScalingMode = 0;
    bool m_CancelOnTouch = false;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// Stops the full-screen movie that is playing, if any.
void StopCurrentMovie();
