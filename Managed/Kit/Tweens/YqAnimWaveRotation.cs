using OrvelEngine;

// Decaying sines of the local Euler angles (degrees), per axis, around their rest value.
public class YqAnimWaveRotation : YqAnimWaveEffect
{
    public YqAnimWaveRotation()
    {
        kind = ANIM_TYPE.WaveRotation;
        property = Property.Rotation;
    }

    public static YqAnimWaveRotation Run(GameObject subject, Vector3 magnitude, Vector3 cycles, float duration, float delay,
        YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimWaveRotation>(ANIM_TYPE.WaveRotation, subject, magnitude, cycles, duration, delay, startDelegate, endDelegate);
    }
}
