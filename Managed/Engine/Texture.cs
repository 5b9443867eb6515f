namespace OrvelEngine
{
    // Base of the texture assets scripts hold.
    public class Texture : Object
    {
    }
}
