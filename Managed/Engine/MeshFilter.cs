namespace OrvelEngine
{
    // Holds the mesh its game object's renderer draws.
    public sealed class MeshFilter : Component
    {
    }
}
