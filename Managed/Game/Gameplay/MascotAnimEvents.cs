using OrvelEngine;

// Sits on the mascot's animated prop and hands the events of its clips to the MascotAnimator of
// the parent object.
public class MascotAnimEvents : MonoBehaviour
{
    public MascotAnimator mascot;

    MascotAnimator FindMascot()
    {
        Transform parent = transform.parent;
        mascot = parent != null ? parent.GetComponent<MascotAnimator>() : null;
        if (mascot == null)
            Debug.LogError(name + ": the mascot prop's parent has no mascot animator; the clip event is dropped");
        return mascot;
    }

    public void OnEventHide()
    {
        if (FindMascot() != null)
            mascot.HideProp();
    }

    public void OnEventIdleA()
    {
        if (FindMascot() != null)
            mascot.ScheduleIdleA();
    }

    public void OnEventIdleB()
    {
        if (mascot == null)
            FindMascot();
        if (mascot != null)
            mascot.ScheduleIdleB();
    }
}
