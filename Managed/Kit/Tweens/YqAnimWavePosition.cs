using OrvelEngine;

// Decaying sines of the local position, per axis, around its rest value.
public class YqAnimWavePosition : YqAnimWaveEffect
{
    public YqAnimWavePosition()
    {
        kind = ANIM_TYPE.WavePosition;
        property = Property.Position;
    }

    public static YqAnimWavePosition Run(GameObject subject, Vector3 magnitude, Vector3 cycles, float duration, float delay,
        YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimWavePosition>(ANIM_TYPE.WavePosition, subject, magnitude, cycles, duration, delay, startDelegate, endDelegate);
    }
}
