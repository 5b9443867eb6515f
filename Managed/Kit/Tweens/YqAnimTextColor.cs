using OrvelEngine;

// Tweens a text sprite's colour through SpriteText.SetColor, every channel eased.
public class YqAnimTextColor : YqAnimColorOf<SpriteText>
{
    public YqAnimTextColor() { kind = ANIM_TYPE.TextColor; }

    public static YqAnimTextColor Run(SpriteText subject, VALUE_MODE mode, Color start, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimTextColor>(ANIM_TYPE.TextColor, subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    public static YqAnimTextColor RunTo(SpriteText subject, VALUE_MODE mode, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return RunTo<YqAnimTextColor>(ANIM_TYPE.TextColor, subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    protected override Color Read() { return subject.color; }

    protected override void Write(Color value) { subject.SetColor(value); }

    protected override SpriteText FindOn(GameObject target) { return target.GetComponent<SpriteText>(); }
}
