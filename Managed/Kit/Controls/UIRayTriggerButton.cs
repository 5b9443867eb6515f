using OrvelEngine;

// A push button that works the router's ray-pointer button: firing it presses the ray button once,
// or, with fire-while-active, holds it down while the button stays pressed.
public class UIRayTriggerButton : UIPushButton
{
    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (deleted)
            return;
        if (controlEnabled && !hidden && UIManager.Exists)
        {
            // Written before this record moves the button: held while it was pressed, so the ray
            // button is released one record after the button leaves its pressed state.
            if (fireWhileActive)
                UIManager.instance.RayButtonOverride = buttonState == ButtonStates.Active ? 2 : 0;
            else if (pointer.kind == invokeEvent)
                UIManager.instance.RayButtonOverride = 1;
        }
        base.ProcessInput(ref pointer);
    }

    public static new UIRayTriggerButton Create(string name, Vector3 position)
    {
        return CreateSprite<UIRayTriggerButton>(name, position, Quaternion.identity);
    }

    public static new UIRayTriggerButton Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UIRayTriggerButton>(name, position, rotation);
    }
}
