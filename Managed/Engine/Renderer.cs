using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // Draws its game object with its materials.
    //
    // sharedMaterial is the first material slot as it is; material is the renderer's own copy of
    // it, made on first access and stored in the slot, so that tinting it leaves every other
    // renderer of the shared material alone.
    public class Renderer : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Null without material slots; setting gives the renderer at least one slot (longer
        // lists keep their length) and stores the material itself in the first.
        public extern Material sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The world-space box around what the renderer draws.
        public Bounds bounds
        {
            get
            {
                Bounds value;
                INTERNAL_get_bounds(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_bounds(out Bounds value);
    }
}
