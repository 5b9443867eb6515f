namespace OrvelEngine
{
    // A texture cameras render into.
    public sealed class RenderTexture : Texture
    {
    }
}
