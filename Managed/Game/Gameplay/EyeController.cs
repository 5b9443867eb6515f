using OrvelEngine;

// The pair of eyes of a grocery or critter: the pupils follow a touching finger, the dragged
// grocery (or one fixed grocery), and glance at random points after a while without either;
// after each look they ease back to rest. Main thread only.
public class EyeController : MonoBehaviour
{
    public static readonly FloatRange PupilScaleRange = new FloatRange(0.8f, 2.7f);
    public static readonly FloatRange GlanceIntervalRange = new FloatRange(2.0f, 5.0f);
    public const float IdleDelay = 3.0f;

    public Transform cachedTransform;
    public QOB_Grocery watched;
    public EyePupil pupilA;
    public EyePupil pupilB;
    public QOB_Grocery fixedTarget;
    public Vector3 targetPoint;
    public Vector3 lookDirection;
    public bool visible = true;
    public int glanceMode;
    public bool watching;
    public bool glancePending;
    public float glanceTimer;
    public float glanceWait;
    public bool lookAtFixedTarget;

    // Hides or shows the pair. Eyes on their own object switch that object; a controller that
    // sits on the grocery itself switches its pupils and its own steps, never the grocery.
    public void SetVisible(bool value)
    {
        visible = value;
        if (GetComponent<QOB_Grocery>() == null)
        {
            gameObject.SetActive(value);
            return;
        }
        enabled = value;
        if (pupilA != null) pupilA.gameObject.SetActive(value);
        if (pupilB != null) pupilB.gameObject.SetActive(value);
    }

    public void SetScale(float s)
    {
        if (pupilA != null) pupilA.SetScale(s);
        if (pupilB != null) pupilB.SetScale(s);
    }

    public void SetPupilScale(float t)
    {
        SetScale(PupilScaleRange.min + t * (PupilScaleRange.max - PupilScaleRange.min));
    }

    public void ScheduleGlance()
    {
        glanceTimer = 0;
        glanceWait = GlanceIntervalRange.Random();
        glancePending = true;
    }

    public void CancelGlance()
    {
        glancePending = false;
        glanceTimer = 0;
    }

    void Update()
    {
        TrackingStep();
        TouchStep();
        GlanceStep();
    }

    void StartReturns()
    {
        if (pupilA != null) pupilA.StartReturn();
        if (pupilB != null) pupilB.StartReturn();
    }

    void Follow(Vector3 point)
    {
        if (pupilA != null) pupilA.FollowPoint(point);
        if (pupilB != null) pupilB.FollowPoint(point);
    }

    void LookAt(QOB_Grocery g)
    {
        targetPoint = g.GetBounds().center;
        Vector3 d = targetPoint - transform.position;
        float length = d.magnitude;
        lookDirection = length > 1e-5f ? d / length : Vector3.zero;
        if (pupilA != null) pupilA.LookInDirection(lookDirection);
        if (pupilB != null) pupilB.LookInDirection(lookDirection);
    }

    void TrackingStep()
    {
        if (visible && !lookAtFixedTarget)
        {
            cachedTransform = transform;
            TrackDraggedGrocery();
        }
        if (lookAtFixedTarget)
            TrackFixedTarget();
    }

    static bool BeingPlaced(QOB_Grocery g)
    {
        return g.state == QOB_Grocery.StateReleased && g.falling;
    }

    void TrackDraggedGrocery()
    {
        DragController drag = GameRoot.get_DragController();
        bool held = drag != null && drag.IsDragging();
        if (watched == null)
        {
            if (watching)
            {
                StartReturns();
                watching = false;
            }
            if (held)
            {
                watched = drag.draggedGrocery;
                watching = true;
            }
            return;
        }
        glancePending = false;
        glanceTimer = 0;
        if (held && drag.draggedGrocery != watched)
            watched = drag.draggedGrocery;
        if (held || BeingPlaced(watched))
            LookAt(watched);
        else
        {
            StartReturns();
            watched = null;
            watching = false;
        }
    }

    void TrackFixedTarget()
    {
        if (fixedTarget != null)
        {
            LookAt(fixedTarget);
            watching = true;
        }
        else if (watching)
        {
            StartReturns();
            watching = false;
        }
    }

    void TouchStep()
    {
        int touches = Input.touchCount;
        Touch first = touches > 0 ? Input.GetTouch(0) : new Touch();
        if (Input.GetMouseButton(0) || touches > 0)
        {
            Vector3 screen = touches > 0 ? new Vector3(first.position.x, first.position.y, 0) : Input.mousePosition;
            screen.z = 0;
            Camera view = Camera.main;
            if (view != null)
                Follow(view.ScreenToWorldPoint(screen));
            glancePending = false;
            glanceTimer = 0;
        }
        // The mouse the platform emulates from the first finger goes up on a cancel too; it counts
        // only when no finger is reported, so a cancelled touch starts no return.
        if ((touches > 0 && first.phase == TouchStage.Ended) || (touches == 0 && Input.GetMouseButtonUp(0)))
        {
            StartReturns();
            glancePending = false;
            glanceTimer = 0;
        }
    }

    void GlanceStep()
    {
        float dt = Time.deltaTime;
        if (glancePending)
        {
            glanceTimer += dt;
            if (glanceTimer > glanceWait)
            {
                Vector3 d = Random.onUnitSphere;
                d.z = 0;
                float length = d.magnitude;
                d = length > 1e-5f ? d / length : Vector3.zero;
                Vector3 point = d * Random.Range(3, 10) + transform.position;
                Follow(point);
                StartReturns();
                ScheduleGlance();
            }
        }
        else if (glanceMode != 1)
        {
            glanceTimer += dt;
            if (glanceTimer > IdleDelay)
                ScheduleGlance();
        }
    }
}
