using OrvelEngine;

// A radio button that shows a panel while it is on, so that a group of them works as tabs: the
// member switched on brings its panel in and the members the group switches off take theirs away.
// In toggle mode each firing tap opens or closes the panel instead and the value follows. When the
// panel belongs to a panel stack, the stack brings it in and dismisses it. A button without a panel
// is a plain radio button.
public class UIRadioPanelButton : UIRadioButton
{
    public UIPanelStack panelStack;
    public UIPanelBase panel;
    public bool toggleMode;
    public bool shownAtStart = true;
    public bool panelShown = true;
    protected bool handlingInput;

    public bool HandlingInput { get { return handlingInput; } }

    public override bool Value
    {
        get { return value; }
        set
        {
            base.SetValue(value);
            if (panel == null)
                return;
            if (toggleMode ? handlingInput : value == panelShown)
                return;
            if (panelStack != null)
            {
                if (value)
                    panelStack.ShowPanelDir(panel, (int)PanelDirection.Forward);
                else if (panelStack.Current == panel)
                    panelStack.HideCurrentDir((int)PanelDirection.Back);
            }
            else if (value)
                panel.Present();
            else
                panel.Withdraw();
            panelShown = value;
        }
    }

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (deleted)
            return;
        handlingInput = true;
        try
        {
            base.ProcessInput(ref pointer);
            if (controlEnabled && !hidden && panel != null && pointer.kind == invokeEvent)
                TogglePanel();
        }
        finally
        {
            handlingInput = false;
        }
    }

    public void TogglePanel()
    {
        if (panel == null)
            return;
        if (!toggleMode)
        {
            if (panelStack != null)
                panelStack.ShowPanelDir(panel, (int)PanelDirection.Forward);
            else
                panel.Present();
            return;
        }
        if (panelStack != null)
        {
            if (panelStack.Current == panel)
            {
                panelStack.HideCurrentDir((int)PanelDirection.Forward);
                panelShown = false;
            }
            else
            {
                panelStack.ShowPanel(panel);
                panelShown = true;
            }
        }
        else
        {
            if (panelShown)
                panel.Withdraw();
            else
                panel.Present();
            panelShown = !panelShown;
        }
        // The radio value alone: the panel is where it should be.
        base.SetValue(panelShown);
    }

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        if (Application.isPlaying)
        {
            if (panelStack == null && panel != null && panel.Holder != null)
            {
                panelStack = panel.Holder as UIPanelStack;
                if (panelStack == null)
                    Debug.LogError(SpriteKitNames.TabPanelHolderError + name, this);
            }
            panelShown = shownAtStart;
            Value = shownAtStart;
        }
        if (batched && hidden)
            Hide(true);
    }

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        UIRadioPanelButton other = source as UIRadioPanelButton;
        // The source's value as it was: the radio copy may join its group and switch it off.
        bool sourceValue = other != null && other.value;
        base.CopySelected(source, flags);
        if (other == null)
            return;
        if ((flags & ControlCopyFlags.Settings) != 0)
        {
            toggleMode = other.toggleMode;
            panelStack = other.panelStack;
            panel = other.panel;
            shownAtStart = other.shownAtStart;
        }
        if ((flags & ControlCopyFlags.State) != 0 && Application.isPlaying)
            Value = sourceValue;
    }

    public static new UIRadioPanelButton Create(string name, Vector3 position)
    {
        return CreateSprite<UIRadioPanelButton>(name, position, Quaternion.identity);
    }

    public static new UIRadioPanelButton Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UIRadioPanelButton>(name, position, rotation);
    }
}
