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
