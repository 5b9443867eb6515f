using System;
using System.Collections.Generic;
using OrvelEngine;

// A push button that loads a scene in the background when it fires: after its delay, or once an
// optional loading panel has been brought in (through its stack when it has one), the load starts
// one frame later.
//
// One load per button: firings are ignored from the one that starts a load until that load has
// begun loading and is done (or could not start), so repeated taps never queue several loads or
// attach the loading panel's handler more than once.
public class UISceneLoadButton : UIPushButton
{
    public string sceneName;
    public UIPanelBase loadingPanel;
    // From the firing until the load is asked for.
    bool waiting;
    AsyncOperation loading;

    public bool LoadPending { get { return waiting || (loading != null && !loading.isDone); } }

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (deleted)
            return;
        base.ProcessInput(ref pointer);
        if (!controlEnabled || hidden || pointer.kind != invokeEvent || LoadPending)
            return;
        if (loadingPanel != null)
        {
            // A holder that is not a stack rejects the firing (an invalid cast) before anything is
            // attached or loaded.
            UIPanelStack stack = (UIPanelStack)loadingPanel.Holder;
            waiting = true;
            loadingPanel.AddTransitionEndDelegate(OnLoadingPanelShown);
            if (stack != null)
                stack.ShowPanel(loadingPanel);
            else
                loadingPanel.RunTransition((int)UIPanelBase.TransitionKind.InForward);
            return;
        }
        waiting = true;
        Invoke(SpriteKitNames.StartLoadingMethod, invokeDelay);
    }

    public void StartLoading() { StartCoroutine(LoadSceneRoutine()); }

    public void OnLoadingPanelShown(UIPanelBase panel, YqTransition transition) { StartCoroutine(LoadSceneRoutine()); }

    public IEnumerator<object> LoadSceneRoutine() { return new LoadLevelNextFrame(this); }

    void BeginLoad()
    {
        waiting = false;
        loading = Application.LoadLevelAsync(sceneName);
    }

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UISceneLoadButton button = source as UISceneLoadButton;
        if (button == null || (flags & ControlCopyFlags.Settings) == 0)
            return;
        sceneName = button.sceneName;
        loadingPanel = button.loadingPanel;
    }

    public static new UISceneLoadButton Create(string name, Vector3 position)
    {
        return CreateSprite<UISceneLoadButton>(name, position, Quaternion.identity);
    }

    public static new UISceneLoadButton Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UISceneLoadButton>(name, position, rotation);
    }

    // Waits one frame, then starts loading the button's scene in the background. The operation is
    // kept by the button only to know when its load is over.
    public sealed class LoadLevelNextFrame : YqCoroutineStep
    {
        readonly UISceneLoadButton owner;

        public LoadLevelNextFrame(UISceneLoadButton owner) { this.owner = owner; }

        protected override bool Step(int resumeAt)
        {
            switch (resumeAt)
            {
                case 0:
                    return Yield(null, 1);
                case 1:
                    owner.BeginLoad();
                    return false;
                default:
                    return false;
            }
        }
    }
}
