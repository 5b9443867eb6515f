using OrvelEngine;

namespace Market
{
    // A script in a namespace, named by its full name.
    public class Till : MonoBehaviour
    {
        public string cashier = "nobody";
        public Shelf nearest;
    }
}
