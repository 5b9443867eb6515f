using OrvelEngine;

// A steady sine of the local position along the amplitude vector; a negative cycle count asks for
// a random one between 1 and its absolute value.
public class YqAnimWanderPosition : YqAnimSwingEffect
{
    public YqAnimWanderPosition()
    {
        kind = ANIM_TYPE.WanderPosition;
        property = Property.Position;
    }

    public static YqAnimWanderPosition Run(GameObject subject, Vector3 magnitude, float cycleCount, float duration, float delay,
        YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimWanderPosition>(ANIM_TYPE.WanderPosition, subject, magnitude, cycleCount, duration, delay, startDelegate, endDelegate);
    }

    protected override void DrawRandomValues()
    {
        magnitude = RandomIfNegative(magnitude);
        cycleCount = RandomIfNegative(cycleCount);
    }
}
