using System.Collections;
using OrvelEngine;

// An in-level hint graphic: invisible at first, it fades in to half opacity when a gameplay event
// says the hint is due (kind 16), stays, and fades out; a dismiss event (kind 10) fades it out
// early. Only the first fade-out acts; afterwards the hint stays hidden.
public class TutorialPrompt : MonoBehaviour
{
    public SpriteRoot sprite;
    public SpriteText label;
    public Color startColour = new Color(1f, 1f, 1f, 0f);
    public float showDelay;
    public float fadeInTime = 1f;
    public Color shownColour = new Color(1f, 1f, 1f, 0.5f);
    public float displayTime = 4f;
    public float fadeOutTime = 1f;
    public Color hiddenColour = new Color(1f, 1f, 1f, 0f);
    public bool dismissed;

    void OnEnable()
    {
        EventDispatcher.AddListener(new GameEventHandler(OnShowEvent), GameEventKind.LevelStarted);
        EventDispatcher.AddListener(new GameEventHandler(OnDismissEvent), GameEventKind.BagClosing);
    }

    void OnDisable()
    {
        EventDispatcher.RemoveListener(new GameEventHandler(OnShowEvent), GameEventKind.LevelStarted);
        EventDispatcher.RemoveListener(new GameEventHandler(OnDismissEvent), GameEventKind.BagClosing);
    }

    void Start()
    {
        sprite = GetComponent<SpriteRoot>();
        label = GetComponent<SpriteText>();
        if (sprite != null)
            sprite.SetColor(startColour);
        if (label != null)
            label.SetColor(startColour);
    }

    public void OnShowEvent(EventBase e)
    {
        if (sprite != null)
            YqAnimSpriteColor.RunTo(sprite, YqAnimation.VALUE_MODE.Absolute, shownColour, YqAnimation.Linear, fadeInTime, showDelay, null,
                OnShown);
        if (label != null)
            YqAnimTextColor.RunTo(label, YqAnimation.VALUE_MODE.Absolute, shownColour, YqAnimation.Linear, fadeInTime, showDelay, null,
                OnShown);
    }

    public void OnShown(YqAnimation anim)
    {
        if (this == null || gameObject == null || !gameObject.activeInHierarchy)
            return;
        StartCoroutine(HoldRoutine(Mathf.Max(displayTime - fadeInTime - showDelay, 0f)));
    }

    IEnumerator HoldRoutine(float hold)
    {
        yield return new WaitForSeconds(hold);
        StartCoroutine(LeaveRoutine(fadeOutTime));
    }

    public void OnDismissEvent(EventBase e)
    {
        if (this != null && gameObject.activeInHierarchy)
            StartCoroutine(LeaveRoutine(fadeOutTime * 0.5f));
    }

    IEnumerator LeaveRoutine(float d)
    {
        if (dismissed)
            yield break;
        dismissed = true;
        if (sprite != null)
            YqAnimSpriteColor.RunTo(sprite, YqAnimation.VALUE_MODE.Absolute, hiddenColour, YqAnimation.Linear, d, 0f, null, null);
        if (label != null)
            YqAnimTextColor.RunTo(label, YqAnimation.VALUE_MODE.Absolute, hiddenColour, YqAnimation.Linear, d, 0f, null, null);
        yield return new WaitForSeconds(d);
        if (sprite != null)
            sprite.Hide(true);
        if (label != null)
            label.Hide(true);
    }
}
