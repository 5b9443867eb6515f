using OrvelEngine;

// Runs coroutines (StartCoroutine) for kit code that is not itself a component; lives on the
// kit's holder object.
public sealed class CoroutineSurrogate : MonoBehaviour
{
}
