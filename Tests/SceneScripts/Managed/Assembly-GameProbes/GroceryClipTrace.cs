using System.Collections.Generic;
using OrvelEngine;

// Writes, once per grocery and clip, that a grocery's expression clip has moved its body: while
// the face plays a clip, the body object (the model the clips animate) leaves its rest pose.
// "grocery clip: <grocery> <clip>" lines; a clip that plays without moving the body writes none.
public class GroceryClipTrace : MonoBehaviour
{
    public const string Prefix = "grocery clip: ";

    readonly HashSet<string> m_Written = new HashSet<string>();

    static bool AtRest(Transform body)
    {
        return (body.localScale - Vector3.one).magnitude < 0.01f && body.localPosition.magnitude < 0.01f
            && Mathf.Abs(Quaternion.Dot(body.localRotation, Quaternion.identity)) > 0.99999f;
    }

    void Update()
    {
        foreach (Object found in FindObjectsOfType(typeof(QOB_GroceryAnim)))
        {
            QOB_GroceryAnim face = found as QOB_GroceryAnim;
            if (face == null || face.playingClips == null || face.playingClips.Count == 0)
                continue;
            Transform body = face.transform.Find(GameNames.AnimatedBodyObject);
            if (body == null || AtRest(body))
                continue;
            foreach (FaceExpression e in face.playingClips)
            {
                if (e == null || e.clip == null)
                    continue;
                string line = face.name + " " + e.clip.name;
                if (m_Written.Add(line))
                    Debug.Log(Prefix + line);
            }
        }
    }
}
