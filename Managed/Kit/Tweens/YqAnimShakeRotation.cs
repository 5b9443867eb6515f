using OrvelEngine;

// A decaying shake of the local Euler angles (degrees) around their rest value.
public class YqAnimShakeRotation : YqAnimShakeEffect
{
    public YqAnimShakeRotation()
    {
        kind = ANIM_TYPE.ShakeRotation;
        property = Property.Rotation;
    }

    public static YqAnimShakeRotation Run(GameObject subject, Vector3 magnitude, float duration, float delay,
        YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimShakeRotation>(ANIM_TYPE.ShakeRotation, subject, magnitude, duration, delay, startDelegate, endDelegate);
    }
}
