using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // Holds the mesh its game object's renderer draws; setting it hands the mesh to the game
    // object's mesh renderer at once.
    public sealed class MeshFilter : Component
    {
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
