namespace OrvelEngine
{
    // Renders the scene from its transform.
    public sealed class Camera : Behaviour
    {
    }
}
