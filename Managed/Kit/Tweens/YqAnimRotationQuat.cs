using OrvelEngine;

// Tweens the local rotation of a game object by spherical interpolation. The starters and the
// settings give Euler angles in degrees; the tween works on quaternions, and its change is a
// difference taken component by component (x, y, z, w), not a rotation.
public class YqAnimRotationQuat : YqAnimation
{
    protected GameObject subject;
    protected Transform transform;
    protected Quaternion current;
    protected Quaternion delta;
    protected Quaternion start;
    protected Quaternion end;

    public YqAnimRotationQuat() { kind = ANIM_TYPE.RotationQuat; }

    public Quaternion EndValue { get { return end; } }

    public static YqAnimRotationQuat Run(GameObject subject, VALUE_MODE mode, Vector3 start, Vector3 end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        YqAnimRotationQuat a = Take<YqAnimRotationQuat>(ANIM_TYPE.RotationQuat);
        a.Start(subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
        return a;
    }

    public static YqAnimRotationQuat RunTo(GameObject subject, VALUE_MODE mode, Vector3 end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        YqAnimRotationQuat a = Take<YqAnimRotationQuat>(ANIM_TYPE.RotationQuat);
        a.StartTo(subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
        return a;
    }

    static Quaternion Sum(Quaternion a, Quaternion b) { return new Quaternion(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
    static Quaternion Difference(Quaternion a, Quaternion b) { return new Quaternion(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }

    public void Start(GameObject target, VALUE_MODE valueMode, Vector3 startAngles, Vector3 endAngles, YqInterpolator easing,
                      float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null)
            return;
        subject = target;
        transform = target.transform;
        mode = valueMode;
        start = Quaternion.Euler(startAngles);
        Quaternion to = Quaternion.Euler(mode == VALUE_MODE.Relative ? startAngles + endAngles : endAngles);
        delta = Difference(to, start);
        end = Sum(start, delta);
        current = start;
        Arm(easing, length, wait, onStart, onEnd);
        if (mode == VALUE_MODE.Explicit && delay == 0f)
            transform.localRotation = start;
        Launch();
    }

    public void StartTo(GameObject target, VALUE_MODE valueMode, Vector3 endAngles, YqInterpolator easing,
                        float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null)
            return;
        Start(target, valueMode, target.transform.localEulerAngles, endAngles, easing, length, wait, onStart, onEnd);
    }

    public override object GetSubject() { return subject; }

    public override void OnWaitEnded()
    {
        if (mode == VALUE_MODE.Explicit || transform == null)
            return;
        start = transform.localRotation;
        end = Sum(start, delta);
    }

    public override void OnRepeat()
    {
        if (!ContinuesFromEnd)
            return;
        start = end;
        end = Sum(start, delta);
    }

    public override void DoAnim()
    {
        if (transform == null)
        {
            StopCore();
            return;
        }
        float t = interpolator(elapsed, 0f, 1f, interval);
        current = Quaternion.Slerp(start, end, t);
        transform.localRotation = current;
        transform.BroadcastMessage(YqTweenMessages.Rotation, SendMessageOptions.ReceiverOptional);
    }

    public override void DoEnd()
    {
        if (transform != null)
        {
            current = end;
            transform.localRotation = end;
            transform.BroadcastMessage(YqTweenMessages.Rotation, SendMessageOptions.ReceiverOptional);
        }
        base.DoEnd();
    }

    public void Restart()
    {
        if (subject == null || transform == null)
            return;
        Rewind();
        if (mode == VALUE_MODE.Relative)
        {
            start = transform.localRotation;
            end = Sum(start, delta);
        }
        Launch();
    }

    public override bool StartFromSettings(GameObject target, YqTweenSettings settings)
    {
        if (target == null || !TakeSettings(settings))
            return false;
        Vector3 from = settings.mode == VALUE_MODE.Explicit ? settings.vectorA : target.transform.localEulerAngles;
        Vector3 to = settings.mode == VALUE_MODE.Explicit ? settings.vectorB : settings.vectorA;
        Start(target, settings.mode, from, to, PickEasing((int)settings.easing), settings.duration, settings.delay,
              null, TransitionHandler(settings));
        return true;
    }
}
