using System.Collections.Generic;
using OrvelEngine;

// Steers the groceries the bag handed to physics: one common gravity vector written into each
// grocery, whose body applies it in every physics step (the physics world's gravity is never
// changed). The sideways part follows how far the device was tilted since start, up to 30 units
// per second squared at 45 degrees; the downward part is the world gravity's. Where no
// accelerometer reports (zero acceleration), the arrow keys steer instead; with an accelerometer
// the key step stays out, since with no key held it would write straight down over the tilt.
public class TiltGravity : MonoBehaviour
{
    public List<QOB_Grocery> groceries;
    public Vector3 referenceAcceleration;
    public Vector3 keyDirection = new Vector3(0, -1, 0);

    public const int RightArrow = 275;
    public const int LeftArrow = 276;
    public const float SideAcceleration = 30.0f;

    void Start()
    {
        referenceAcceleration = Input.acceleration;
        keyDirection = new Vector3(0, -1, 0);
    }

    public void SetGroceries(List<GroceryRecord> records)
    {
        List<QOB_Grocery> list = new List<QOB_Grocery>(records.Count);
        Vector3 gravity = Physics.gravity;
        foreach (GroceryRecord r in records)
        {
            QOB_Grocery g = r.owner;
            if (g == null || list.Contains(g))
                continue;
            list.Add(g);
            g.acceleration = gravity;
        }
        groceries = list;
    }

    public void ResetGravity()
    {
        if (groceries == null)
            return;
        Vector3 gravity = Physics.gravity;
        foreach (QOB_Grocery g in groceries)
            if (g != null)
                g.acceleration = gravity;
    }

    void Update()
    {
        if (groceries == null)
            return;
        if (Input.acceleration != Vector3.zero)
            TiltStep();
        else
            KeyStep();
    }

    // The signed angle of a tilt: positive when a.x grew against the reference, negative when it
    // shrank or stayed the same.
    public static float SignedTiltAngle(Vector3 reference, Vector3 a)
    {
        float angle = Vector3.Angle(reference, a);
        float dx = reference.x - a.x;
        if (dx != 0)
            angle *= System.Math.Sign(dx);
        return -angle;
    }

    public static Vector3 Steer(float signedAngle)
    {
        Vector3 g = new Vector3(0, -1, 0);
        g.x = SideAcceleration * Mathf.Lerp(-1, 1, (signedAngle + 45) / 90);
        g.y = -Mathf.Abs(Physics.gravity.y);
        g.z = 0;
        return g;
    }

    void Apply(Vector3 g)
    {
        foreach (QOB_Grocery grocery in groceries)
            if (grocery != null)
                grocery.acceleration = g;
    }

    public void TiltStep()
    {
        if (groceries == null)
            return;
        Vector3 a = Input.acceleration;
        if (!(a != Vector3.zero))
            return;
        Apply(Steer(SignedTiltAngle(referenceAcceleration, a)));
    }

    public void KeyStep()
    {
        if (groceries == null)
            return;
        if (Input.GetKey((KeyCode)RightArrow))
            keyDirection = Vector3.RotateTowards(keyDirection, new Vector3(-1, 0, 0), 0.5f, 0.5f);
        else if (Input.GetKey((KeyCode)LeftArrow))
            keyDirection = Vector3.RotateTowards(keyDirection, new Vector3(1, 0, 0), 0.5f, 0.5f);
        float angle = Vector3.Angle(new Vector3(0, -1, 0), keyDirection);
        float dx = -keyDirection.x;
        if (dx != 0)
            angle *= System.Math.Sign(dx);
        Apply(Steer(angle));
    }
}
