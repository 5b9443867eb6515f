using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // When a listener measures its velocity: decided on first use (fixed step under a rigid body,
    // else every frame), in the fixed step, or every frame.
    public enum AudioVelocityUpdateMode
    {
        Auto = 0,
        Fixed = 1,
        Dynamic = 2,
    }

    // The ear of the scene.
    public sealed class AudioListener : Behaviour
    {
        public extern AudioVelocityUpdateMode velocityUpdateMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
