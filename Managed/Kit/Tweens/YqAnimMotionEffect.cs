using System;
using OrvelEngine;

// The motion effects: a transform's local position, scale or rotation moved around a rest value and
// brought back to it (shakes, jitter, waves, swings). They take no easing and no value mode; the
// property is put at rest when the effect starts and again when it ends; a negative amplitude or
// cycle value asks for a random one; and a new effect replaces a running one of its kind on the
// same object. The kinds differ only in the offset they add at a point of the pass.
public abstract class YqAnimMotionEffect : YqAnimation
{
    // The property an effect drives, and the message that follows a write.
    protected enum Property
    {
        Position,
        Scale,
        Rotation,
    }

    protected GameObject subject;
    protected Transform transform;
    protected Vector3 rest;
    protected Vector3 magnitude;
    protected Vector3 current;
    protected Property property;

    public Vector3 Rest { get { return rest; } }
    public Vector3 Magnitude { get { return magnitude; } }
    public Vector3 Current { get { return current; } }

    // The offset from rest at progress 0..1 of the pass.
    protected abstract Vector3 Offset(float progress);

    // Replaces the arguments that ask for random values (negative ones) before the effect begins.
    protected abstract void DrawRandomValues();

    // The waves' cycles per axis and the swings' cycle count, when the kind has them.
    protected virtual void SetCycles(Vector3 cycles, float cycleCount) { }

    protected static float RandomIfNegative(float value)
    {
        return value < 0f ? OrvelEngine.Random.Range(1f, -value) : value;
    }

    protected static Vector3 RandomIfNegative(Vector3 value)
    {
        return new Vector3(RandomIfNegative(value.x), RandomIfNegative(value.y), RandomIfNegative(value.z));
    }

    protected Vector3 Read()
    {
        switch (property)
        {
            case Property.Position: return transform.localPosition;
            case Property.Scale: return transform.localScale;
            default: return transform.localEulerAngles;
        }
    }

    void Write(Vector3 value)
    {
        switch (property)
        {
            case Property.Position: transform.localPosition = value; break;
            case Property.Scale: transform.localScale = value; break;
            default: transform.localRotation = Quaternion.Euler(value); break;
        }
    }

    void WriteAndTell(Vector3 value)
    {
        Write(value);
        string message = property == Property.Position ? YqTweenMessages.Position
                       : property == Property.Scale ? YqTweenMessages.Scale : YqTweenMessages.Rotation;
        transform.BroadcastMessage(message, SendMessageOptions.ReceiverOptional);
    }

    // The set-up every kind's Start goes through.
    protected void StartEffect(GameObject target, Vector3 restValue, Vector3 amplitude, Vector3 cycles, float cycleCount,
                               float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null)
            return;
        subject = target;
        transform = target.transform;
        rest = restValue;
        Write(rest);
        magnitude = amplitude;
        SetCycles(cycles, cycleCount);
        DrawRandomValues();
        mode = VALUE_MODE.Relative;
        Arm(interpolator, length, wait, onStart, onEnd);
        YqAnimationRunner.instance.StopAnimationsOf(subject, kind, true);
        Launch();
    }

    // StartFromCurrent of every kind: the property's value now is the rest value.
    protected void StartEffectFromCurrent(GameObject target, Vector3 amplitude, Vector3 cycles, float cycleCount,
                                          float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null)
            return;
        transform = target.transform;
        StartEffect(target, Read(), amplitude, cycles, cycleCount, length, wait, onStart, onEnd);
    }

    public override object GetSubject() { return subject; }

    public override void OnWaitEnded()
    {
        if (transform != null)
            rest = Read();
    }

    public override void DoAnim()
    {
        if (transform == null)
        {
            StopCore();
            return;
        }
        current = rest + Offset(elapsed / interval);
        WriteAndTell(current);
    }

    public override void DoEnd()
    {
        if (transform != null)
            WriteAndTell(rest);
        base.DoEnd();
    }

    public override bool StartFromSettings(GameObject target, YqTweenSettings settings)
    {
        if (target == null || !TakeSettings(settings))
            return false;
        StartEffectFromCurrent(target, settings.vectorA, settings.vectorB, settings.numberA, settings.duration, settings.delay,
                               null, TransitionHandler(settings));
        return true;
    }
}

// The effects of one amplitude vector: the three shakes and the jitter.
public abstract class YqAnimMagnitudeEffect : YqAnimMotionEffect
{
    public void StartFromCurrent(GameObject subject, Vector3 magnitude, float duration, float delay,
                                 YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        StartEffectFromCurrent(subject, magnitude, Vector3.zero, 0f, duration, delay, startDelegate, endDelegate);
    }

    public void Start(GameObject subject, Vector3 rest, Vector3 magnitude, float duration, float delay,
                      YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        StartEffect(subject, rest, magnitude, Vector3.zero, 0f, duration, delay, startDelegate, endDelegate);
    }

    protected override void DrawRandomValues() { magnitude = RandomIfNegative(magnitude); }

    protected static T Run<T>(ANIM_TYPE kind, GameObject subject, Vector3 magnitude, float duration, float delay,
                              YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate) where T : YqAnimMagnitudeEffect
    {
        T a = Take<T>(kind);
        a.StartFromCurrent(subject, magnitude, duration, delay, startDelegate, endDelegate);
        return a;
    }
}

// A decaying shake: 0 at both ends of the pass.
public abstract class YqAnimShakeEffect : YqAnimMagnitudeEffect
{
    protected float progress;

    protected override Vector3 Offset(float t)
    {
        progress = t;
        return new Vector3(ShakeFactor(magnitude.x, t), ShakeFactor(magnitude.y, t), ShakeFactor(magnitude.z, t));
    }
}

// Decaying sines per axis: cycles per pass per axis, the amplitude shrinking linearly to 0.
public abstract class YqAnimWaveEffect : YqAnimMotionEffect
{
    protected Vector3 cycles;
    protected float phase;
    protected float fade;

    protected YqAnimWaveEffect() { pingPong = false; }

    public void StartFromCurrent(GameObject subject, Vector3 magnitude, Vector3 cycles, float duration, float delay,
                                 YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        StartEffectFromCurrent(subject, magnitude, cycles, 0f, duration, delay, startDelegate, endDelegate);
    }

    public void Start(GameObject subject, Vector3 rest, Vector3 magnitude, Vector3 cycles, float duration, float delay,
                      YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        StartEffect(subject, rest, magnitude, cycles, 0f, duration, delay, startDelegate, endDelegate);
    }

    protected override void SetCycles(Vector3 perAxis, float cycleCount) { cycles = perAxis; }

    protected override void DrawRandomValues()
    {
        magnitude = RandomIfNegative(magnitude);
        cycles = RandomIfNegative(cycles);
    }

    protected override Vector3 Offset(float progress)
    {
        fade = 1f - progress;
        phase = progress * 6.2831855f;
        return new Vector3((float)Math.Sin(phase * cycles.x) * magnitude.x * fade,
                           (float)Math.Sin(phase * cycles.y) * magnitude.y * fade,
                           (float)Math.Sin(phase * cycles.z) * magnitude.z * fade);
    }

    protected static T Run<T>(ANIM_TYPE kind, GameObject subject, Vector3 magnitude, Vector3 cycles, float duration, float delay,
                              YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate) where T : YqAnimWaveEffect
    {
        T a = Take<T>(kind);
        a.StartFromCurrent(subject, magnitude, cycles, duration, delay, startDelegate, endDelegate);
        return a;
    }
}

// A steady sine along the amplitude vector, one cycle count for all axes, no fading.
public abstract class YqAnimSwingEffect : YqAnimMotionEffect
{
    protected float cycleCount;
    protected float swing;

    protected YqAnimSwingEffect() { pingPong = false; }

    public void StartFromCurrent(GameObject subject, Vector3 magnitude, float cycleCount, float duration, float delay,
                                 YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        StartEffectFromCurrent(subject, magnitude, Vector3.zero, cycleCount, duration, delay, startDelegate, endDelegate);
    }

    public void Start(GameObject subject, Vector3 rest, Vector3 magnitude, float cycleCount, float duration, float delay,
                      YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        StartEffect(subject, rest, magnitude, Vector3.zero, cycleCount, duration, delay, startDelegate, endDelegate);
    }

    protected override void SetCycles(Vector3 perAxis, float count) { cycleCount = count; }

    protected override Vector3 Offset(float progress)
    {
        swing = (float)Math.Sin(progress * 6.2831855f * cycleCount);
        return magnitude * swing;
    }

    protected static T Run<T>(ANIM_TYPE kind, GameObject subject, Vector3 magnitude, float cycleCount, float duration, float delay,
                              YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate) where T : YqAnimSwingEffect
    {
        T a = Take<T>(kind);
        a.StartFromCurrent(subject, magnitude, cycleCount, duration, delay, startDelegate, endDelegate);
        return a;
    }
}
