using OrvelEngine;

// A new user's first GUI: one button that counts its clicks.
public class PlayButton : MonoBehaviour
{
    int clicks;

    void OnGUI()
    {
        if (GUI.Button(new Rect(10, 10, 120, 40), "Play"))
        {
            clicks++;
            Debug.Log("Play clicked " + clicks);
        }
    }
}
