using OrvelEngine;

// A steady sine of the local Euler angles along the amplitude vector; negative amplitudes and cycle
// counts are used as they are (they reverse the swing).
public class YqAnimSpinRotation : YqAnimSwingEffect
{
    public YqAnimSpinRotation()
    {
        kind = ANIM_TYPE.SpinRotation;
        property = Property.Rotation;
    }

    public static YqAnimSpinRotation Run(GameObject subject, Vector3 magnitude, float cycleCount, float duration, float delay,
        YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimSpinRotation>(ANIM_TYPE.SpinRotation, subject, magnitude, cycleCount, duration, delay, startDelegate, endDelegate);
    }

    protected override void DrawRandomValues() { }
}
