using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // A set of layers, one bit per layer 0..31. The names are the tag manager's.
    public struct LayerMask
    {
        private int m_Mask;

        public static implicit operator int(LayerMask mask)
        {
            return mask.m_Mask;
        }

        public static implicit operator LayerMask(int intVal)
        {
            LayerMask mask;
            mask.m_Mask = intVal;
            return mask;
        }

        // "" for an unnamed layer; a layer outside 0..31 logs "Layer index out of bounds" and
        // gives "".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LayerToName(int layer);

        // -1 when no layer has exactly that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NameToLayer(string layerName);
    }
}
