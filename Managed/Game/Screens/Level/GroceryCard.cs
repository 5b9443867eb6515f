using System.Collections;
using OrvelEngine;

// The strip of a level's two challenges: each rule's icon and first grocery, a check mark for a
// challenge done, and a lock over the second challenge until the first is done. The intro, the
// pause screen and the results screen show it; the results screen animates new marks.
public class GroceryCard : MonoBehaviour
{
    public const string FirstDoneSound = "star_1";
    public const string SecondDoneSound = "star_2";
    public const string RevealSound = "star_3";
    public static readonly Vector3 LabelScale = Vector3.one;

    public Transform firstMark;
    public Transform firstIconAnchor;
    public Component firstLabelHost;
    public UIPanelBase firstMarkPanel;
    public Transform secondMark;
    public Transform secondIconAnchor;
    public Component secondLabelHost;
    public UIPanelBase secondMarkPanel;
    public UIPanelBase lockPanel;
    public Transform lockIcon;
    public GameObject secondLabel;
    public SpriteRoot firstIcon;
    public SpriteRoot secondIcon;
    public bool secondRevealed;

    PanelTransitionDelegate m_OnLockWithdrawn;

    static GameRule[] ModeRules()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        return mode != null ? mode.setupRules : null;
    }

    public void Show(LevelInfo record)
    {
        GameRule[] rules = ModeRules();
        if (rules == null || rules.Length != 2 || rules[0] == null || rules[1] == null)
            return;
        GameObject firstLabel = AttachLabel(rules[0], firstLabelHost);
        secondLabel = AttachLabel(rules[1], secondLabelHost);
        firstIcon = PlaceIcon(rules[0], firstIconAnchor);
        secondIcon = PlaceIcon(rules[1], secondIconAnchor);
        StateSpriteBase second = secondIcon as StateSpriteBase;
        if (second != null)
            second.PlayState(1);
        FitLabel(firstLabel, firstIconAnchor, firstMark);
        FitLabel(secondLabel, secondIconAnchor, secondMark);
        bool firstDone = record != null && record.bonus1;
        bool secondDone = record != null && record.bonus2;
        SetFirstDone(firstDone, false);
        if (firstDone || secondDone)
            RevealSecond(false);
        else
            HideSecond();
        SetSecondDone(secondDone, false);
        int flavour = BuildInfo.Variant;
        if ((flavour == 3 || flavour == 12 || flavour == 13) && !firstDone)
            RevealSecond(true);
    }

    static GameObject AttachLabel(GameRule rule, Component host)
    {
        if (rule.labels == null || rule.labels.labels == null || rule.labels.labels.Length == 0 || host == null)
            return null;
        GroceryLabel label = rule.labels.labels[0];
        return label != null ? label.Attach(host.gameObject, LabelScale) : null;
    }

    // Room kept after a challenge's icon and before its check mark.
    public const float IconGap = 0.1f;
    public const float MarkGap = 0.1f;

    // A rule's text sits centred in the room between its icon and its check mark; the sheet's
    // label style gives it a wrap width that fits that room in every language.
    static void FitLabel(GameObject label, Transform icon, Transform mark)
    {
        SpriteText text = label != null ? label.GetComponent<SpriteText>() : null;
        if (text == null || icon == null || mark == null)
            return;
        float start = icon.position.x + icon.lossyScale.x * IconWidth / 2f + IconGap;
        float end = mark.position.x - mark.lossyScale.x * MarkWidth / 2f - MarkGap;
        Vector3 at = label.transform.position;
        label.transform.position = new Vector3((start + end) / 2f, at.y, at.z);
        text.SetAnchor(SpriteText.Anchor.MiddleCenter);
        text.SetAlignment(SpriteText.Alignment.Center);
    }

    // The widths of a challenge's icon and of its check mark on the card.
    public const float IconWidth = 1.44f;
    public const float MarkWidth = 0.9f;

    static SpriteRoot PlaceIcon(GameRule rule, Transform anchor)
    {
        GameObject prefab = rule.GetHudPrefab();
        if (prefab == null || anchor == null)
            return null;
        GameObject icon = Instantiate(prefab, anchor.position, Quaternion.identity) as GameObject;
        if (icon == null)
            return null;
        icon.transform.parent = anchor;
        GameUtil.SetLayerRecursively(icon, LevelScreens.LayerName);
        SpriteRoot sprite = icon.GetComponent<SpriteRoot>();
        if (sprite != null)
            sprite.SetSize(IconWidth, 1.47f);
        return sprite;
    }

    public void SetFirstDone(bool done, bool animate)
    {
        SetDone(firstIcon, firstMark, firstMarkPanel, done, animate, FirstDoneSound);
    }

    public void SetSecondDone(bool done, bool animate)
    {
        SetDone(secondIcon, secondMark, secondMarkPanel, done, animate, SecondDoneSound);
    }

    static void SetDone(SpriteRoot icon, Transform mark, UIPanelBase panel, bool done, bool animate, string sound)
    {
        if (icon != null)
            icon.Hide(!done);
        if (done && animate)
        {
            if (panel != null)
            {
                panel.gameObject.SetActive(true);
                panel.Present();
            }
            if (mark != null)
                YqAnimScale.Run(mark.gameObject, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one, YqAnimation.Spring, 0.2f, 0.5f,
                    null, null);
            LevelScreens.PlayLevelSound(sound);
            return;
        }
        if (mark != null)
            mark.localScale = done ? Vector3.one : Vector3.zero;
        if (panel != null)
            panel.gameObject.SetActive(false);
    }

    public void RevealSecond(bool animate)
    {
        secondRevealed = true;
        if (!animate)
        {
            if (lockPanel != null) lockPanel.transform.localScale = Vector3.zero;
            if (lockIcon != null) lockIcon.localScale = Vector3.zero;
            if (secondLabel != null) secondLabel.transform.localScale = Vector3.one;
            return;
        }
        if (lockPanel != null)
        {
            if (m_OnLockWithdrawn == null)
                m_OnLockWithdrawn = OnLockWithdrawn;
            lockPanel.AddTransitionEndDelegate(m_OnLockWithdrawn);
            lockPanel.Withdraw();
        }
        if (secondLabelHost != null)
            YqAnimScale.Run(secondLabelHost.gameObject, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one, YqAnimation.Spring, 0.3f,
                0.7f, null, null);
        if (lockIcon != null)
            YqAnimScale.RunTo(lockIcon.gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.CircOut, 0.3f, 0.7f, null, null);
        if (secondLabel != null)
            YqAnimScale.Run(secondLabel, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one, YqAnimation.CircOut, 0.3f, 0.8f,
                null, null);
        LevelScreens.PlayLevelSound(RevealSound);
    }

    public void HideSecond()
    {
        secondRevealed = false;
        if (secondMark != null) secondMark.localScale = Vector3.zero;
        if (secondLabelHost != null) secondLabelHost.transform.localScale = Vector3.zero;
        if (secondMarkPanel != null) secondMarkPanel.transform.localScale = Vector3.zero;
        if (secondLabel != null) secondLabel.transform.localScale = Vector3.zero;
    }

    public void OnLockWithdrawn(UIPanelBase panel, YqTransition transition)
    {
        if (lockPanel != null)
            lockPanel.transform.localScale = Vector3.zero;
    }

    // The marks this play earned, each with a second's pause: the first mark (then the second
    // challenge's reveal when it was still locked), the second's reveal when needed, its mark.
    public IEnumerator RevealRoutine(LevelInfo before, LevelInfo after)
    {
        bool firstBefore = before != null && before.bonus1, secondBefore = before != null && before.bonus2;
        bool firstAfter = after != null && after.bonus1, secondAfter = after != null && after.bonus2;
        if (!firstBefore && firstAfter)
        {
            SetFirstDone(true, true);
            yield return new WaitForSeconds(1.0f);
            if (!secondBefore)
            {
                RevealSecond(true);
                yield return new WaitForSeconds(1.0f);
            }
        }
        if (!secondBefore && secondAfter)
        {
            if (!secondRevealed)
            {
                RevealSecond(true);
                yield return new WaitForSeconds(1.0f);
            }
            SetSecondDone(true, true);
            yield return new WaitForSeconds(1.0f);
        }
    }
}
