using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // Base of the texture assets scripts hold. The size is the texture's data size, read from
    // the native texture on every call (nothing is cached on this side).
    public class Texture : Object
    {
        public virtual int width
        {
            get { return Internal_GetWidth(this); }
        }

        public virtual int height
        {
            get { return Internal_GetHeight(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetWidth(Texture texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int Internal_GetHeight(Texture texture);
    }
}
