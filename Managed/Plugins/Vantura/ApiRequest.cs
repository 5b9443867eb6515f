using System;
using System.Collections.Generic;
using OrvelEngine;

// One queued request of the sender.
public sealed class ApiRequest
{
    public readonly string address;
    public readonly Action<string, WWW> completion;
    public int attempts;
    public DateTime? nextAttempt;
    public readonly bool retryable;

    public ApiRequest(string address, Action<string, WWW> completion, bool retryable)
    {
        this.address = address;
        this.completion = completion;
        this.retryable = retryable;
    }
}

// The sender's queue: each operation holds the queue's own lock, so it is atomic on its own; a
// pump pass runs whole within one frame on the main thread.
public sealed class ApiRequestQueue
{
    readonly Queue<ApiRequest> m_Requests = new Queue<ApiRequest>();
    readonly object m_Lock = new object();

    public int Count { get { lock (m_Lock) return m_Requests.Count; } }

    public void Enqueue(ApiRequest request)
    {
        lock (m_Lock)
            m_Requests.Enqueue(request);
    }

    public ApiRequest Peek()
    {
        lock (m_Lock)
            return m_Requests.Count > 0 ? m_Requests.Peek() : null;
    }

    public ApiRequest Dequeue()
    {
        lock (m_Lock)
            return m_Requests.Count > 0 ? m_Requests.Dequeue() : null;
    }

    public ApiRequest[] Snapshot()
    {
        lock (m_Lock)
            return m_Requests.ToArray();
    }

    public void Clear()
    {
        lock (m_Lock)
            m_Requests.Clear();
    }
}
