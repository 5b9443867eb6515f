#pragma once
// Touches and touch events: the records the system hands to a view's touch methods. A touch is one
// finger from the moment it lands to the moment it lifts; the same object is handed over with every
// event of that finger, so its address is its identity. A touch event carries the set of touches
// that changed and, through the event, the set of every touch of the event. Main thread only.
//
// Locations are in points of the touch's view, origin at the top left; a touch whose view is gone
// reports (0, 0). The records are plain state: whoever plays the finger (the host's input script,
// a test) sets the phase, locations, tap count and timestamp before each event.

#include "External/iOS/CGGeometry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class UIView;

enum UITouchPhase
{
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4
};

class UITouch
{
public:
    UITouch() = default;
    UITouch(const UITouch&) = delete;
    UITouch& operator=(const UITouch&) = delete;

    UITouchPhase phase() const { return m_Phase; }
    // The location in the touch's own view; asked for another view, the location in that view only
    // when it is the touch's view (the shell never asks for another one), else (0, 0).
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;
    int tapCount() const { return m_TapCount; }
    double timestamp() const { return m_Timestamp; }
    UIView* view() const { return m_View; }

    // The next event of the finger: the previous location becomes the current one first.
    void setPhase(UITouchPhase phase) { m_Phase = phase; }
    void moveTo(const CGPoint& location);
    // The first event of the finger: current and previous location are the same.
    void placeAt(const CGPoint& location);
    void setTapCount(int count) { m_TapCount = count; }
    void setTimestamp(double seconds) { m_Timestamp = seconds; }
    void setView(UIView* view) { m_View = view; }

private:
    UITouchPhase m_Phase = UITouchPhaseBegan;
    CGPoint m_Location;
    CGPoint m_PreviousLocation;
    int m_TapCount = 1;
    double m_Timestamp = 0;
    UIView* m_View = nullptr;
};

// A set of touches in the order they were added.
typedef std::vector<UITouch*> UITouchSet;

class UIEvent
{
public:
    UIEvent() = default;
    // Every touch of the event, the changed ones and the others still on the screen.
    const UITouchSet& allTouches() const { return m_AllTouches; }
    void setAllTouches(const UITouchSet& touches) { m_AllTouches = touches; }
    double timestamp() const { return m_Timestamp; }
    void setTimestamp(double seconds) { m_Timestamp = seconds; }

private:
    UITouchSet m_AllTouches;
    double m_Timestamp = 0;
};

// Plays fingers into a view as the system does, for whoever moves them (the input script, the
// desktop window's mouse and touch screen): one touch object per finger from landing to lifting,
// the set of fingers down for each event's full set, and the event handed to the view's touch
// method of its phase (began; moved and stationary; ended; cancelled). Fingers are named by the
// player's own keys. Main thread only.
class UITouchPlayer
{
public:
    // The view method of a phase: 0 began, 1 moved (and stationary), 2 ended, 3 cancelled.
    static int methodOf(UITouchPhase phase) { return phase == UITouchPhaseBegan ? 0 : phase <= UITouchPhaseStationary ? 1 : phase - 1; }

    // Readies the finger's touch for its next event in `view`: a new touch at `location` for
    // began (a touch the finger had is kept alive, and stays in the full set until it is lost), the new location for moved
    // and ended, the same location for stationary and cancelled. Null for a finger that is not
    // down when the phase needs one.
    UITouch* play(const std::string& finger, UITouchPhase phase, CGPoint location, int taps, double time, UIView* view);
    // One touch event of `method` with the changed touches, sent to `view` (none when null);
    // ended and cancelled touches leave the set of fingers down.
    void send(UIView* view, int method, const UITouchSet& changed, double time);
    // The system forgets the finger: no event, and it is missing from the next event's full set.
    void lose(const std::string& finger);
    bool isDown(const std::string& finger) const;
    int downCount() const { return static_cast<int>(m_Down.size()); }

private:
    std::map<std::string, std::unique_ptr<UITouch>> m_Fingers;
    std::vector<std::unique_ptr<UITouch>> m_Retired;
    UITouchSet m_Down;
};
