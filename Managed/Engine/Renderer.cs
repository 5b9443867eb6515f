namespace OrvelEngine
{
    // Draws its game object with its materials.
    public class Renderer : Component
    {
    }
}
