using OrvelEngine;

// Fades a sprite through SpriteRoot.SetColor: only the alpha moves, red, green and blue stay as the
// sprite had them when the tween began (the arguments' own red, green and blue are not used).
public class YqAnimSpriteColorB : YqAnimSpriteColor
{
    public YqAnimSpriteColorB()
    {
        kind = ANIM_TYPE.SpriteColorB;
        alphaOnly = true;
    }

    public new static YqAnimSpriteColorB Run(SpriteRoot subject, VALUE_MODE mode, Color start, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimSpriteColorB>(ANIM_TYPE.SpriteColorB, subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    public new static YqAnimSpriteColorB RunTo(SpriteRoot subject, VALUE_MODE mode, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return RunTo<YqAnimSpriteColorB>(ANIM_TYPE.SpriteColorB, subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
    }
}
