using OrvelEngine;

// The audio tweens: an audio source's volume or pitch eased from a start to an end value. They
// keep no last value; a missing or destroyed source starts nothing, and one that goes away while
// the tween runs ends it once.
public abstract class YqAnimAudioValue : YqAnimation
{
    protected AudioSource subject;
    protected float start;
    protected float delta;
    protected float end;

    protected YqAnimAudioValue() { pingPong = false; }

    public float EndValue { get { return end; } }

    protected abstract float Read();

    protected abstract void Write(float value);

    protected static T Run<T>(ANIM_TYPE kind, AudioSource target, VALUE_MODE valueMode, float startValue, float endValue,
                              YqInterpolator easing, float length, float wait, YqAnimCompletionDelegate onStart,
                              YqAnimCompletionDelegate onEnd) where T : YqAnimAudioValue
    {
        T a = Take<T>(kind);
        a.Start(target, valueMode, startValue, endValue, easing, length, wait, onStart, onEnd);
        return a;
    }

    protected static T RunTo<T>(ANIM_TYPE kind, AudioSource target, VALUE_MODE valueMode, float endValue,
                                YqInterpolator easing, float length, float wait, YqAnimCompletionDelegate onStart,
                                YqAnimCompletionDelegate onEnd) where T : YqAnimAudioValue
    {
        T a = Take<T>(kind);
        a.StartTo(target, valueMode, endValue, easing, length, wait, onStart, onEnd);
        return a;
    }

    public void Start(AudioSource target, VALUE_MODE valueMode, float startValue, float endValue, YqInterpolator easing,
                      float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null)
            return;
        subject = target;
        mode = valueMode;
        start = startValue;
        delta = mode == VALUE_MODE.Relative ? endValue : endValue - startValue;
        end = start + delta;
        Arm(easing, length, wait, onStart, onEnd);
        if (mode == VALUE_MODE.Explicit && delay == 0f)
            Write(start);
        Launch();
    }

    public void StartTo(AudioSource target, VALUE_MODE valueMode, float endValue, YqInterpolator easing,
                        float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null)
            return;
        subject = target;
        Start(target, valueMode, Read(), endValue, easing, length, wait, onStart, onEnd);
    }

    public override object GetSubject() { return subject; }

    public override void OnWaitEnded()
    {
        if (mode == VALUE_MODE.Explicit || subject == null)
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
        if (subject == null)
        {
            StopCore();
            return;
        }
        Write(interpolator(elapsed, start, delta, interval));
    }

    public override void DoEnd()
    {
        if (subject != null)
            Write(end);
        base.DoEnd();
    }

    public override bool StartFromSettings(GameObject target, YqTweenSettings settings)
    {
        if (target == null || !TakeSettings(settings))
            return false;
        AudioSource source = target.GetComponent<AudioSource>();
        if (source == null)
            return false;
        subject = source;
        float from = settings.mode == VALUE_MODE.Explicit ? settings.numberA : Read();
        float to = settings.mode == VALUE_MODE.Explicit ? settings.numberB : settings.numberA;
        Start(source, settings.mode, from, to, PickEasing((int)settings.easing), settings.duration, settings.delay,
              null, TransitionHandler(settings));
        return true;
    }
}
