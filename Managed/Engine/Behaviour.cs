using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // A component that can be switched on and off; disabled behaviours get no update calls.
    public partial class Behaviour : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
