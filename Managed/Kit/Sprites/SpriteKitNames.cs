// The kit's fixed texts, in one place: every script that needs one of them, and the data-folder
// builder (which reads these constants from the compiled assembly, so a scene description can
// name them as {"kitText": "<constant>"}), take the same text from here. Only constant strings
// belong in this class: the builder reads nothing else of it.
public static class SpriteKitNames
{
    // The material property a sprite's or text's texture is read from and written to.
    public const string MainTexture = "_MainTex";

    // A sprite on an object of this name keeps the mesh its filter held when it woke.
    public const string KeepInheritedMesh = "SpriteKeepsItsMesh";

    // A per-state label text that leaves the control's current label as it is.
    public const string KeepCurrentLabel = "[keep label]";

    // Sprite-state names of a push button, in button-state order (normal, over, active, disabled),
    // shared by every button modelled on it.
    public const string StateNormal = "Normal";
    public const string StateOver = "Over";
    public const string StateActive = "Active";
    public const string StateDisabled = "Disabled";

    // Layer-state names a button looks up in its layer sprites, in button-state order.
    public const string LayerNormal = "Layer Normal";
    public const string LayerOver = "Layer Over";
    public const string LayerActive = "Layer Active";
    public const string LayerDisabled = "Layer Disabled";

    // Fill bar and slider: the filled and empty layer states (they must differ), and the
    // sequences of the bar and of the slider's knob.
    public const string LayerFilled = "Layer Filled";
    public const string LayerEmpty = "Layer Empty";
    public const string StateFilled = "Filled";
    public const string StateEmpty = "Empty";
    public const string StateKnobNormal = "Knob Normal";
    public const string StateKnobOver = "Knob Over";
    public const string StateKnobActive = "Knob Active";

    // Radio and cycle buttons.
    public const string StateOn = "On";
    public const string StateOff = "Off";
    public const string LayerOn = "Layer On";
    public const string LayerOff = "Layer Off";
    public const string StateFirst = "State 0";
    public const string NewStatePrefix = "State ";
    // Transitions of the radio states (named after the state left) and of the cycle states.
    public const string FromOn = "From On";
    public const string FromOff = "From Off";
    public const string IntoFirstState = "Into State 0";
    public const string IntoDisabled = "Into Disabled";
    // Captions, styles and the label of the cycle button's editing hooks.
    public const string AddStateShort = "+";
    public const string AddStateLong = "Add State";
    public const string RemoveStateShort = "-";
    public const string RemoveStateLong = "Remove State";
    public const string HookShortStyle = "minibutton";
    public const string HookLongStyle = "button";
    public const string StateNameLabel = "State name:";

    // Transitions are named after the state they start from.
    public const string FromNormal = "From Normal";
    public const string FromOver = "From Over";
    public const string FromActive = "From Active";
    public const string FromDisabled = "From Disabled";
    // The four panel transitions.
    public const string BringInForward = "Bring In Forward";
    public const string BringInBack = "Bring In Back";
    public const string DismissForward = "Dismiss Forward";
    public const string DismissBack = "Dismiss Back";
    // The five pointer-state transitions of a movable panel, after the four above.
    public const string OverToNormal = "Over To Normal";
    public const string DraggedToNormal = "Dragged To Normal";
    public const string NormalToOver = "Normal To Over";
    public const string DraggedToOver = "Dragged To Over";
    public const string ToDragging = "To Dragging";
    // What panels, stacks and the panel buttons log.
    public const string NoPanelAtIndexWarning = "UIPanelStack: no panel has the index ";
    public const string LoadingPanelContainerError = "The loading panel's holder is not a UIPanelStack: ";

    // Suffixes of the names of child objects the kit makes, and of the engine's clones (a text
    // sprite on a clone knows it is a copy).
    public const string CloneSuffix = "(Clone)";
    public const string EmptyPartSuffix = " - Empty";
    public const string KnobSuffix = " - Knob";
    public const string CaretSuffix = " - Caret";

    // Objects the kit creates for its hidden services.
    public const string SpriteAnimatorObject = "Sprite Animator";
    public const string TweenRunnerObject = "Tween Runner";
    public const string ListMoverObject = "List Mover";

    // Messages the tweens send to the objects they move (no argument; a missing receiver is fine).
    public const string PositionMessage = "OnTweenedPosition";
    public const string RotationMessage = "OnTweenedRotation";
    public const string ScaleMessage = "OnTweenedScale";

    // Methods called by name through delayed and repeating calls.
    public const string AnimCompleteMethod = "CallAnimCompleteDelegate";
    public const string BoundsRefreshMethod = "MarkBoundsDirty";
    public const string StartLoadingMethod = "StartLoading";
    public const string OpenUrlMethod = "OpenUrl";

    // The pointer router's fixed texts.
    public const string RayButton = "Fire1";
    public const string ElevenTouchDeviceModel = "iPad";
    public const string NoRouterError = "No UIManager in the scene: add one to the scene's service objects";
    public const string SecondRouterError = "A second UIManager woke up; the first one stays the router";
    public const string NoRayTransformError = "UIManager: no camera to cast the ray pointer from";
    public const string BadPointerModeError = "UIManager: unknown pointer mode; no pointer is polled";
    public const string LastCameraError = "UIManager: the last input camera cannot be removed";
    public const string WheelAxis = "Mouse ScrollWheel";
    public const string NonControlHitPrefix = "Pointer hit \"";
    public const string NonControlHitSuffix = "\", which carries no control";

    // The controls' fixed texts: the drag-and-drop message, the label object, and what the bases
    // and buttons log.
    public const string DragDropMessage = "OnDragDrop";
    public const string LabelObject = "Label";
    public const string LabelWithoutRouterWarning = "A control's label needs a UIManager in the scene for its font; the text is kept";
    public const string LabelWithoutFontWarning = "The UIManager has no label font; the control's text is kept without a label";
    public const string EmptyLayerError = "An entry of the button's layers is empty: ";
    public const string BarLayerErrorPrefix = "An entry of the layers of the bar '";
    public const string BarLayerErrorSuffix = "' is empty";
    public const string BarBatcherErrorPrefix = "The bar '";
    public const string BarBatcherErrorSuffix = "' is batched but has no batcher for its other parts";
}
