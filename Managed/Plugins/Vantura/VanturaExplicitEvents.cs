using System;
using System.Globalization;

// The kinds of report the game records through VanturaSession, and the messaging feature's frame
// request. Values are passed through as the caller gave them; absent optional values are left out
// of the address.

public enum SexEnum
{
    Unknown = 0,
    Male = 1,
    Female = 2
}

// What happened in a small event.
public enum VanturaTradeKind
{
    Earned = 0,
    Spent = 1,
    Exchanged = 2
}

public enum VanturaCurrency
{
    Coins = 0,
    Gems = 1,
    RealMoney = 2
}

public enum VanturaValueKind
{
    Amount = 0,
    Named = 1
}

// One element of the small event's array: an amount of a currency, or an amount of a named thing.
public sealed class VanturaValue
{
    public string text;
    public double amount;
    public VanturaValueKind valueKind;

    public static VanturaValue FromAmount(double amount, VanturaCurrency currency)
    {
        return new VanturaValue { text = currency.ToString(), amount = amount, valueKind = VanturaValueKind.Amount };
    }

    public static VanturaValue FromKind(double amount, string name)
    {
        return new VanturaValue { text = name, amount = amount, valueKind = VanturaValueKind.Named };
    }

    public override string ToString()
    {
        return string.Format(CultureInfo.InvariantCulture, VanturaTexts.ValueTextFormat, amount, text, valueKind);
    }
}

public sealed class CounterEvent : VanturaExplicitEvent
{
    public CounterEvent(VanturaIdentity identity, long counterId, long? reference, object value) : base(identity)
    {
        Add(VanturaTexts.CounterIdKey, counterId);
        Add(VanturaTexts.SessionIdKey, reference);
        Add(VanturaTexts.ValueKey, value);
    }

    public override string EventName { get { return VanturaTexts.CounterName; } }
}

public sealed class PathEvent : VanturaExplicitEvent
{
    public PathEvent(VanturaIdentity identity, long? from, long? to, object first, object second, object third) : base(identity)
    {
        Add(VanturaTexts.CounterIdKey, from);
        Add(VanturaTexts.SessionIdKey, to);
        Add(VanturaTexts.ValueKey, first);
        Add(VanturaTexts.SecondValueKey, second);
        Add(VanturaTexts.ThirdValueKey, third);
    }

    public override string EventName { get { return VanturaTexts.PathName; } }
}

public sealed class MessageEvent : VanturaExplicitEvent
{
    public MessageEvent(VanturaIdentity identity, long messageId, object value) : base(identity)
    {
        Add(VanturaTexts.MessageIdKey, messageId);
        Add(VanturaTexts.ValueKey, value);
        Add(VanturaTexts.MessageKindKey, VanturaTexts.MessageKind);
    }

    public override string EventName { get { return VanturaTexts.MessageName; } }
}

public sealed class PurchaseEvent : VanturaExplicitEvent
{
    public PurchaseEvent(VanturaIdentity identity, long itemId, object first, object second, object third) : base(identity)
    {
        Add(VanturaTexts.MessageIdKey, itemId);
        Add(VanturaTexts.ValueKey, first);
        Add(VanturaTexts.SecondValueKey, second);
        Add(VanturaTexts.ThirdValueKey, third);
    }

    public override string EventName { get { return VanturaTexts.PurchaseName; } }
}

public sealed class ScoreEvent : VanturaExplicitEvent
{
    public ScoreEvent(VanturaIdentity identity, long scoreId, object value) : base(identity)
    {
        Add(VanturaTexts.MessageIdKey, scoreId);
        Add(VanturaTexts.ValueKey, value);
    }

    public override string EventName { get { return VanturaTexts.ScoreName; } }
}

public sealed class TimingEvent : VanturaExplicitEvent
{
    public TimingEvent(VanturaIdentity identity, long timingId, object value) : base(identity)
    {
        Add(VanturaTexts.SessionIdKey, timingId);
        Add(VanturaTexts.StartKey, value);
    }

    public override string EventName { get { return VanturaTexts.TimingName; } }
}

public sealed class StateEvent : VanturaExplicitEvent
{
    public StateEvent(VanturaIdentity identity, long stateId, object value) : base(identity)
    {
        Add(VanturaTexts.SessionIdKey, stateId);
        Add(VanturaTexts.ValueKey, value);
    }

    public override string EventName { get { return VanturaTexts.StateName; } }
}

public sealed class SmallEvent : VanturaExplicitEvent
{
    public SmallEvent(VanturaIdentity identity, long id, VanturaTradeKind kind, VanturaValue[] values, object value,
        int? count, object last) : base(identity)
    {
        Add(VanturaTexts.StartKey, id);
        Add(VanturaTexts.SmallKindKey, kind);
        if (values != null)
        {
            for (int i = 0; i < values.Length; ++i)
            {
                VanturaValue element = values[i];
                if (element == null)
                    continue;
                Add(string.Format(CultureInfo.InvariantCulture, VanturaTexts.ElementTextFormat, i), element.text);
                Add(string.Format(CultureInfo.InvariantCulture, VanturaTexts.ElementAmountFormat, i), element.amount);
                Add(string.Format(CultureInfo.InvariantCulture, VanturaTexts.ElementKindFormat, i),
                    element.valueKind.ToString().ToLowerInvariant().Substring(0, 1));
            }
        }
        Add(VanturaTexts.InstanceKey, value);
        Add(VanturaTexts.SmallCountKey, count);
        Add(VanturaTexts.SmallLastKey, last);
    }

    public override string EventName { get { return VanturaTexts.SmallEventName; } }
}

// The user-information event: the large event's eight values, or the push device token.
public sealed class UserInfoEvent : VanturaExplicitEvent
{
    public UserInfoEvent(VanturaIdentity identity, object name, object mail, SexEnum? gender, short? age, object first,
        object second, object third, long? installTime) : base(identity)
    {
        Add(VanturaTexts.UserInfoMarkerKey, VanturaTexts.UserInfoMarker);
        object[] values = { name, mail, gender, age, first, second, third, installTime };
        for (int i = 0; i < values.Length; ++i)
            Add(VanturaTexts.LargeEventKeys[i], values[i]);
    }

    public UserInfoEvent(VanturaIdentity identity, string deviceToken) : base(identity)
    {
        Add(VanturaTexts.UserInfoMarkerKey, VanturaTexts.UserInfoMarker);
        Add(VanturaTexts.TokenKey, deviceToken);
    }

    public override string EventName { get { return VanturaTexts.UserInfoName; } }
}

// The messaging feature's request for a frame definition: not retried, without the session id,
// sent to the messaging base address.
public sealed class FrameRequest : VanturaExplicitEvent
{
    public FrameRequest(VanturaIdentity identity, string frameId, int screenWidth, int screenHeight) : base(identity)
    {
        Add(VanturaTexts.FrameIdKey, frameId);
        Add(VanturaTexts.ClickKey, screenWidth);
        Add(VanturaTexts.IntervalKey, screenHeight);
    }

    public override string EventName { get { return VanturaTexts.FrameRequestName; } }
    public override bool RetryWhenFailed { get { return false; } }
    public override bool IncludeSessionId { get { return false; } }
    public override bool IsEvent { get { return false; } }
}
