using OrvelEngine;

// One movable pupil, a child of the eye (its socket) it sits in. It is moved towards a point or
// in a direction, never farther from rest than its size allows, and eases back to rest: it holds
// for the first part of the return, then slows into place. Only x and y are moved.
public class EyePupil : MonoBehaviour
{
    public const float SizeShrink = 0.115f;

    public Component socket;
    public Vector2 lookDelta;
    public Vector3 restOffset;
    public bool updateEnabled = true;
    public Vector3 targetPosition;
    public Vector3 restLocalPosition;
    public Vector3 restLocalScale;
    public Vector3 currentScale;
    public float pupilScale = 1.0f;
    public float offset;
    public float maxOffset = 0.43f;
    public float offsetDivisor = 1.0f;
    public bool returning;
    public float returnTimer;
    public float returnDuration = 1.0f;
    public float returnHold = 0.5f;
    public Vector3 returnFrom;
    public Vector3 returnTo;

    void Start()
    {
        Transform parent = transform.parent;
        socket = parent != null ? (Component)parent : transform;
        restLocalPosition = transform.localPosition;
        restLocalScale = transform.localScale;
    }

    void Update()
    {
        if (updateEnabled)
            UpdateReturn();
    }

    // The farthest the pupil may move from rest at its current size.
    public float Limit() { return Mathf.Max(maxOffset - pupilScale * SizeShrink, 0); }

    Transform Socket() { return socket != null ? socket.transform : transform.parent; }

    public void FollowPoint(Vector3 point)
    {
        returning = false;
        Transform s = Socket();
        Vector3 origin = s != null ? s.position : Vector3.zero;
        restOffset = s != null ? s.rotation * restLocalPosition : restLocalPosition;
        lookDelta = new Vector2(point.x - (origin.x + restOffset.x), point.y - (origin.y + restOffset.y));
        float divisor = offsetDivisor != 0 ? offsetDivisor : 1.0f;
        offset = Mathf.Clamp(lookDelta.magnitude / divisor, 0, Limit());
        float length = lookDelta.magnitude;
        lookDelta = length > 1e-5f ? lookDelta / length : Vector2.zero;
        Vector3 p = origin + restOffset;
        p.x += lookDelta.x * offset;
        p.y += lookDelta.y * offset;
        targetPosition = p;
        transform.position = p;
    }

    public void LookInDirection(Vector3 direction)
    {
        returning = false;
        Transform s = Socket();
        Vector3 origin = s != null ? s.position : Vector3.zero;
        restOffset = s != null ? s.rotation * restLocalPosition : restLocalPosition;
        if (s != null)
            restOffset = Vector3.Scale(restOffset, s.lossyScale);
        offset = Limit();
        Vector3 p = origin + restOffset;
        p.x += direction.x * offset;
        p.y += direction.y * offset;
        targetPosition = p;
        transform.position = p;
    }

    public void Offset(float x, float y)
    {
        returning = false;
        Transform s = Socket();
        Vector3 origin = s != null ? s.position : Vector3.zero;
        transform.position = origin + restLocalPosition + new Vector3(x, y, 0);
    }

    public void StartReturn()
    {
        returnFrom = transform.localPosition;
        returnTo = restLocalPosition;
        returnTimer = 0;
        returning = true;
    }

    public void UpdateReturn()
    {
        if (!returning)
            return;
        returnTimer += Time.deltaTime;
        if (returnTimer > returnDuration)
        {
            ApplyReturn(1.0f);
            returning = false;
        }
        else
            ApplyReturn(returnDuration > 0 ? returnTimer / returnDuration : 1.0f);
    }

    // Still for the hold fraction, then a sine ease into rest.
    public static float ReturnFraction(float t, float hold)
    {
        if (hold >= 1.0f)
            return t >= 1.0f ? 1.0f : 0.0f;
        float u = (Mathf.Clamp(t, hold, 1) - hold) / (1 - hold);
        return Mathf.Sin(1.5707964f * u);
    }

    void ApplyReturn(float t)
    {
        transform.localPosition = Vector3.Lerp(returnFrom, returnTo, ReturnFraction(t, returnHold));
    }

    public void SetScale(float s)
    {
        pupilScale = s;
        currentScale = new Vector3(restLocalScale.x * s, restLocalScale.y * s, restLocalScale.z * s);
        transform.localScale = currentScale;
    }

    public void SetUpdateEnabled(bool value) { updateEnabled = value; }
}
