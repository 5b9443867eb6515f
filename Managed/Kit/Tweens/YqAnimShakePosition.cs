using OrvelEngine;

// A decaying shake of the local position around its rest value.
public class YqAnimShakePosition : YqAnimShakeEffect
{
    public YqAnimShakePosition()
    {
        kind = ANIM_TYPE.ShakePosition;
        property = Property.Position;
    }

    public static YqAnimShakePosition Run(GameObject subject, Vector3 magnitude, float duration, float delay,
        YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimShakePosition>(ANIM_TYPE.ShakePosition, subject, magnitude, duration, delay, startDelegate, endDelegate);
    }
}
