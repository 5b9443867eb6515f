using OrvelEngine;

// Tweens a sprite's colour through SpriteRoot.SetColor, every channel eased.
public class YqAnimSpriteColor : YqAnimColorValue
{
    protected SpriteRoot subject;

    public YqAnimSpriteColor() { kind = ANIM_TYPE.SpriteColor; }

    public static YqAnimSpriteColor Run(SpriteRoot subject, VALUE_MODE mode, Color start, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        YqAnimSpriteColor a = Take<YqAnimSpriteColor>(ANIM_TYPE.SpriteColor);
        a.Start(subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
        return a;
    }

    public static YqAnimSpriteColor RunTo(SpriteRoot subject, VALUE_MODE mode, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        YqAnimSpriteColor a = Take<YqAnimSpriteColor>(ANIM_TYPE.SpriteColor);
        a.StartTo(subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
        return a;
    }

    public void Start(SpriteRoot target, VALUE_MODE valueMode, Color startValue, Color endValue, YqInterpolator easing,
                      float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null)
            return;
        subject = target;
        StartColor(valueMode, startValue, endValue, easing, length, wait, onStart, onEnd);
    }

    public void StartTo(SpriteRoot target, VALUE_MODE valueMode, Color endValue, YqInterpolator easing,
                        float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null)
            return;
        Start(target, valueMode, target.color, endValue, easing, length, wait, onStart, onEnd);
    }

    public override object GetSubject() { return subject; }

    protected override bool Alive { get { return subject != null; } }

    protected override Color Read() { return subject.color; }

    protected override void Write(Color value) { subject.SetColor(value); }

    public override bool StartFromSettings(GameObject target, YqTweenSettings settings)
    {
        if (target == null || !TakeSettings(settings))
            return false;
        SpriteRoot sprite = target.GetComponent<SpriteRoot>();
        if (sprite == null)
            return false;
        subject = sprite;
        StartColorFromSettings(settings);
        return true;
    }
}
