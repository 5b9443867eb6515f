using OrvelEngine;

// Fades a text sprite through SpriteText.SetColor: only the alpha moves, red, green and blue stay as
// the text had them when the tween began (the arguments' own red, green and blue are not used).
public class YqAnimTextColorB : YqAnimTextColor
{
    public YqAnimTextColorB()
    {
        kind = ANIM_TYPE.TextColorB;
        alphaOnly = true;
    }

    public new static YqAnimTextColorB Run(SpriteText subject, VALUE_MODE mode, Color start, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimTextColorB>(ANIM_TYPE.TextColorB, subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    public new static YqAnimTextColorB RunTo(SpriteText subject, VALUE_MODE mode, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return RunTo<YqAnimTextColorB>(ANIM_TYPE.TextColorB, subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
    }
}
