using System;
using System.Collections.Generic;
using OrvelEngine;

// Actions any thread hands to the main thread, run in order once per frame (Update).
//
// The queue stays switched on while empty: an empty frame costs one locked count. (A queue that
// switched itself off when empty would never run what another thread enqueued later, since
// nothing on that thread may switch a component on.) The run takes the whole batch under the lock
// and runs it without, so an action may enqueue again (it runs next frame) and a worker never
// waits for the actions. One failing action is logged and the rest still run.
public sealed class MainThreadActionQueue : MonoBehaviour
{
    readonly object m_Lock = new object();
    Queue<Action> m_Actions = new Queue<Action>();

    public void enqueue(Action action)
    {
        if (action == null)
            return;
        lock (m_Lock)
            m_Actions.Enqueue(action);
    }

    public int pendingCount
    {
        get { lock (m_Lock) return m_Actions.Count; }
    }

    void Update()
    {
        runPending();
    }

    public void runPending()
    {
        Queue<Action> batch;
        lock (m_Lock)
        {
            if (m_Actions.Count == 0)
                return;
            batch = m_Actions;
            m_Actions = new Queue<Action>();
        }
        foreach (Action action in batch)
        {
            try
            {
                action();
            }
            catch (Exception error)
            {
                Debug.LogError("A queued main-thread action failed: " + error);
            }
        }
    }
}
