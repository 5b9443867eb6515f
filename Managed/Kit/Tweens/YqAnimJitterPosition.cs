using OrvelEngine;

// A random jitter of the local position: a new offset every frame within a spread that shrinks
// linearly from the amplitude to 0 over the pass.
public class YqAnimJitterPosition : YqAnimMagnitudeEffect
{
    protected Vector3 spread;
    protected float progress;

    public YqAnimJitterPosition()
    {
        kind = ANIM_TYPE.JitterPosition;
        property = Property.Position;
        pingPong = false;
    }

    public static YqAnimJitterPosition Run(GameObject subject, Vector3 magnitude, float duration, float delay,
        YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimJitterPosition>(ANIM_TYPE.JitterPosition, subject, magnitude, duration, delay, startDelegate, endDelegate);
    }

    protected override Vector3 Offset(float t)
    {
        progress = t;
        spread = magnitude - magnitude * t;
        return new Vector3(Random.Range(-spread.x, spread.x), Random.Range(-spread.y, spread.y), Random.Range(-spread.z, spread.z));
    }
}
