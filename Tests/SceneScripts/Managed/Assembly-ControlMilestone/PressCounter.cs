using OrvelEngine;

// What a new user writes beside a push button of the kit: the button calls Pressed by name when
// it is tapped, and the counter logs every call. At start it gives its button (a field the scene
// sets, naming the button that names this counter back) its label.
public class PressCounter : MonoBehaviour
{
    public string label = "PLAY";
    public UIPushButton button;
    public int presses;

    void Start()
    {
        if (button != null)
            button.Text = label;
        else
            Debug.LogError("The counter's button field is empty");
    }

    public void Pressed()
    {
        ++presses;
        Debug.Log("Play pressed " + presses);
    }
}
