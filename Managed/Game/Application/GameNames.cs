// The literal names the game's code and content share: tags, layers, object names and resource
// paths. One role, one text, wherever it is used: the game's scripts take them from here, and the
// data-folder builder reads these constants from the compiled assembly (a description names one as
// {"gameName": "<constant>"}), so the content is written with the same texts. Only constant
// strings are read by the builder.
public static class GameNames
{
    // Tags, each defined by the tag manager of the game's data (the main camera's is built in).
    public const string GroceryTag = "Grocery";
    public const string SceneAnchorTag = "SceneAnchor";
    public const string BagTag = "Bag";
    public const string BeltTag = "Belt";
    public const string RandomEventTag = "RandomEvents";
    public const string LevelSetupTag = "LevelSetup";
    public const string ShadowTag = "Shadow";
    public const string PhysicsChildTag = "PhysicsChild";
    public const string GridChildTag = "GridChild";
    public const string MainCameraTag = "MainCamera";

    // Layers, named by the tag manager from the first user layer on, in this order.
    public const string BeltLayer = "Belt";
    public const string PlayLayer = "Play";
    public const string TossedLayer = "Tossed";
    // The third layer of the touch dragging's pick mask (with the belt and play layers).
    public const string PickLayer = "Pickable";
    public const string ShowcaseLayer = "Showcase";
    public const string TutorialLayer = "Tutorial";
    // The interface's layer: the kit's controls and the screens' GUI cameras draw it.
    public const string GuiLayer = "GUI";
    public const string PopupLayer = "Popup";
    public const string ScreensLayer = "Screens";
    public const string SpawnerLayer = "Spawner";
    public const string BadgeLayer = "Badge";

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
    public const string BagHolderObject = "BagHolder";
    public const string BagLidObject = "BagLid";
    public const string FlashColorProperty = "_Color";

    // The two scene objects marking the left and right screen edges; screens align their side
    // buttons with them (x only).
    public const string LeftEdgeMarker = "ScreenEdgeLeft";
    public const string RightEdgeMarker = "ScreenEdgeRight";

    // Sound folders of the resources; a clip's object name is the last part of its path.
    public const string InterfaceSoundFolder = "Sounds/Interface/";
    public const string MenuSoundFolder = "Sounds/Menu/";
    public const string LevelSoundFolder = "Sounds/Level/";
    public const string ModeSoundFolder = "Sounds/Modes/";

    // The Interface sound group, in the group's order (SoundLibrary), by clip name and by path.
    public const string UiClickSound = "ui_click";
    public const string UiClickSoundPath = InterfaceSoundFolder + UiClickSound;
    public const string UiBackSound = "ui_back";
    public const string UiBackSoundPath = InterfaceSoundFolder + UiBackSound;
    public const string UiPopupOpenSound = "ui_popup_open";
    public const string UiPopupOpenSoundPath = InterfaceSoundFolder + UiPopupOpenSound;
    public const string UiPopupCloseSound = "ui_popup_close";
    public const string UiPopupCloseSoundPath = InterfaceSoundFolder + UiPopupCloseSound;
    public const string UiCoinSound = "ui_coin";
    public const string UiCoinSoundPath = InterfaceSoundFolder + UiCoinSound;
    public const string UiErrorSound = "ui_error";
    public const string UiErrorSoundPath = InterfaceSoundFolder + UiErrorSound;
    public const string UiUnlockSound = "ui_unlock";
    public const string UiUnlockSoundPath = InterfaceSoundFolder + UiUnlockSound;

    // The Menu sound group, in the group's order (SoundLibrary), by clip name and by path.
    public const string MenuMusicSound = "menu_music";
    public const string MenuMusicSoundPath = MenuSoundFolder + MenuMusicSound;
    public const string MenuDoorsOpenSound = "menu_doors_open";
    public const string MenuDoorsOpenSoundPath = MenuSoundFolder + MenuDoorsOpenSound;
    public const string MenuDoorsCloseSound = "menu_doors_close";
    public const string MenuDoorsCloseSoundPath = MenuSoundFolder + MenuDoorsCloseSound;
    public const string MenuPackSlideSound = "menu_pack_slide";
    public const string MenuPackSlideSoundPath = MenuSoundFolder + MenuPackSlideSound;
    public const string MenuLevelPopSound = "menu_level_pop";
    public const string MenuLevelPopSoundPath = MenuSoundFolder + MenuLevelPopSound;
    public const string MenuLevelLockedSound = "menu_level_locked";
    public const string MenuLevelLockedSoundPath = MenuSoundFolder + MenuLevelLockedSound;
    public const string MenuStar1Sound = "menu_star_1";
    public const string MenuStar1SoundPath = MenuSoundFolder + MenuStar1Sound;
    public const string MenuStar2Sound = "menu_star_2";
    public const string MenuStar2SoundPath = MenuSoundFolder + MenuStar2Sound;
    public const string MenuStar3Sound = "menu_star_3";
    public const string MenuStar3SoundPath = MenuSoundFolder + MenuStar3Sound;
    public const string MenuThemeSpinSound = "menu_theme_spin";
    public const string MenuThemeSpinSoundPath = MenuSoundFolder + MenuThemeSpinSound;
    public const string MenuThemeStopSound = "menu_theme_stop";
    public const string MenuThemeStopSoundPath = MenuSoundFolder + MenuThemeStopSound;
    public const string MenuBuySound = "menu_buy";
    public const string MenuBuySoundPath = MenuSoundFolder + MenuBuySound;
    public const string MenuBadgeSound = "menu_badge";
    public const string MenuBadgeSoundPath = MenuSoundFolder + MenuBadgeSound;
    public const string MenuCurtainSound = "menu_curtain";
    public const string MenuCurtainSoundPath = MenuSoundFolder + MenuCurtainSound;
    public const string MenuWhooshSound = "menu_whoosh";
    public const string MenuWhooshSoundPath = MenuSoundFolder + MenuWhooshSound;
    public const string MenuIntroSound = "menu_intro";
    public const string MenuIntroSoundPath = MenuSoundFolder + MenuIntroSound;
    // The group also holds the menu's pictures: the curtain's texture.
    public const string MenuTextureFolder = "Textures/Menu/";
    public const string MenuCurtainTexture = "menu_curtain_texture";
    public const string MenuCurtainTexturePath = MenuTextureFolder + MenuCurtainTexture;

    // The Level sound group, in the group's order (SoundLibrary), by clip name and by path.
    public const string LevelMusicSound = "level_music";
    public const string LevelMusicSoundPath = LevelSoundFolder + LevelMusicSound;
    public const string GroceryPickSound = "grocery_pick";
    public const string GroceryPickSoundPath = LevelSoundFolder + GroceryPickSound;
    public const string GroceryDropSound = "grocery_drop";
    public const string GroceryDropSoundPath = LevelSoundFolder + GroceryDropSound;
    public const string GroceryBaggedSound = "grocery_bagged";
    public const string GroceryBaggedSoundPath = LevelSoundFolder + GroceryBaggedSound;
    public const string GroceryLostSound = "grocery_lost";
    public const string GroceryLostSoundPath = LevelSoundFolder + GroceryLostSound;
    public const string GroceryCrushSound = "grocery_crush";
    public const string GroceryCrushSoundPath = LevelSoundFolder + GroceryCrushSound;
    public const string GroceryCrackSound = "grocery_crack";
    public const string GroceryCrackSoundPath = LevelSoundFolder + GroceryCrackSound;
    public const string BagFullSound = "bag_full";
    public const string BagFullSoundPath = LevelSoundFolder + BagFullSound;
    public const string BagDepartSound = "bag_depart";
    public const string BagDepartSoundPath = LevelSoundFolder + BagDepartSound;
    public const string BeltStartSound = "belt_start";
    public const string BeltStartSoundPath = LevelSoundFolder + BeltStartSound;
    public const string BeltStopSound = "belt_stop";
    public const string BeltStopSoundPath = LevelSoundFolder + BeltStopSound;
    public const string CountdownTickSound = "countdown_tick";
    public const string CountdownTickSoundPath = LevelSoundFolder + CountdownTickSound;
    public const string CountdownEndSound = "countdown_end";
    public const string CountdownEndSoundPath = LevelSoundFolder + CountdownEndSound;
    public const string PowerupPickSound = "powerup_pick";
    public const string PowerupPickSoundPath = LevelSoundFolder + PowerupPickSound;
    public const string PowerupUseSound = "powerup_use";
    public const string PowerupUseSoundPath = LevelSoundFolder + PowerupUseSound;
    public const string ScoreCountSound = "score_count";
    public const string ScoreCountSoundPath = LevelSoundFolder + ScoreCountSound;
    public const string ScoreBigSound = "score_big";
    public const string ScoreBigSoundPath = LevelSoundFolder + ScoreBigSound;
    public const string Star1Sound = "star_1";
    public const string Star1SoundPath = LevelSoundFolder + Star1Sound;
    public const string Star2Sound = "star_2";
    public const string Star2SoundPath = LevelSoundFolder + Star2Sound;
    public const string Star3Sound = "star_3";
    public const string Star3SoundPath = LevelSoundFolder + Star3Sound;

    // The ModeA sound group, in the group's order (SoundLibrary), by clip name and by path.
    public const string ModeAMusicSound = "mode_a_music";
    public const string ModeAMusicSoundPath = ModeSoundFolder + ModeAMusicSound;
    public const string ModeAEventSound = "mode_a_event";
    public const string ModeAEventSoundPath = ModeSoundFolder + ModeAEventSound;

    // The ModeB sound group, in the group's order (SoundLibrary), by clip name and by path.
    public const string ModeBMusicSound = "mode_b_music";
    public const string ModeBMusicSoundPath = ModeSoundFolder + ModeBMusicSound;

    // The ModeC sound group, in the group's order (SoundLibrary), by clip name and by path.
    public const string ModeCMusicSound = "mode_c_music";
    public const string ModeCMusicSoundPath = ModeSoundFolder + ModeCMusicSound;

    // The achievements' unlock sound, loaded by its own resource path.
    public const string AchievementUnlockedSound = "achievement_unlocked";
    public const string AchievementUnlockedSoundPath = AchievementUnlockedSound;

    // Text: the language list ("sheet;language;marker" lines), the sheets' folder and the sheets,
    // each named by the text table's resource name; the languages by the system language names.
    public const string LanguageListPath = "Text/LanguageList";
    public const string SheetFolder = "Text/Sheets/";
    public const string EnglishSheet = "english";
    public const string EnglishSheetPath = SheetFolder + EnglishSheet;
    public const string EnglishLanguage = "English";
    public const string FrenchSheet = "french";
    public const string FrenchSheetPath = SheetFolder + FrenchSheet;
    public const string FrenchLanguage = "French";
    // The language picker's eight languages (system language names), in the order of its flag
    // sprite's animations, ";" between.
    public const string PickerLanguages = "English;French;German;Spanish;Italian;Dutch;Portuguese;Japanese";

    // The bitmap fonts of the sheets and their page textures ("<font path> Texture").
    public const string TitleFont = "Title";
    public const string TitleFontPath = "Fonts/" + TitleFont;
    public const string BodyFont = "Body";
    public const string BodyFontPath = "Fonts/" + BodyFont;
    public const string TitleFontTexturePath = TitleFontPath + " Texture";
    public const string TitleFontMaterialPath = TitleFontPath + " Material";
    public const string BodyFontTexturePath = BodyFontPath + " Texture";
    public const string BodyFontMaterialPath = BodyFontPath + " Material";
    // The text table's configuration: a prefab whose TextConfig lists the fonts, materials and
    // textures the sheets name.
    public const string TextConfigPath = "Text/TextConfiguration";

    // Text keys: every language sheet holds each of them.
    public const string PopupPackTitleTextKey = "POPUP_UNLOCKED_TITLE";
    public const string PopupLevelTitleTextKey = "POPUP_LEVEL_TITLE";
    public const string PopupPlayTextKey = "POPUP_PLAY";
    public const string PopupToLevelsTextKey = "POPUP_TO_LEVELS";
    public const string PopupChooseTextKey = "POPUP_CHOOSE";
    public const string PopupLaterTextKey = "POPUP_LATER";
    public const string PopupLevelTextTextKey = "POPUP_LEVEL_UNLOCKED";
    public const string PopupOkTextKey = "POPUP_OK";
    public const string PopupCancelTextKey = "POPUP_CANCEL";
    public const string PopupCoinsTitleTextKey = "POPUP_COINS_TITLE";
    public const string PopupCoinsBodyTextKey = "POPUP_COINS_BODY";
    public const string PopupFreeCoinsTextKey = "POPUP_FREE_COINS";
    public const string PopupInviteTextKey = "POPUP_INVITE";
    public const string PopupConnectionTextKey = "POPUP_CONNECTION";
    public const string PopupRetryTextKey = "POPUP_RETRY";
    public const string PopupGameServiceTitleTextKey = "POPUP_SERVICE_TITLE";
    public const string PopupGameServiceBodyTextKey = "POPUP_SERVICE_BODY";
    public const string PopupQuitTitleTextKey = "POPUP_QUIT_TITLE";
    public const string PopupQuitBodyTextKey = "POPUP_QUIT_BODY";
    public const string PopupStayTextKey = "POPUP_STAY";
    public const string PopupQuitTextKey = "POPUP_QUIT";
    public const string RatingRateButtonTextKey = "RATE_BUTTON_RATE";
    public const string RatingLaterButtonTextKey = "RATE_BUTTON_LATER";

    // Placeholders the invitation's text holds in every language.
    public const string InviteCountPlaceholder = "{COUNT}";
    public const string InviteSentPlaceholder = "{SENT}";
    public const string InviteJoinPlaceholder = "{FRIENDS_JOIN}";
    public const string InviteCoinsPlaceholder = "{COINS_WON!}";
    // The format item of the texts formatted with one number.
    public const string NumberPlaceholder = "{0}";

    // The game's shaders, by the names they declare (Shader.Find) and by resource path.
    public const string SpriteShader = "Game/Sprite";
    public const string SpriteShaderPath = "Shaders/Sprite";
    public const string BitmapTextShader = "Game/Bitmap Text";
    public const string BitmapTextShaderPath = "Shaders/Bitmap Text";
    public const string ParticleBlendedShader = "Game/Particle Blended";
    public const string ParticleBlendedShaderPath = "Shaders/Particle Blended";
    public const string ParticleAdditiveShader = "Game/Particle Additive";
    public const string ParticleAdditiveShaderPath = "Shaders/Particle Additive";
    public const string UnlitShader = "Game/Unlit";
    public const string UnlitShaderPath = "Shaders/Unlit";
    public const string FlashShader = "Game/Flash";
    public const string FlashShaderPath = "Shaders/Flash";
    public const string FaderShader = "Game/Fader";
    public const string FaderShaderPath = "Shaders/Fader";

    // Level data: the catalogue prefab and the packs' texts it lists, in the menus' order, then the
    // online extra (the catalogue's bonus pack).
    public const string CataloguePath = "LevelCatalogue";
    public const string PackFolder = "Levels/Packs/";
    public const string Pack01Path = PackFolder + "Pack01";
    public const string Pack02Path = PackFolder + "Pack02";
    public const string Pack03Path = PackFolder + "Pack03";
    public const string Pack04Path = PackFolder + "Pack04";
    public const string Pack05Path = PackFolder + "Pack05";
    public const string Pack06Path = PackFolder + "Pack06";
    public const string Pack07Path = PackFolder + "Pack07";
    public const string Pack08Path = PackFolder + "Pack08";
    public const string Pack09Path = PackFolder + "Pack09";
    public const string Pack10Path = PackFolder + "Pack10";
    public const string OnlineExtraPackPath = PackFolder + "OnlineExtra";

    // The packs' names in the sheets.
    public const string Pack01TextKey = "PACK_01";
    public const string Pack02TextKey = "PACK_02";
    public const string Pack03TextKey = "PACK_03";
    public const string Pack04TextKey = "PACK_04";
    public const string Pack05TextKey = "PACK_05";
    public const string Pack06TextKey = "PACK_06";
    public const string Pack07TextKey = "PACK_07";
    public const string Pack08TextKey = "PACK_08";
    public const string Pack09TextKey = "PACK_09";
    public const string Pack10TextKey = "PACK_10";
    public const string OnlineExtraPackTextKey = "PACK_ONLINE";

    // The resource libraries: the sound settings, prefab and interface prefab libraries on one
    // prefab, the settings library on another.
    public const string LibraryPath = "GameLibraries/Libraries";
    public const string SettingsLibraryPath = "GameLibraries/Settings";

    // Sprite atlases (drawn from their cell tables).
    public const string HudAtlasPath = "Atlases/HUD";
    public const string IconsAtlasPath = "Atlases/Icons";

    // Animation clips: legacy clips made from the key tables of the content (Assets/Clips.json),
    // by resource path; a clip's name is its path's last part, the name an Animation plays it by.
    // The mascot's, critter's, grocery's and props' clips move the animated object's child named
    // AnimatedBodyObject; the kit's tween clips move the object itself.
    public const string ClipFolder = "Animations/";
    public const string AnimatedBodyObject = "Body";
    public const string MascotClipFolder = ClipFolder + "Mascot/";
    public const string MascotShowClipPath = MascotClipFolder + MascotAnimator.ShowAnimation;
    // MascotAnimator.IdleAnimations, in its order.
    public const string MascotIdle1ClipPath = MascotClipFolder + "MascotIdle1";
    public const string MascotIdle2ClipPath = MascotClipFolder + "MascotIdle2";
    public const string MascotIdle3ClipPath = MascotClipFolder + "MascotIdle3";
    public const string MascotEndClipPath = MascotClipFolder + MascotAnimator.EndAnimation;
    // The functions the mascot clips' events call on the prop (MascotAnimEvents): the show clip
    // arms the first idle, each idle the next, the ending hides the prop.
    public const string MascotIdleAEvent = nameof(MascotAnimEvents.OnEventIdleA);
    public const string MascotIdleBEvent = nameof(MascotAnimEvents.OnEventIdleB);
    public const string MascotHideEvent = nameof(MascotAnimEvents.OnEventHide);
    public const string CritterPoseClipPath = ClipFolder + "Critter/" + QOB_Critter.PoseClipName;
    public const string CritterShakeClipPath = ClipFolder + "Critter/" + QOB_Critter.ShakeClipName;
    // The groceries' expression clips (FaceExpression.clip), kept with the gameplay prefabs
    // (Prefabs/Gameplay.json) so that a level holding the groceries holds their clips; the tilt is
    // stored compressed.
    public const string GroceryLandClipPath = ClipFolder + "Grocery/GroceryLand";
    public const string GroceryStressClipPath = ClipFolder + "Grocery/GroceryStress";
    public const string GroceryTiltClipPath = ClipFolder + "Grocery/GroceryTilt";
    public const string GroceryHopClipPath = ClipFolder + "Grocery/GroceryHop";
    // The animated props' state clips (AnimatedPropState.clip).
    public const string PropWobbleClipPath = ClipFolder + "Props/PropWobble";
    public const string PropSpinClipPath = ClipFolder + "Props/PropSpin";
    public const string PropDropClipPath = ClipFolder + "Props/PropDrop";
    public const string PropSwayClipPath = ClipFolder + "Props/PropSway";
    // Clips the kit's clip tweens play (YqAnimPlayAnimation).
    public const string TweenPulseClipPath = ClipFolder + "Tweens/TweenPulse";
    public const string TweenPopInClipPath = ClipFolder + "Tweens/TweenPopIn";

    // Particle prefabs (Assets/Particles.json), by resource path: the critter's trail, calm and
    // agitated clouds, and the bagging celebration (a burst whose two child systems have no
    // renderer of their own: the burst's renderer draws their particles with its own). Their
    // materials draw the particle textures (one soft spot each: white for the blended clouds, warm
    // for the additive ones) with the particle shaders.
    public const string ParticleFolder = "Particles/";
    public const string CritterTrailParticlesPath = ParticleFolder + "CritterTrail";
    public const string CritterCalmParticlesPath = ParticleFolder + "CritterCalm";
    public const string CritterAgitatedParticlesPath = ParticleFolder + "CritterAgitated";
    public const string CelebrationParticlesPath = ParticleFolder + "Celebration";
    public const string ParticleBlendedMaterialPath = ParticleFolder + "Materials/Blended";
    public const string ParticleAdditiveMaterialPath = ParticleFolder + "Materials/Additive";

    // The critter's eight sounds (QOB_Critter's clips, in its field order), by clip name and by
    // path (Assets/Sounds.json): landing, the moving and rising loops, the chatter, the first
    // level's sound, the second level's two loops and its sound.
    public const string CritterSoundFolder = "Sounds/Critter/";
    public const string CritterLandSound = "critter_land";
    public const string CritterLandSoundPath = CritterSoundFolder + CritterLandSound;
    public const string CritterMoveLoopSound = "critter_move_loop";
    public const string CritterMoveLoopSoundPath = CritterSoundFolder + CritterMoveLoopSound;
    public const string CritterRisingLoopSound = "critter_rising_loop";
    public const string CritterRisingLoopSoundPath = CritterSoundFolder + CritterRisingLoopSound;
    public const string CritterChatterSound = "critter_chatter";
    public const string CritterChatterSoundPath = CritterSoundFolder + CritterChatterSound;
    public const string CritterLevel1Sound = "critter_level_1";
    public const string CritterLevel1SoundPath = CritterSoundFolder + CritterLevel1Sound;
    public const string CritterLevel2LoopASound = "critter_level_2_loop_a";
    public const string CritterLevel2LoopASoundPath = CritterSoundFolder + CritterLevel2LoopASound;
    public const string CritterLevel2LoopBSound = "critter_level_2_loop_b";
    public const string CritterLevel2LoopBSoundPath = CritterSoundFolder + CritterLevel2LoopBSound;
    public const string CritterLevel2Sound = "critter_level_2";
    public const string CritterLevel2SoundPath = CritterSoundFolder + CritterLevel2Sound;

    // The shader the primitives' default material looks up by name (Assets/Shaders.json).
    public const string DiffuseShader = "Diffuse";
    public const string DiffuseShaderPath = "Shaders/Diffuse";

    // Sprite atlases of the popups and the badges, and the particles' textures (Assets/Atlases.json).
    public const string PopupsAtlasPath = "Atlases/Popups";
    public const string BadgesAtlasPath = "Atlases/Badges";
    public const string ParticlesAtlasPath = "Atlases/Particles";

    // The gameplay prefabs (Tools/GameContent/Prefabs/Gameplay.json, in the resources and in any
    // level that lists the file): the groceries of types 1 to 10 and their broken replacements, the
    // bag and the belt; the atlases, material, shader and props they draw with. The critter
    // (Prefabs/Critter.json) is in the resources only: the prefab library spawns it.
    public const string GameplayFolder = "Gameplay/";
    public const string GroceryFolder = GameplayFolder + "Groceries/";
    public const string Grocery01PrefabPath = GroceryFolder + "Grocery01";
    public const string Grocery02PrefabPath = GroceryFolder + "Grocery02";
    public const string Grocery03PrefabPath = GroceryFolder + "Grocery03";
    public const string Grocery04PrefabPath = GroceryFolder + "Grocery04";
    public const string Grocery05PrefabPath = GroceryFolder + "Grocery05";
    public const string Grocery06PrefabPath = GroceryFolder + "Grocery06";
    public const string Grocery07PrefabPath = GroceryFolder + "Grocery07";
    public const string Grocery08PrefabPath = GroceryFolder + "Grocery08";
    public const string Grocery09PrefabPath = GroceryFolder + "Grocery09";
    public const string Grocery10PrefabPath = GroceryFolder + "Grocery10";
    public const string Broken01PrefabPath = GroceryFolder + "Broken01";
    public const string Broken02PrefabPath = GroceryFolder + "Broken02";
    public const string Broken03PrefabPath = GroceryFolder + "Broken03";
    public const string Broken04PrefabPath = GroceryFolder + "Broken04";
    public const string Broken05PrefabPath = GroceryFolder + "Broken05";
    public const string Broken06PrefabPath = GroceryFolder + "Broken06";
    public const string Broken07PrefabPath = GroceryFolder + "Broken07";
    public const string Broken08PrefabPath = GroceryFolder + "Broken08";
    public const string Broken09PrefabPath = GroceryFolder + "Broken09";
    public const string Broken10PrefabPath = GroceryFolder + "Broken10";
    public const string CritterPrefabPath = GameplayFolder + "Critter";
    // The groceries' break sound (their fragility's), a clip of their own file.
    public const string GroceryBreakSound = "grocery_break";
    public const string GroceryBreakSoundPath = GameplayFolder + "Sounds/" + GroceryBreakSound;
    public const string BagPrefabPath = GameplayFolder + "Bag";
    public const string BeltPrefabPath = GameplayFolder + "Belt";
    // The groceries' and the critter's break burst and the bag's departure sparkle (short bursts
    // that take themselves out), with the bag's finishing panels: in the gameplay file, so that
    // every level holding its copies holds them too.
    public const string BreakEffectPrefabPath = GameplayFolder + "Effects/Break";
    public const string BagDepartEffectPrefabPath = GameplayFolder + "Effects/BagDepart";
    public const string FinishPanelPrefabPath = GameplayFolder + "Panels/Finish";
    public const string AltFinishPanelPrefabPath = GameplayFolder + "Panels/AltFinish";
    public const string BackdropPrefabPath = GameplayFolder + "Props/Backdrop";
    public const string CratePrefabPath = GameplayFolder + "Props/Crate";
    // The level decoration every level instantiates when it starts (a resource of its own name).
    public const string LevelObjectsPath = "LevelObjects";
    public const string GroceryAtlasPath = "Atlases/Groceries";
    public const string BagAtlasPath = "Atlases/Bag";
    public const string BeltAtlasPath = "Atlases/Belt";
    public const string BackgroundsAtlasPath = "Atlases/Backgrounds";
    public const string GameplayShaderName = "Game/Grocery";
    public const string GameplayShaderPath = GameplayFolder + "Shaders/Grocery";
    public const string GameplayMaterialPath = GameplayFolder + "Materials/Grocery";

    // The bagging levels: the configuration document's resource, the library prefab of the level
    // manager with its themes, the results' atlas, and the text keys the bagging screens show.
    public const string ShopTuningPath = PlayerData.ContentResourceName;
    public const string LevelManagerPath = "GameLibraries/Levels";
    public const string ResultsAtlasPath = "Atlases/Results";
    public const string BaggingStartTextKey = "BAGGING_START";
    public const string BaggingTipA1TextKey = "TIP_A1";
    public const string BaggingTipA2TextKey = "TIP_A2";
    public const string BaggingTipB1TextKey = "TIP_B1";
    public const string BaggingTipB2TextKey = "TIP_B2";
    public const string BaggingTipB3TextKey = "TIP_B3";
    public const string BaggingTipB4TextKey = "TIP_B4";
    public const string PowerupTimeTextKey = "POWERUP_TIME";
    public const string PowerupNewBagTextKey = "POWERUP_BAG";
    public const string PowerupDeliveryTextKey = "POWERUP_DELIVERY";
    public const string PowerupSlowTextKey = "POWERUP_SLOW";
    public const string PowerupClearTextKey = "POWERUP_CLEAR";
    public const string PowerupRemarkTextKey = "POWERUP_MARK";
    public const string PowerupDoubleTextKey = "POWERUP_DOUBLE";
    public const string ThemeBreakfastTextKey = "THEME_BREAKFAST";
    public const string ThemePicnicTextKey = "THEME_PICNIC";
    public const string ThemeTripleTextKey = "THEME_TRIPLE";
    public const string ThemePairTextKey = "THEME_PAIR";
    public const string ShopMessageTextKey = ShopScreen.GeneralMessageKey;
    public const string ShopNotEnoughTextKey = ShopScreen.NotEnoughCoinsKey;
    public const string ShopLoadingTextKey = ShopScreen.LoadingTextKey;
    public const string ShopLoadFailedTextKey = ShopScreen.FailedTextKey;
    public const string EndCoinsTextKey = MoreScreen.CoinsWordKey;
    public const string BaggingFinaleTextKey = BaggingMode.FinaleTextKey;
    public const string ThemeUnitTextKey = GroceryTheme.UnitKey;
    public const string PowerupFreeTextKey = ThemeScreen.FreePriceKey;
    public const string ParticleGlowAtlasPath = "Atlases/ParticleGlow";

    // The main menu's labels.
    public const string MenuPlayTextKey = "MENU_PLAY";
    public const string GameTitleTextKey = "GAME_TITLE";
    public const string MenuLevelsTextKey = "MENU_LEVELS";
    public const string MenuQuickTextKey = "MENU_QUICK";
    public const string MenuBackTextKey = "MENU_BACK";
    // The settings screen's title, the caption under its link row and the news link's label.
    public const string SettingsTitleTextKey = "SETTINGS_TITLE";
    public const string SettingsFollowTextKey = "SETTINGS_FOLLOW";
    public const string SettingsNewsTextKey = "SETTINGS_NEWS";
    // The label over the total score of the pack list and the level grid.
    public const string MenuScoreTextKey = "MENU_SCORE";
    // The titles of the coin shop's three free offers.
    public const string ShopRateTitleTextKey = "SHOP_RATE_TITLE";
    public const string ShopScoreTitleTextKey = "SHOP_SCORE_TITLE";
    public const string ShopAchievementTitleTextKey = "SHOP_ACHIEVEMENT_TITLE";
}
