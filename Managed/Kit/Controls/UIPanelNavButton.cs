using System.Globalization;
using OrvelEngine;

// A push button that drives a panel stack when it fires: brings a named panel in, dismisses the
// current one, or steps through the stack. Without a stack of its own it binds, at its first
// firing, to the scene's first stack and keeps it. The navigation comes before the button's own
// state change, sounds, delayed call and change handlers.
public class UIPanelNavButton : UIPushButton
{
    public enum NavAction
    {
        ShowPanel = 0,
        ShowPanelForward = 1,
        ShowPanelBack = 2,
        DismissIfCurrent = 3,
        DismissCurrentPanel = 4,
        ToggleNamedPanel = 5,
        ShowNext = 6,
        ShowPrevious = 7,
        ShowPanelAtOnce = 8,
        DismissCurrentAtOnce = 9
    }

    public UIPanelStack targetStack;
    public string panelName;
    public int navAction;
    // Before acting, the router lets go of the firing pointer (the button hears a release away).
    public bool releasePointer = true;

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (deleted)
            return;
        if (!controlEnabled || hidden || pointer.kind != invokeEvent)
        {
            base.ProcessInput(ref pointer);
            return;
        }
        if (targetStack == null)
        {
            if (UIPanelStack.Instance() == null)
            {
                base.ProcessInput(ref pointer);
                return;
            }
            targetStack = UIPanelStack.Instance();
        }
        if (releasePointer && UIManager.Exists)
            UIManager.instance.ReleasePointer(pointer.index);
        Navigate(targetStack);
        base.ProcessInput(ref pointer);
    }

    bool CurrentIsNamed(UIPanelStack stack)
    {
        UIPanelBase current = stack.Current;
        return current != null && string.Compare(current.name, panelName, true, CultureInfo.CurrentCulture) == 0;
    }

    void Navigate(UIPanelStack stack)
    {
        switch ((NavAction)navAction)
        {
            case NavAction.ShowPanel:
                stack.ShowPanelNamed(panelName);
                break;
            case NavAction.ShowPanelForward:
                stack.ShowPanelNamedDir(panelName, (int)PanelDirection.Forward);
                break;
            case NavAction.ShowPanelBack:
                stack.ShowPanelNamedDir(panelName, (int)PanelDirection.Back);
                break;
            case NavAction.DismissIfCurrent:
                if (CurrentIsNamed(stack))
                    stack.HideCurrentDir((int)PanelDirection.Forward);
                break;
            case NavAction.DismissCurrentPanel:
                stack.HideCurrentDir((int)PanelDirection.Forward);
                break;
            case NavAction.ToggleNamedPanel:
                if (CurrentIsNamed(stack))
                    stack.HideCurrentDir((int)PanelDirection.Forward);
                else
                    stack.ShowPanelNamed(panelName);
                break;
            case NavAction.ShowNext:
                stack.ShowNext();
                break;
            case NavAction.ShowPrevious:
                stack.ShowPrevious();
                break;
            case NavAction.ShowPanelAtOnce:
                stack.PresentPanelNamed(panelName);
                break;
            case NavAction.DismissCurrentAtOnce:
                stack.WithdrawCurrentDir((int)PanelDirection.Forward);
                break;
        }
    }

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UIPanelNavButton button = source as UIPanelNavButton;
        if (button == null || (flags & ControlCopyFlags.Settings) == 0)
            return;
        targetStack = button.targetStack;
        navAction = button.navAction;
        panelName = button.panelName;
    }

    public static new UIPanelNavButton Create(string name, Vector3 position)
    {
        return CreateSprite<UIPanelNavButton>(name, position, Quaternion.identity);
    }

    public static new UIPanelNavButton Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UIPanelNavButton>(name, position, rotation);
    }
}
