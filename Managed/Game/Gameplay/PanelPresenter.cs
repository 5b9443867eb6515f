using OrvelEngine;

// Presents one kit panel when the scene starts.
public class PanelPresenter : MonoBehaviour
{
    public UIPanelBase panel;

    void Start()
    {
        if (panel != null)
            panel.Present();
        else
            Debug.LogError(name + ": the panel presenter has no panel");
    }
}
