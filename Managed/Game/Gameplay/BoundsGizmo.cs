using OrvelEngine;

// A box on a grocery's child; the boxes together are the grocery's extent in the bag and its
// footprint of cells. The box follows quarter turns of its object: at 90 and 270 degrees width and
// height swap. The offset turns with the object at 90 degrees ((x, y) becomes (-y, x)); at 180
// and 270 degrees it is mapped as the stored content expects: (x, -y) at 180 and (y, x) at 270,
// which agrees with a full turn whenever a box is centred on its object in x. Keeping that mapping
// keeps every stored prefab's boxes where their authors put them.
public class BoundsGizmo : MonoBehaviour
{
    public Vector3 center = Vector3.zero;
    public Vector3 size = Vector3.one;
    public Bounds worldBounds;

    public Bounds GetWorldBounds()
    {
        UpdateBounds();
        return worldBounds;
    }

    public void UpdateBounds()
    {
        Transform t = transform;
        int z = Mathf.RoundToInt(t.rotation.eulerAngles.z);
        if (z == 360)
            z = 0;
        Vector3 s = t.lossyScale;
        Vector3 c = center;
        Vector3 d = size;
        if (z == 90 || z == 270)
        {
            d.x = size.y * s.y;
            d.y = size.x * s.x;
            c = z == 90 ? new Vector3(-center.y, center.x, center.z) : new Vector3(center.y, center.x, center.z);
        }
        else if (z == 0 || z == 180)
        {
            d.x = size.x * s.x;
            d.y = size.y * s.y;
            if (z == 180)
                c = new Vector3(center.x, -center.y, center.z);
        }
        c.x *= s.x;
        c.y *= s.y;
        c.z *= s.z;
        d.z *= s.z;
        worldBounds = new Bounds(t.position + c, d);
    }

    void OnDrawGizmos()
    {
        UpdateBounds();
        Vector3 lo = worldBounds.min, hi = worldBounds.max;
        Vector3[] corners = GameUtil.BoxCorners(lo, hi);
        for (int i = 0; i < GameUtil.BoxEdges.Length; i += 2)
            Gizmos.DrawLine(corners[GameUtil.BoxEdges[i]], corners[GameUtil.BoxEdges[i + 1]]);
    }
}
