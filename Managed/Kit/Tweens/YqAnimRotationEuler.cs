using OrvelEngine;

// Tweens the local Euler angles (degrees) of a game object; the rotation message follows every write.
public class YqAnimRotationEuler : YqAnimVectorValue
{
    public YqAnimRotationEuler() { kind = ANIM_TYPE.RotationEuler; }

    public static YqAnimRotationEuler Run(GameObject subject, VALUE_MODE mode, Vector3 start, Vector3 end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimRotationEuler>(ANIM_TYPE.RotationEuler, subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    public static YqAnimRotationEuler RunTo(GameObject subject, VALUE_MODE mode, Vector3 end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return RunTo<YqAnimRotationEuler>(ANIM_TYPE.RotationEuler, subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    protected override Vector3 Read() { return transform.localEulerAngles; }

    protected override void Write(Vector3 value)
    {
        transform.localEulerAngles = value;
        transform.BroadcastMessage(YqTweenMessages.Rotation, SendMessageOptions.ReceiverOptional);
    }

    protected override void WriteQuietly(Vector3 value) { transform.localEulerAngles = value; }
}
