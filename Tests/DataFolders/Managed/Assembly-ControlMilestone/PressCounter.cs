using OrvelEngine;

// What a new user writes beside a push button of the kit: the button calls Pressed by name when
// it is tapped, and the counter logs every call. At start it gives the scene's button its label.
public class PressCounter : MonoBehaviour
{
    public string label = "PLAY";
    public int presses;

    void Start()
    {
        UIPushButton button = (UIPushButton)FindObjectOfType(typeof(UIPushButton));
        if (button != null)
            button.Text = label;
    }

    public void Pressed()
    {
        ++presses;
        Debug.Log("Play pressed " + presses);
    }
}
