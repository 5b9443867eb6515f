using OrvelEngine;

// A trigger volume that takes groceries out of play (optionally as lost, event kind 3) and
// destroys any other body that enters it. Colliders without a rigid body are ignored.
public class KillZone : MonoBehaviour
{
    public bool raiseLost;

    void OnTriggerEnter(Collider other)
    {
        Rigidbody body = other != null ? other.attachedRigidbody : null;
        if (body == null)
            return;
        QOB_Grocery g = body.gameObject.GetComponent<QOB_Grocery>();
        if (g == null)
        {
            Destroy(body.gameObject);
            return;
        }
        // A grocery of several colliders enters once per collider; it leaves play once.
        if (g.fragility != null && g.fragility.removeNow)
            return;
        if (raiseLost)
            EventDispatcher.Raise(new GroceryLostEvent(g.record));
        g.RemoveFromPlay();
    }
}
