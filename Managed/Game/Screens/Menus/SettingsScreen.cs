using System.Collections;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The settings screen of the menu scene: four link buttons and Back.
public class SettingsScreen : FlowScreen
{
    public UIPushButton backButton;
    public UIPushButton linkBButton, linkAButton, reachLinkButton;
    public UIControl3D linkCControl;
    public Component decoration;
    public UIPushButton spareButtonA, spareButtonB;
    public Object unusedA, unusedB;
    public UIPanelStack panelStack;

    // How far Back and link B stand inside the screen-edge markers, so neither touches the edge.
    public const float EdgeInset = 0.3f;

    public override GameState ShownState { get { return GameState.Settings; } }

    void Start()
    {
        Wire();
        foreach (UIPushButton spare in new[] { spareButtonA, spareButtonB })
            if (spare != null)
            {
                spare.ControlEnabled = false;
                spare.Hide(true);
            }
    }

    public void Wire()
    {
        if (backButton != null) backButton.SetInputHandler(OnBackTap);
        if (linkBButton != null) linkBButton.SetInputHandler(OnLinkBTap);
        if (reachLinkButton != null) reachLinkButton.SetInputHandler(OnReachLinkTap);
        if (linkAButton != null) linkAButton.SetInputHandler(OnLinkATap);
        if (linkCControl != null) linkCControl.SetInputHandler(OnLinkCTap);
    }

    public void Layout()
    {
        float left, right;
        if (!MenuNames.EdgeXs("The settings screen", out left, out right))
            return;
        // Back and link B stand clear of the screen's edges by the inset; the other links follow B.
        MenuNames.SetLocalX(backButton, left + EdgeInset);
        MenuNames.SetLocalX(linkBButton, right - EdgeInset);
        if (linkBButton != null)
        {
            Vector3 b = linkBButton.transform.localPosition;
            if (linkAButton != null)
                linkAButton.transform.localPosition = new Vector3(b.x - 2.25f, b.y, b.z);
            if (reachLinkButton != null)
                reachLinkButton.transform.localPosition = new Vector3(b.x - 4.55f, b.y, b.z);
        }
        MenuNames.SetLocalX(decoration, right + 1f);
    }

    static bool IsTap(ref POINTER_INFO p) { return MenuFlow.IsTap(ref p); }

    public static void ReturnToMenu() { MenuFlow.SetState(GameState.MainMenu); }

    public void OnBackTap(ref POINTER_INFO pointer)
    {
        if (IsTap(ref pointer))
            MenuFlow.Back(GameState.MainMenu);
    }

    public void OnLinkBTap(ref POINTER_INFO pointer) { if (IsTap(ref pointer)) { Tracking.LogScreenAction(6); ExternalLinks.OpenLinkB(); } }
    public void OnReachLinkTap(ref POINTER_INFO pointer) { if (IsTap(ref pointer)) { Tracking.LogScreenAction(4); ExternalLinks.OpenWithFallback(); } }
    public void OnLinkATap(ref POINTER_INFO pointer) { if (IsTap(ref pointer)) { Tracking.LogScreenAction(5); ExternalLinks.OpenLinkA(); } }
    public void OnLinkCTap(ref POINTER_INFO pointer) { if (IsTap(ref pointer)) ExternalLinks.OpenLinkC(); }

    public override IEnumerator Enter(GameState previous)
    {
        if (panelStack != null)
            panelStack.PresentPanelAt(1);
        Tracking.LogProgress(5);
        ScreenOrientationHelper.SetHandlers(() =>
        {
            ScreenOrientationHelper.ClearHandlers();
            ReturnToMenu();
        }, null, null);
        Layout();
        GameFlow.ButtonsEnabled = true;
        yield return null;
    }

    public override IEnumerator Leave(GameState next)
    {
        if (panelStack != null)
            panelStack.WithdrawCurrent();
        yield return null;
    }
}
