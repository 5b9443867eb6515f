namespace OrvelEngine
{
    // Vertex channels and sub-mesh indices.
    public sealed class Mesh : Object
    {
    }
}
