// The literal names the game's code and content share: tags, layers and object names. One role,
// one text, wherever it is used.
public static class GameNames
{
    public const string GroceryTag = "Grocery";
    public const string PhysicsChildTag = "PhysicsChild";
    public const string GridChildTag = "GridChild";
    public const string BagTag = "Bag";
    public const string ShadowTag = "Shadow";
    public const string SceneAnchorTag = "SceneAnchor";

    public const string BeltLayer = "Belt";
    public const string PlayLayer = "Play";
    public const string TossedLayer = "Tossed";
    public const string BadgeLayer = "Badge";
    public const string ShowcaseLayer = "Showcase";

    public const string RootObject = "GameRoot";
    public const string SoundObject = "SoundManager";
    public const string FlowObject = "GameFlow";
    public const string DraggingObject = "Dragging";
    public const string OnlineClientObject = "OnlineClient";
    public const string InterstitialObject = "Interstitials";
    public const string GuiInputObject = "GuiInput";
    public const string ScreensObject = "Screens";
    public const string PushObject = "PushRegistration";
    public const string StartupObject = "Startup";
    public const string TrackerObject = "Tracker";
    public const string LevelManagerObject = "LevelManager";

    // The bagging mode's names: the tutorial layer the hint visits, the two objects the
    // bag-replacing power-up turns away, and the flash materials' colour property.
    public const string TutorialLayer = "Tutorial";
    public const string BagHolderObject = "BagHolder";
    public const string BagLidObject = "BagLid";
    public const string FlashColorProperty = "_Color";

    // The two scene objects marking the left and right screen edges; screens align their side
    // buttons with them (x only).
    public const string LeftEdgeMarker = "ScreenEdgeLeft";
    public const string RightEdgeMarker = "ScreenEdgeRight";
}
