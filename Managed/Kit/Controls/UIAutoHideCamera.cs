using System;
using System.Collections.Generic;
using OrvelEngine;

// Hides a camera's object after the controls it shows stop receiving input: every record that
// reaches OnControlInput (added as a control's input handler) cancels the hide that was waiting and,
// with auto-hide on, starts a new one that waits the hide delay and the end of that frame.
public class UIAutoHideCamera : MonoBehaviour
{
    public Camera cam;
    public bool autoHide = true;
    public float hideDelay;
    protected bool hidePending;

    public bool HidePending { get { return hidePending; } }

    public void OnControlInput(ref POINTER_INFO pointer)
    {
        hidePending = false;
        StopAllCoroutines();
        if (autoHide)
            StartCoroutine(new HideAfterDelay(this, hideDelay));
    }

    // Hides the camera's object at the end of this frame, when auto-hide is on.
    public void HideAtFrameEnd() { StartCoroutine(new HideAtEndOfFrame(this)); }

    void HideCamera()
    {
        if (cam != null)
            cam.gameObject.SetActive(false);
    }

    public sealed class HideAtEndOfFrame : YqCoroutineStep
    {
        readonly UIAutoHideCamera owner;

        public HideAtEndOfFrame(UIAutoHideCamera owner) { this.owner = owner; }

        protected override bool Step(int resumeAt)
        {
            switch (resumeAt)
            {
                case 0:
                    return Yield(new WaitForEndOfFrame(), 1);
                case 1:
                    if (owner.autoHide)
                        owner.HideCamera();
                    return false;
                default:
                    return false;
            }
        }
    }

    // Marks a hide as pending, waits the owner's hide delay (one frame for none) and the end of
    // that frame, then hides the camera if the hide is still pending. The delay it is given is not
    // read: the owner's is.
    public sealed class HideAfterDelay : YqCoroutineStep
    {
        readonly UIAutoHideCamera owner;

        public HideAfterDelay(UIAutoHideCamera owner, float delay) { this.owner = owner; }

        protected override bool Step(int resumeAt)
        {
            switch (resumeAt)
            {
                case 0:
                    owner.hidePending = true;
                    if (owner.hideDelay == 0f)
                        return Yield(null, 1);
                    return Yield(new WaitForSeconds(owner.hideDelay), 2);
                case 1:
                case 2:
                    return Yield(new WaitForEndOfFrame(), 3);
                case 3:
                    if (owner.hidePending)
                        owner.HideCamera();
                    return false;
                default:
                    return false;
            }
        }
    }
}
