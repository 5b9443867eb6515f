using OrvelEngine;

// The kinds of the gameplay event bus, numbered as they are stored and raised. 8, 19 and 20 are
// reserved: nothing raises or listens to them.
public enum GameEventKind
{
    GroceryCreated = 0,
    GroceryReleased = 1,
    GroceryCrushed = 2,
    GroceryLost = 3,
    LastGrocerySettled = 4,
    CritterCrushed = 5,
    ThemeScored = 6,
    MarkedThemeScored = 7,
    Reserved8 = 8,
    BagFillReached = 9,
    BagClosing = 10,
    BagScored = 11,
    BagFinished = 12,
    RandomEventStarted = 13,
    RandomEventCompleted = 14,
    LevelSetupStarted = 15,
    LevelStarted = 16,
    PlayEnded = 17,
    ResultsStarted = 18,
    Reserved19 = 19,
    Reserved20 = 20,
    PauseChanged = 21,
    GameStateChanged = 22,
}

public delegate void GameEventHandler(EventBase e);

// One raised gameplay fact. A raiser makes a new event for every raise; the payload is a reference
// (a component, a record) or a boxed value, as the kind's table says.
public class EventBase
{
    public object payload;
    public int kind;

    public EventBase(int kind)
    {
        this.kind = kind;
    }

    public EventBase(int kind, object payload)
    {
        this.kind = kind;
        this.payload = payload;
    }

    // The boolean payload of a pause event; any other payload is logged for the listener and
    // ignored, so a faulty raiser cannot throw into the frame that raised it.
    public bool TryGetFlag(string listener, out bool flag)
    {
        if (payload is bool)
        {
            flag = (bool)payload;
            return true;
        }
        Debug.LogError(listener + ": a pause event without a bool payload is ignored");
        flag = false;
        return false;
    }
}

// A grocery's fact with the time since the level was loaded, taken when the event is made. The
// payload stays empty; the record is the fact.
public abstract class TimedGroceryEvent : EventBase
{
    public GroceryRecord record;
    public float time;

    protected TimedGroceryEvent(GameEventKind kind, GroceryRecord record) : base((int)kind)
    {
        this.record = record;
        time = Time.timeSinceLevelLoad;
    }
}

// Kind 1: a grocery dropped for the first time.
public class GroceryReleasedEvent : TimedGroceryEvent
{
    public GroceryReleasedEvent(GroceryRecord record) : base(GameEventKind.GroceryReleased, record) { }
}

// Kind 2: a grocery crushed.
public class GroceryCrushedEvent : TimedGroceryEvent
{
    public GroceryCrushedEvent(GroceryRecord record) : base(GameEventKind.GroceryCrushed, record) { }
}

// Kind 3: a grocery left play off the belt or through a kill zone; it carries no time stamp.
public class GroceryLostEvent : EventBase
{
    public GroceryRecord record;

    public GroceryLostEvent(GroceryRecord record) : base((int)GameEventKind.GroceryLost)
    {
        this.record = record;
    }
}
