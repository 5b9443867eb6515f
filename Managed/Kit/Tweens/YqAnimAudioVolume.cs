using OrvelEngine;

// Tweens an audio source's volume.
public class YqAnimAudioVolume : YqAnimAudioValue
{
    public YqAnimAudioVolume() { kind = ANIM_TYPE.AudioVolume; }

    public static YqAnimAudioVolume Run(AudioSource subject, VALUE_MODE mode, float start, float end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimAudioVolume>(ANIM_TYPE.AudioVolume, subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    public static YqAnimAudioVolume RunTo(AudioSource subject, VALUE_MODE mode, float end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return RunTo<YqAnimAudioVolume>(ANIM_TYPE.AudioVolume, subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    protected override float Read() { return subject.volume; }

    protected override void Write(float value) { subject.volume = value; }
}
