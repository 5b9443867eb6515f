#include "External/iOS/UITouch.h"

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
    m_PreviousLocation = m_Location;
    m_Location = location;
}

void UITouch::placeAt(const CGPoint& location)
{
    m_PreviousLocation = location;
    m_Location = location;
}
