using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // The playback state of one clip in one Animation component: one object per native state,
    // equal to null once the state is gone.
    public sealed class AnimationState : NativeStateHandle
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Set at once, without a fade.
        public extern float weight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern WrapMode wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The time as a fraction of the state's length.
        public extern float normalizedTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float speed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern AnimationBlendMode blendMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
