using OrvelEngine;

// Tweens the local position of a game object; the position message follows every write.
public class YqAnimPosition : YqAnimVectorValue
{
    public YqAnimPosition() { kind = ANIM_TYPE.Position; }

    public static YqAnimPosition Run(GameObject subject, VALUE_MODE mode, Vector3 start, Vector3 end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimPosition>(ANIM_TYPE.Position, subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    public static YqAnimPosition RunTo(GameObject subject, VALUE_MODE mode, Vector3 end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return RunTo<YqAnimPosition>(ANIM_TYPE.Position, subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    protected override Vector3 Read() { return transform.localPosition; }

    protected override void Write(Vector3 value)
    {
        transform.localPosition = value;
        transform.BroadcastMessage(YqTweenMessages.Position, SendMessageOptions.ReceiverOptional);
    }

    protected override void WriteQuietly(Vector3 value) { transform.localPosition = value; }
}
