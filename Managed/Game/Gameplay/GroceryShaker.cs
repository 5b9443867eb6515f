using OrvelEngine;

// Kicks any grocery that touches it out of play: an optional effect at the grocery, the tossed
// layer, and a free rigid body with gravity, a random impulse and a spin. One kick per contact.
public class GroceryShaker : MonoBehaviour
{
    public GameObject effectPrefab;

    void OnCollisionEnter(Collision collision)
    {
        if (collision == null || collision.collider == null)
            return;
        QOB_Grocery g = null;
        for (Transform t = collision.collider.transform; t != null && g == null; t = t.parent)
            g = t.GetComponent<QOB_Grocery>();
        if (g == null)
            return;
        if (effectPrefab != null)
            Instantiate(effectPrefab, g.GetBounds().center, Quaternion.identity);
        GameUtil.SetLayerRecursively(g.gameObject, GameNames.TossedLayer);
        Rigidbody body = g.GetComponent<Rigidbody>();
        if (body == null)
            return;
        body.constraints = RigidbodyConstraints.None;
        body.useGravity = true;
        float a = Random.Range(-4.0f, 4.0f);
        float b = Random.Range(3.0f, 12.0f);
        body.AddForce(new Vector3(a, b, -5) * 2.0f, ForceMode.VelocityChange);
        body.AddTorque(new Vector3(10, 10, 10), ForceMode.VelocityChange);
    }
}
