namespace OrvelEngine
{
    // A renderer whose mesh follows bone transforms.
    public class SkinnedMeshRenderer : Renderer
    {
    }
}
