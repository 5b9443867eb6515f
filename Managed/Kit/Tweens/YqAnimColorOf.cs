using OrvelEngine;

// The colour tweens of one subject type (a sprite, a material): the starters, the subject tests
// and the look-up a transition element makes on its game object. The kinds add how they read and
// write the colour.
public abstract class YqAnimColorOf<TSubject> : YqAnimColorValue where TSubject : OrvelEngine.Object
{
    protected TSubject subject;

    // The subject a transition element drives on its game object, or none.
    protected abstract TSubject FindOn(GameObject target);

    static bool Live(TSubject s)
    {
        OrvelEngine.Object o = s;
        return o != null;
    }

    protected static T Run<T>(ANIM_TYPE kind, TSubject target, VALUE_MODE valueMode, Color startValue, Color endValue,
                              YqInterpolator easing, float length, float wait, YqAnimCompletionDelegate onStart,
                              YqAnimCompletionDelegate onEnd) where T : YqAnimColorOf<TSubject>
    {
        T a = Take<T>(kind);
        a.Start(target, valueMode, startValue, endValue, easing, length, wait, onStart, onEnd);
        return a;
    }

    protected static T RunTo<T>(ANIM_TYPE kind, TSubject target, VALUE_MODE valueMode, Color endValue,
                                YqInterpolator easing, float length, float wait, YqAnimCompletionDelegate onStart,
                                YqAnimCompletionDelegate onEnd) where T : YqAnimColorOf<TSubject>
    {
        T a = Take<T>(kind);
        a.StartTo(target, valueMode, endValue, easing, length, wait, onStart, onEnd);
        return a;
    }

    public void Start(TSubject target, VALUE_MODE valueMode, Color startValue, Color endValue, YqInterpolator easing,
                      float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (!Live(target))
            return;
        subject = target;
        StartColor(valueMode, startValue, endValue, easing, length, wait, onStart, onEnd);
    }

    public void StartTo(TSubject target, VALUE_MODE valueMode, Color endValue, YqInterpolator easing,
                        float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (!Live(target))
            return;
        subject = target;
        Start(target, valueMode, Read(), endValue, easing, length, wait, onStart, onEnd);
    }

    public override object GetSubject() { return subject; }

    protected override bool Alive { get { return Live(subject); } }

    public override bool StartFromSettings(GameObject target, YqTweenSettings settings)
    {
        if (target == null || !TakeSettings(settings))
            return false;
        TSubject found = FindOn(target);
        if (!Live(found))
            return false;
        subject = found;
        StartColorFromSettings(settings);
        return true;
    }
}
