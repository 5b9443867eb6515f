using OrvelEngine;

// A push button that opens a web address, after its delay, when it fires and the device is
// online; offline the firing has no effect.
public class UIUrlButton : UIPushButton
{
    public string url;

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (deleted)
            return;
        base.ProcessInput(ref pointer);
        if (controlEnabled && !hidden && pointer.kind == invokeEvent)
            Invoke(SpriteKitNames.OpenUrlMethod, invokeDelay);
    }

    public void OpenUrl()
    {
        if (Application.internetReachability != NetworkReachability.NotReachable)
            Application.OpenURL(url);
    }

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UIUrlButton button = source as UIUrlButton;
        if (button != null && (flags & ControlCopyFlags.Settings) != 0)
            url = button.url;
    }

    public static new UIUrlButton Create(string name, Vector3 position)
    {
        return CreateSprite<UIUrlButton>(name, position, Quaternion.identity);
    }

    public static new UIUrlButton Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UIUrlButton>(name, position, rotation);
    }
}
