using OrvelEngine;

// Scripts of the Animator's script-message tests. Each writes what it receives into
// AnimatorCalls.log, which the native tests read and clear.
public static class AnimatorCalls
{
    public static string log = "";
}

// Owns the root motion: on every "OnAnimatorMove" moves its object a quarter unit along x.
public class MoveOwner : MonoBehaviour
{
    void OnAnimatorMove()
    {
        AnimatorCalls.log += "move;";
        transform.position = transform.position + new Vector3(0.25f, 0, 0);
    }
}

// Implements neither Animator message: the Animator moves the object itself.
public class Bystander : MonoBehaviour
{
    void Update()
    {
        AnimatorCalls.log += "update;";
    }
}

// Records the layer of every "OnAnimatorIK".
public class IKRecorder : MonoBehaviour
{
    void OnAnimatorIK(int layer)
    {
        AnimatorCalls.log += "ik " + layer + ";";
    }
}

// On its second "OnAnimatorMove" destroys the game object named victim (another Animator's, later
// in the list); on its third "OnAnimatorIK" disables its own Animator.
public class AnimatorSaboteur : MonoBehaviour
{
    public static string victim = "";
    int moves;
    int iks;

    void OnAnimatorMove()
    {
        if (++moves == 2)
            DestroyImmediate(GameObject.Find(victim));
    }

    void OnAnimatorIK(int layer)
    {
        AnimatorCalls.log += "ik " + layer + ";";
        if (++iks == 3)
            GetComponent<Animator>().enabled = false;
    }
}

// On its first "OnAnimatorIK" destroys its object's first child, a subtree of transforms that its
// Animator binds and writes later in the same pass.
public class ChildBreaker : MonoBehaviour
{
    bool broken;

    void OnAnimatorIK(int layer)
    {
        if (broken)
            return;
        broken = true;
        AnimatorCalls.log += "break " + layer + ";";
        DestroyImmediate(transform.GetChild(0).gameObject);
    }
}
