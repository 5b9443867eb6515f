using System;
using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// Sends the client's requests, one coroutine each, through the engine's web request. A failed
// retryable request waits 2, 4, 8, 16, 32 then 64 seconds of the client clock before its next
// attempt and is dropped after the seventh failure. One pump pass per frame takes every due
// request from the head of the queue; a waiting head keeps the requests behind it waiting, so
// reports leave in the order they were made.
//
// Unsent retryable requests are kept in the player preferences as a JSON list of addresses: the
// queued ones and the ones in flight (a phone may never deliver the quit notification, and a
// request in flight at quit would otherwise be lost). They are stored at quit, at destroy and at
// every application pause, and resent by the next start with 0 attempts. A request may so be sent
// twice, but is never lost. Main thread only.
public class VanturaSender : MonoBehaviour
{
    public const int MaximumAttempts = 7;

    readonly ApiRequestQueue m_Queue = new ApiRequestQueue();
    readonly List<ApiRequest> m_InFlight = new List<ApiRequest>();
    string m_StorageKey = VanturaTexts.QueueStorageKey;

    static VanturaSender s_Instance;

    public static VanturaSender Instance
    {
        get { return s_Instance != null ? s_Instance : null; }
    }

    public int QueuedCount { get { return m_Queue.Count; } }
    public int InFlightCount { get { return m_InFlight.Count; } }

    void Awake()
    {
        if (s_Instance != null && s_Instance != this)
        {
            Destroy(gameObject);
            return;
        }
        s_Instance = this;
        DontDestroyOnLoad(gameObject);
        List<string> stored = VanturaStorage.Instance.ReadAddressList(m_StorageKey);
        if (stored != null)
            foreach (string address in stored)
                m_Queue.Enqueue(new ApiRequest(address, null, true));
    }

    void Update()
    {
        if (m_Queue.Count > 0)
            Pump();
    }

    void OnApplicationPause(bool paused)
    {
        if (paused && s_Instance == this)
            StoreUnsent();
    }

    void OnApplicationQuit()
    {
        if (s_Instance == this)
            StoreUnsent();
    }

    void OnDestroy()
    {
        if (s_Instance != this)
            return;
        StoreUnsent();
        s_Instance = null;
    }

    // The report's address on its base; false (and one log line per run) when that base is not set.
    public bool Enqueue(VanturaEvent report, Action<string, WWW> completion = null)
    {
        VanturaSession session = VanturaSession.Instance;
        bool testServer = session == null || session.testServer;
        string baseAddress = report.IsEvent ? VanturaSettings.EventBase(testServer) : VanturaSettings.MessagingBase(testServer);
        if (string.IsNullOrEmpty(baseAddress))
        {
            if (VanturaSettings.FirstMissingBase())
                VanturaLog.Write(VanturaLog.Warning, VanturaTexts.NoBaseAddress);
            return false;
        }
        Enqueue(VanturaAddress.Build(baseAddress, report.EventName, report.parameters), report.RetryWhenFailed, completion);
        return true;
    }

    public void Enqueue(string address, bool retryable, Action<string, WWW> completion = null)
    {
        m_Queue.Enqueue(new ApiRequest(address, completion, retryable));
    }

    public void ClearQueue()
    {
        m_Queue.Clear();
    }

    // The addresses kept if the application stopped now: retryable requests in flight, then the
    // retryable queued ones in queue order.
    public List<string> UnsentAddresses()
    {
        List<string> addresses = new List<string>();
        foreach (ApiRequest request in m_InFlight)
            if (request.retryable)
                addresses.Add(request.address);
        foreach (ApiRequest request in m_Queue.Snapshot())
            if (request.retryable)
                addresses.Add(request.address);
        return addresses;
    }

    public void StoreUnsent()
    {
        List<string> addresses = UnsentAddresses();
        if (addresses.Count == 0)
            VanturaStorage.Instance.Delete(m_StorageKey);
        else
            VanturaStorage.Instance.StoreJson(m_StorageKey, addresses);
    }

    // One pass a frame: every request from the head on is started, up to the first one still
    // waiting for its retry time, which holds back the rest.
    void Pump()
    {
        int count = m_Queue.Count;
        DateTime now = VanturaClock.UtcNow;
        for (int i = 0; i < count; ++i)
        {
            ApiRequest head = m_Queue.Peek();
            if (head == null || (head.nextAttempt.HasValue && head.nextAttempt.Value >= now))
                break;
            m_Queue.Dequeue();
            m_InFlight.Add(head);
            StartCoroutine(Send(head));
        }
    }

    IEnumerator Send(ApiRequest request)
    {
        request.attempts += 1;
        VanturaLog.Write(VanturaLog.Information, VanturaTexts.Sending, request.address, request.attempts);
        WWW www = null;
        string error;
        try
        {
            www = new WWW(request.address);
            error = null;
        }
        catch (Exception e)
        {
            error = e.Message;
        }
        if (www != null)
        {
            yield return www;
            error = ErrorOf(www);
        }
        m_InFlight.Remove(request);
        if (error == null)
        {
            if (request.completion != null)
            {
                try
                {
                    request.completion(request.address, www);
                }
                catch (Exception e)
                {
                    VanturaLog.Write(VanturaLog.Error, VanturaTexts.CallbackFailed, request.address, e.Message);
                }
            }
            VanturaStorage.Instance.LastReportTime = EpochTime.UtcNow();
            VanturaLog.Write(VanturaLog.Information, VanturaTexts.Sent);
        }
        else
        {
            VanturaLog.Write(VanturaLog.Warning, VanturaTexts.SendFailed, error);
            if (request.retryable && request.attempts < MaximumAttempts)
            {
                int delay = 1 << request.attempts;
                request.nextAttempt = VanturaClock.UtcNow.AddSeconds(delay);
                VanturaLog.Write(VanturaLog.Information, VanturaTexts.RetryIn, delay);
                m_Queue.Enqueue(request);
            }
            else
                VanturaLog.Write(VanturaLog.Warning, VanturaTexts.Dropped, request.attempts, request.address);
        }
        if (www != null)
            www.Dispose();
    }

    // Null on success; the error text otherwise (a request that is not done counts as failed).
    static string ErrorOf(WWW www)
    {
        try
        {
            if (!www.isDone)
                return "the request did not finish";
            string error = www.error;
            return string.IsNullOrEmpty(error) ? null : error;
        }
        catch (Exception e)
        {
            return e.Message;
        }
    }
}
