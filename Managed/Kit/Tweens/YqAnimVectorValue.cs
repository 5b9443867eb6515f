using OrvelEngine;

// The value tweens of a vector property of a game object: local position, local scale, local Euler
// angles and the screen position of a screen anchoring. They share every step (set-up, re-reading
// the start after a delay, continuing a relative loop, easing each component, the end value) and
// differ only in how they read and write their property and which message follows a write; one
// class holds the steps so that the four kinds cannot drift apart.
public abstract class YqAnimVectorValue : YqAnimation
{
    protected GameObject subject;
    protected Transform transform;
    protected Vector3 start;
    protected Vector3 delta;
    protected Vector3 end;
    protected Vector3 current;

    public GameObject Subject { get { return subject; } }
    public Vector3 StartValue { get { return start; } }
    public Vector3 EndValue { get { return end; } }
    public Vector3 Current { get { return current; } }

    // Takes the subject's transform (and whatever else the kind writes through); false when the
    // kind cannot drive this subject.
    protected virtual bool Bind(GameObject target)
    {
        subject = target;
        transform = target.transform;
        return true;
    }

    protected virtual bool Alive { get { return transform != null; } }

    protected abstract Vector3 Read();

    // Writes the value and sends the kind's message.
    protected abstract void Write(Vector3 value);

    // The immediate write of an Explicit start: no message.
    protected abstract void WriteQuietly(Vector3 value);

    protected virtual void WriteEnd(Vector3 value) { Write(value); }

    protected virtual Vector3 RelativeDelta(Vector3 from, Vector3 argument) { return argument; }

    // The static starters of the four kinds: Run (from a start value) and RunTo (from the subject).
    protected static T Run<T>(ANIM_TYPE kind, GameObject target, VALUE_MODE valueMode, Vector3 startValue, Vector3 endValue,
                              YqInterpolator easing, float length, float wait, YqAnimCompletionDelegate onStart,
                              YqAnimCompletionDelegate onEnd) where T : YqAnimVectorValue
    {
        T a = Take<T>(kind);
        a.Start(target, valueMode, startValue, endValue, easing, length, wait, onStart, onEnd);
        return a;
    }

    protected static T RunTo<T>(ANIM_TYPE kind, GameObject target, VALUE_MODE valueMode, Vector3 endValue,
                                YqInterpolator easing, float length, float wait, YqAnimCompletionDelegate onStart,
                                YqAnimCompletionDelegate onEnd) where T : YqAnimVectorValue
    {
        T a = Take<T>(kind);
        a.StartTo(target, valueMode, endValue, easing, length, wait, onStart, onEnd);
        return a;
    }

    public void Start(GameObject target, VALUE_MODE valueMode, Vector3 startValue, Vector3 endValue, YqInterpolator easing,
                      float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        // A missing or destroyed subject starts nothing, as StartTo does.
        if (target == null || !Bind(target))
            return;
        start = startValue;
        mode = valueMode;
        delta = mode == VALUE_MODE.Relative ? RelativeDelta(start, endValue) : endValue - start;
        end = start + delta;
        current = start;
        Arm(easing, length, wait, onStart, onEnd);
        if (mode == VALUE_MODE.Explicit && delay == 0f)
            WriteQuietly(start);
        Launch();
    }

    public void StartTo(GameObject target, VALUE_MODE valueMode, Vector3 endValue, YqInterpolator easing,
                        float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null || !Bind(target))
            return;
        Start(target, valueMode, Read(), endValue, easing, length, wait, onStart, onEnd);
    }

    public override object GetSubject() { return subject; }

    public override void OnWaitEnded()
    {
        if (mode == VALUE_MODE.Explicit || !Alive)
            return;
        start = Read();
        end = start + delta;
    }

    public override void OnRepeat()
    {
        if (!ContinuesFromEnd)
            return;
        start = end;
        end = start + delta;
    }

    public override void DoAnim()
    {
        if (!Alive)
        {
            StopCore();
            return;
        }
        current.x = interpolator(elapsed, start.x, delta.x, interval);
        current.y = interpolator(elapsed, start.y, delta.y, interval);
        current.z = interpolator(elapsed, start.z, delta.z, interval);
        Write(current);
    }

    public override void DoEnd()
    {
        if (Alive)
        {
            current = end;
            WriteEnd(end);
        }
        base.DoEnd();
    }

    public void Restart()
    {
        if (subject == null || !Alive)
            return;
        Rewind();
        if (mode == VALUE_MODE.Relative)
        {
            start = Read();
            end = start + delta;
        }
        Launch();
    }

    public override bool StartFromSettings(GameObject target, YqTweenSettings settings)
    {
        if (target == null || !TakeSettings(settings))
            return false;
        if (!Bind(target))
            return false;
        Vector3 from = settings.mode == VALUE_MODE.Explicit ? settings.vectorA : Read();
        Vector3 to = settings.mode == VALUE_MODE.Explicit ? settings.vectorB : settings.vectorA;
        Start(target, settings.mode, from, to, PickEasing((int)settings.easing), settings.duration, settings.delay,
              null, TransitionHandler(settings));
        return true;
    }
}
