#pragma once
// The camera registry's render-queue callbacks, walked once per queue range in queue order by the
// render loops: callbacks below the range ran in an earlier range, the rest run as the loop's
// draws reach their queue, and a suppressed render runs none.

#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderLoopTypes.h"

class QueueCallbackCursor
{
public:
    explicit QueueCallbackCursor(CameraRenderLoop& context)
        : m_Context(context), m_Next(0), m_Count(GetRenderQueueCallbackCount())
    {
    }

    // Steps over the callbacks below `queue` without running them.
    void SkipBelow(int queue)
    {
        while (m_Next < m_Count && GetRenderQueueCallbackQueue(m_Next) < queue)
            ++m_Next;
    }
    // Runs the callbacks whose queue is at most `queue` (below it when `exclusive`).
    void RunUpTo(int queue, bool exclusive)
    {
        while (m_Next < m_Count)
        {
            const int q = GetRenderQueueCallbackQueue(m_Next);
            if (exclusive ? q >= queue : q > queue)
                break;
            if (!m_Context.callbacksSuppressed)
                RunRenderQueueCallback(m_Next, m_Context.replacementInUse);
            ++m_Next;
        }
    }

private:
    CameraRenderLoop& m_Context;
    int m_Next;
    int m_Count;
};
