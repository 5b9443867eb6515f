using OrvelEngine;

// Tweens an audio source's pitch.
public class YqAnimAudioPitch : YqAnimAudioValue
{
    public YqAnimAudioPitch() { kind = ANIM_TYPE.AudioPitch; }

    public static YqAnimAudioPitch Run(AudioSource subject, VALUE_MODE mode, float start, float end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimAudioPitch>(ANIM_TYPE.AudioPitch, subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    public static YqAnimAudioPitch RunTo(AudioSource subject, VALUE_MODE mode, float end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return RunTo<YqAnimAudioPitch>(ANIM_TYPE.AudioPitch, subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    protected override float Read() { return subject.pitch; }

    protected override void Write(float value) { subject.pitch = value; }
}
