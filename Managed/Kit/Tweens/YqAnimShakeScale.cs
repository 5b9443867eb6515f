using OrvelEngine;

// A decaying shake of the local scale around its rest value.
public class YqAnimShakeScale : YqAnimShakeEffect
{
    public YqAnimShakeScale()
    {
        kind = ANIM_TYPE.ShakeScale;
        property = Property.Scale;
    }

    public static YqAnimShakeScale Run(GameObject subject, Vector3 magnitude, float duration, float delay,
        YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimShakeScale>(ANIM_TYPE.ShakeScale, subject, magnitude, duration, delay, startDelegate, endDelegate);
    }
}
