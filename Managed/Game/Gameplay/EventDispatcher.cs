using System;
using System.Collections.Generic;

// The gameplay event bus: one handler list per kind, made on first subscription and dropped when
// its last handler leaves, so a kind nobody listens to costs no list. Dispatch walks the live list
// by index and fetches it again before every call: a handler added during a dispatch runs in it,
// a handler that removes itself makes the next one slide into its place and miss this event, and
// the list being dropped ends the dispatch. Copying the list per raise was the alternative; it
// would allocate on every raise and change what handlers see, which listeners rely on.
// Main thread only; nothing is locked. A handler's exception leaves the dispatch and reaches the
// raiser, as the handlers after it are not called.
public static class EventDispatcher
{
    public const int KindCount = 23;

    public static List<GameEventHandler>[] handlerLists;

    static EventDispatcher()
    {
        handlerLists = new List<GameEventHandler>[KindCount];
    }

    static void CheckKind(int kind)
    {
        if (kind < 0 || kind >= KindCount)
            throw new IndexOutOfRangeException("gameplay event kind " + kind + " is outside 0.." + (KindCount - 1));
    }

    public static void AddListener(GameEventHandler handler, int kind)
    {
        CheckKind(kind);
        List<GameEventHandler> list = handlerLists[kind];
        if (list == null)
        {
            list = new List<GameEventHandler>(4);
            handlerLists[kind] = list;
        }
        list.Add(handler);
    }

    public static void AddListener(GameEventHandler handler, GameEventKind kind)
    {
        AddListener(handler, (int)kind);
    }

    public static void RemoveListener(GameEventHandler handler, int kind)
    {
        CheckKind(kind);
        List<GameEventHandler> list = handlerLists[kind];
        if (list == null)
            return;
        int index = list.IndexOf(handler);
        if (index >= 0)
            list.RemoveAt(index);
        if (list.Count == 0)
            handlerLists[kind] = null;
    }

    public static void RemoveListener(GameEventHandler handler, GameEventKind kind)
    {
        RemoveListener(handler, (int)kind);
    }

    public static void Raise(EventBase e)
    {
        CheckKind(e.kind);
        Dispatch(e, e.kind);
    }

    public static void Dispatch(EventBase e, int kind)
    {
        if (handlerLists[kind] == null)
            return;
        for (int i = 0; ; ++i)
        {
            List<GameEventHandler> list = handlerLists[kind];
            if (list == null || i >= list.Count)
                return;
            list[i](e);
        }
    }

    // Handlers currently registered for the kind (0 for a kind without a list).
    public static int CountListeners(int kind)
    {
        CheckKind(kind);
        List<GameEventHandler> list = handlerLists[kind];
        return list == null ? 0 : list.Count;
    }
}
