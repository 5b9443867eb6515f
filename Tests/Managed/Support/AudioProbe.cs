using System.Runtime.CompilerServices;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The runner's audio manager: the engine's audio over its null output, the kit output captured
    // from Start, mixed only by Mix.
    public static class AudioProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Start();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Stop();

        // The manager's frame update (scheduled starts, listeners, sources), mixing nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Update();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Mix(int frames);

        // Mix, on the kit's mixer thread (filters and readers run there).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MixOnMixerThread(int frames);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPaused(bool paused);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long MixerClock();

        // Measures of the captured output of one channel (0 left, 1 right) over frames [begin, end).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern double Rms(int channel, int begin, int end);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int FirstSounding(int channel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LastSounding(int channel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ZeroCrossings(int channel, int begin, int end);

        // The longest run of silent frames of one output channel over captured frames [begin, end).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LongestSilentRun(int channel, int begin, int end);

        // A decoded 16-bit clip of a cosine tone.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AudioClip ToneClip(float seconds, float amplitude, float frequency, int channels);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LastError();
    }
}
