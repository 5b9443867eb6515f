#include "External/iOS/CADisplayLink.h"

#include "External/iOS/NSRunLoop.h"

#include <cmath>

namespace
{
void (*gRefreshHook)() = nullptr;
}

void CADisplayLink::setRefreshHook(void (*hook)()) { gRefreshHook = hook; }

CADisplayLink::CADisplayLink(std::function<void()> action) : m_Action(std::move(action)) {}

CADisplayLink::~CADisplayLink() { invalidate(); }

void CADisplayLink::addToRunLoop(NSRunLoop& loop, const std::string& mode)
{
    if (m_Loop)
        return;
    m_Loop = &loop;
    m_Origin = loop.now();
    m_NextRefresh = m_FrameInterval;
    m_Timer = loop.scheduleTimer(kRefreshPeriod, true, [this](NSTimer&) { OnRefresh(); }, { mode });
}

void CADisplayLink::setFrameInterval(int interval)
{
    const int previous = m_FrameInterval;
    m_FrameInterval = interval < 1 ? 1 : interval;
    m_NextRefresh += m_FrameInterval - previous;
}

void CADisplayLink::invalidate()
{
    if (m_Timer)
        m_Timer->invalidate();
    m_Timer.reset();
}

void CADisplayLink::OnRefresh()
{
    // Rounded, so that a virtual clock landing exactly on a refresh counts it despite rounding.
    const long long refresh = static_cast<long long>(std::floor((m_Loop->now() - m_Origin) / kRefreshPeriod + 1e-6));
    if (refresh < m_NextRefresh)
        return;
    m_NextRefresh = refresh + m_FrameInterval;
    if (gRefreshHook)
        gRefreshHook();
    if (m_Paused)
        return;
    m_Timestamp = m_Origin + static_cast<double>(refresh) * kRefreshPeriod;
    ++m_CallCount;
    m_Action();
}
