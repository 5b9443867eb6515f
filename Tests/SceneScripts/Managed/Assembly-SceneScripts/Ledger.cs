using OrvelEngine;

// A script only a second level uses: its script asset is first read when that level loads.
public class Ledger : MonoBehaviour
{
    public string[] entries;
    public Market.Till till;
    // Not a stored kind: a description cannot name it.
    public long total;
}
