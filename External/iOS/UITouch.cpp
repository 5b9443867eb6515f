/*
 * Keeps one touch object per finger and delivers events about them to a view. A caller readies
 * each changed finger with play, then passes the collected touches to send, which adds the set of
 * fingers down and calls the view's method. The finger map and the retired list own the touches,
 * while m_Down only points at them, so a touch object lives as long as the player.
 */
#include "External/iOS/UITouch.h"

#include "External/iOS/UIView.h"

#include <algorithm>

CGPoint UITouch::locationInView(const UIView* view) const
{
    return view != nullptr && view == m_View ? m_Location : CGPoint();
}

CGPoint UITouch::previousLocationInView(const UIView* view) const
{
    return view != nullptr && view == m_View ? m_PreviousLocation : CGPoint();
}

void UITouch::moveTo(const CGPoint& location)
{
    // The order matters: a touch at (10, 10) moved to (15, 10) must report (10, 10) as its
    // previous location.
    m_PreviousLocation = m_Location;
    m_Location = location;
}

void UITouch::placeAt(const CGPoint& location)
{
    m_PreviousLocation = location;
    m_Location = location;
}

UITouch* UITouchPlayer::play(const std::string& finger, UITouchPhase phase, CGPoint location, int taps, double time, UIView* view)
{
    std::unique_ptr<UITouch>& touch = m_Fingers[finger];
    if (phase == UITouchPhaseBegan)
    {
        // m_Down may still hold the old touch's address if the finger never ended, so the object
        // is set aside instead of destroyed.
        if (touch)
            m_Retired.push_back(std::move(touch));
        touch = std::make_unique<UITouch>();
        touch->placeAt(location);
        touch->setTapCount(taps);
        m_Down.push_back(touch.get());
    }
    else if (!touch)
    {
        // The lookup above created an empty entry for the unknown finger; it is taken out again.
        m_Fingers.erase(finger);
        return nullptr;
    }
    else if (phase == UITouchPhaseMoved || phase == UITouchPhaseEnded)
        touch->moveTo(location);
    else
        touch->moveTo(touch->locationInView(touch->view()));
    // The view changes after the location step, because the stationary and cancelled case reads
    // the location through the touch's previous view. If that view was null, the location becomes
    // (0, 0).
    touch->setView(view);
    touch->setPhase(phase);
    touch->setTimestamp(time);
    return touch.get();
}

void UITouchPlayer::send(UIView* view, int method, const UITouchSet& changed, double time)
{
    UIEvent event;
    event.setAllTouches(m_Down);
    event.setTimestamp(time);
    if (view != nullptr)
    {
        void* touches = const_cast<UITouchSet*>(&changed);
        switch (method)
        {
            case 0: view->touchesBegan(touches, &event); break;
            case 1: view->touchesMoved(touches, &event); break;
            case 2: view->touchesEnded(touches, &event); break;
            default: view->touchesCancelled(touches, &event); break;
        }
    }
    // Lifted touches leave after the event was filled, so its full set still includes them.
    if (method >= 2)
        for (UITouch* touch : changed)
            m_Down.erase(std::remove(m_Down.begin(), m_Down.end(), touch), m_Down.end());
}

void UITouchPlayer::lose(const std::string& finger)
{
    if (auto found = m_Fingers.find(finger); found != m_Fingers.end())
        m_Down.erase(std::remove(m_Down.begin(), m_Down.end(), found->second.get()), m_Down.end());
}

bool UITouchPlayer::isDown(const std::string& finger) const
{
    auto found = m_Fingers.find(finger);
    // A lifted finger keeps its map entry, so membership in m_Down decides.
    return found != m_Fingers.end() && std::find(m_Down.begin(), m_Down.end(), found->second.get()) != m_Down.end();
}
