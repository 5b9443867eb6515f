using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // A screen-space element drawn by the cameras' GUI layers (a texture or a text).
    public class GUIElement : Behaviour
    {
        // Whether the screen position's x and y lie inside the element for the whole window.
        public bool HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_HitTest(GUIElement self, ref Vector3 screenPosition, Camera camera);
    }
}
