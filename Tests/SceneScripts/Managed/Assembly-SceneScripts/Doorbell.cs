using OrvelEngine;

// A script answering a mouse message: a build given this assembly has the player send them.
public class Doorbell : MonoBehaviour
{
    public int rings;

    void OnMouseUpAsButton()
    {
        rings++;
    }
}
