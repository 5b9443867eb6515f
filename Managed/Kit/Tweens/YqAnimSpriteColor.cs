using OrvelEngine;

// Tweens a sprite's colour through SpriteRoot.SetColor, every channel eased.
public class YqAnimSpriteColor : YqAnimColorOf<SpriteRoot>
{
    public YqAnimSpriteColor() { kind = ANIM_TYPE.SpriteColor; }

    public static YqAnimSpriteColor Run(SpriteRoot subject, VALUE_MODE mode, Color start, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimSpriteColor>(ANIM_TYPE.SpriteColor, subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    public static YqAnimSpriteColor RunTo(SpriteRoot subject, VALUE_MODE mode, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return RunTo<YqAnimSpriteColor>(ANIM_TYPE.SpriteColor, subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    protected override Color Read() { return subject.color; }

    protected override void Write(Color value) { subject.SetColor(value); }

    protected override SpriteRoot FindOn(GameObject target) { return target.GetComponent<SpriteRoot>(); }
}
