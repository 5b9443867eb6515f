using OrvelEngine;

// Marks a collider that blocks picking groceries through it (in goal kind 7).
public class PickBlocker : MonoBehaviour
{
}
