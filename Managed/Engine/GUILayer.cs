using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // The component that lets a camera draw the screen-space GUI elements.
    public sealed class GUILayer : Behaviour
    {
        // The topmost element of this camera under the screen position, or null.
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }
}
