// Every report of the client. The constructor lays down the parameters every report carries, in
// their fixed order, then each kind adds its own. The virtual operations say where the report goes
// and whether it is worth retrying; they must not read fields of the derived class, because the
// constructor asks them before the derived class's fields are set.
public abstract class VanturaEvent
{
    public readonly VanturaParameters parameters = new VanturaParameters();
    public readonly EpochTime timeStamp;

    protected VanturaEvent(VanturaIdentity identity)
    {
        timeStamp = EpochTime.Now();
        parameters.Add(VanturaTexts.ApplicationIdKey, identity.applicationId);
        parameters.Add(VanturaTexts.UserIdKey, identity.userId);
        parameters.Add(VanturaTexts.TimeKey, timeStamp);
        parameters.Add(VanturaTexts.DefaultUserKey, identity.defaultUserId);
        parameters.Add(VanturaTexts.PlatformKey, VanturaTexts.PlatformMarker);
        parameters.Add(VanturaTexts.VersionKey, VanturaTexts.ClientVersion);
        if (IncludeSessionId)
            parameters.Add(SessionIdKey, identity.sessionId);
    }

    public abstract string SessionIdKey { get; }
    public abstract string EventName { get; }
    public virtual bool RetryWhenFailed { get { return true; } }
    public virtual bool IncludeSessionId { get { return true; } }
    // Events go to the event base address, other requests to the messaging one.
    public virtual bool IsEvent { get { return true; } }

    protected void Add(string key, object value)
    {
        parameters.Add(key, value);
    }
}

// Reports of the session's own life: they carry the id of this start of the session.
public abstract class VanturaSessionEvent : VanturaEvent
{
    protected VanturaSessionEvent(VanturaIdentity identity, VanturaId instanceId) : base(identity)
    {
        Add(VanturaTexts.InstanceKey, instanceId);
    }

    public override string SessionIdKey { get { return VanturaTexts.SessionIdKey; } }

    // The counts the heartbeat and the pause carry, in their order.
    protected void AddCounts(int sequence, int clicks, int totalClicks, long intervalMilliseconds)
    {
        Add(VanturaTexts.SequenceKey, sequence);
        Add(VanturaTexts.ClickKey, clicks);
        Add(VanturaTexts.TotalClickKey, totalClicks);
        Add(VanturaTexts.FirstZeroKey, 0);
        Add(VanturaTexts.SecondZeroKey, 0);
        Add(VanturaTexts.ModeKey, VanturaTexts.RunningMode);
        Add(VanturaTexts.IntervalKey, intervalMilliseconds);
    }
}

// Reports the game records.
public abstract class VanturaExplicitEvent : VanturaEvent
{
    protected VanturaExplicitEvent(VanturaIdentity identity) : base(identity) {}

    public override string SessionIdKey { get { return VanturaTexts.ExplicitSessionIdKey; } }
}

public sealed class SessionStartEvent : VanturaSessionEvent
{
    public SessionStartEvent(VanturaIdentity identity, VanturaId instanceId) : base(identity, instanceId)
    {
        Add(VanturaTexts.TimeZoneKey, EpochTime.TimeZoneMinutes());
    }

    public override string EventName { get { return VanturaTexts.SessionStartName; } }
}

// A start that continues the previous session (less than 3 minutes after the last report).
public sealed class PageEvent : VanturaSessionEvent
{
    public PageEvent(VanturaIdentity identity, VanturaId instanceId) : base(identity, instanceId)
    {
        Add(VanturaTexts.TimeZoneKey, EpochTime.TimeZoneMinutes());
    }

    public override string EventName { get { return VanturaTexts.PageName; } }
}

public sealed class RunningEvent : VanturaSessionEvent
{
    public RunningEvent(VanturaIdentity identity, VanturaId instanceId, EpochTime sessionStart, long intervalMilliseconds,
        int sequence, int clicks, int totalClicks) : base(identity, instanceId)
    {
        AddCounts(sequence, clicks, totalClicks, intervalMilliseconds);
        Add(VanturaTexts.StartKey, sessionStart);
    }

    public override string EventName { get { return VanturaTexts.RunningName; } }
}

public sealed class PauseEvent : VanturaSessionEvent
{
    public PauseEvent(VanturaIdentity identity, VanturaId instanceId, EpochTime sessionStart, long intervalMilliseconds,
        int sequence, int clicks, int totalClicks) : base(identity, instanceId)
    {
        Add(VanturaTexts.StartKey, sessionStart);
        AddCounts(sequence, clicks, totalClicks, intervalMilliseconds);
    }

    public override string EventName { get { return VanturaTexts.PauseName; } }
}

public sealed class ResumeEvent : VanturaSessionEvent
{
    public ResumeEvent(VanturaIdentity identity, VanturaId instanceId, EpochTime pauseTime, EpochTime sessionStart, int sequence)
        : base(identity, instanceId)
    {
        Add(VanturaTexts.StartKey, sessionStart);
        Add(VanturaTexts.PauseKey, pauseTime);
        Add(VanturaTexts.SequenceKey, sequence);
    }

    public override string EventName { get { return VanturaTexts.ResumeName; } }
}
