using OrvelEngine;

// Brings in the kit panel on its own object when it starts.
public class AutoPresentPanel : MonoBehaviour
{
    public const string NoPanelError = "AutoPresentPanel: no panel on ";

    void Start()
    {
        UIPanelBase panel = GetComponent<UIPanelBase>();
        if (panel == null)
        {
            Debug.LogError(NoPanelError + name, this);
            return;
        }
        panel.Present();
    }
}
