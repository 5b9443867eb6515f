using System;
using System.Collections.Generic;
using OrvelEngine;

// What a special delivery hands the level goal when it completes: the bags finished while it ran.
[Serializable]
public class RuleEventInfo
{
    public List<BagEventInfo> bagEvents = new List<BagEventInfo>();
}

// A special delivery: a set of grocery prefabs the game mode draws from, in order or at random,
// once or looping. It collects the bags finished while it is enabled (between Activate and
// Complete) and hands them over with the completion event. Main thread only.
public class RandomEventTrigger : MonoBehaviour
{
    public RuleEventInfo ruleEvent = new RuleEventInfo();
    public List<GameObject> items = new List<GameObject>();
    public List<GameObject> queue;
    public bool loop;
    public bool randomOrder;
    public bool drawWithoutReplacement;

    GameEventHandler m_OnBagFinished;

    void Awake()
    {
        if (items == null)
            items = new List<GameObject>();
        if (ruleEvent == null)
            ruleEvent = new RuleEventInfo();
        queue = new List<GameObject>(items);
    }

    void OnEnable()
    {
        if (m_OnBagFinished == null)
            m_OnBagFinished = OnBagFinished;
        EventDispatcher.AddListener(m_OnBagFinished, GameEventKind.BagFinished);
    }

    void OnDisable()
    {
        if (m_OnBagFinished != null)
            EventDispatcher.RemoveListener(m_OnBagFinished, GameEventKind.BagFinished);
    }

    public void OnBagFinished(EventBase e)
    {
        BagEventInfo info = e.payload as BagEventInfo;
        if (info == null)
        {
            Debug.LogError(name + ": a bag-finished event without a bag record is not collected");
            return;
        }
        ruleEvent.bagEvents.Add(info);
    }

    public void Activate()
    {
        enabled = true;
        EventDispatcher.Raise(new EventBase((int)GameEventKind.RandomEventStarted));
    }

    public void Complete()
    {
        enabled = false;
        EventDispatcher.Raise(new EventBase((int)GameEventKind.RandomEventCompleted, ruleEvent));
    }

    // A trigger with no items has nothing to send, looping or not.
    public bool HasPending()
    {
        if (queue == null)
            queue = new List<GameObject>(items);
        if (items.Count == 0)
            return false;
        return loop || queue.Count > 0;
    }

    // The next prefab; null (with an error) when nothing is pending.
    public GameObject Next()
    {
        if (!HasPending())
        {
            Debug.LogError(name + ": the delivery has nothing left to send");
            return null;
        }
        if (queue.Count == 0)
            queue.AddRange(items);
        GameObject item = randomOrder ? queue[OrvelEngine.Random.Range(0, queue.Count)] : queue[0];
        bool keep = loop && randomOrder && !drawWithoutReplacement;
        if (!keep)
            queue.Remove(item);
        if (loop && queue.Count == 0)
            queue.AddRange(items);
        return item;
    }
}
