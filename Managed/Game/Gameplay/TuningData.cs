using OrvelEngine;

// The game mode's belt and spawner settings, a data component on the mode's own object. The field
// order is the stored format.
public class TuningData : MonoBehaviour
{
    // 1: groceries move without spacing while playing.
    public int beltMode;
    public bool prefillBelt;
    public bool killAreaOn;
    public float startPause;
    public float spawnInterval = 2.0f;
    public float startSpeed = 2.0f;
    public float speedUpDelay;
    public float speedUpRate;
    public float beltMaxSpeed = 8.0f;
    public float blockedPause;
}
