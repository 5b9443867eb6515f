using OrvelEngine;

// A new user's name field: the keyboard opens on a tap, and the name typed there is logged once
// the keyboard is done.
public class NameField : MonoBehaviour
{
    string playerName = "Player";

    void OnGUI()
    {
        playerName = GUI.TextField(new Rect(10, 10, 200, 40), playerName, 12);
        if (GUI.changed)
            Debug.Log("Name set to " + playerName);
    }
}
