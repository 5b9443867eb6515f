namespace OrvelEngine
{
    // The base of behaviour scripts. Its instance is the script component's managed object: the
    // engine creates it when the component is added or loaded, so the constructor does nothing.
    // The script members (coroutines, invokes, ...) live in the other parts of this class.
    public partial class MonoBehaviour : Behaviour
    {
        public MonoBehaviour()
        {
        }
    }
}
