using System;
using System.Collections;
using OrvelEngine;

// The sliding notice of an unlocked achievement: its title in a sprite text and its icon, slid
// down from above the top edge of the screen, held, and slid back. Positions are reckoned from
// the top centre of the main camera's view each time a notice is shown: the position the prefab
// gives the notice (relative to that top centre) is its placed position; it shows 1.0 unit above
// that and hides 1.5 units below it. Slides are position tweens of the sprite kit; the hold is
// counted in summed frame times. Main thread only.
public class AchievementNotification : MonoBehaviour
{
    public const string IconPrefix = "Achievements/Icon_";
    public const float ShownRise = 1.0f;
    public const float HiddenDrop = 1.5f;

    public SpriteText title;
    public Renderer icon;
    // Called once a notice has slid out again.
    public Action finished;

    Vector3 placement;
    bool placementTaken;
    int showing;  // counts Show calls, so that a newer notice ends an older one's routine

    void Awake()
    {
        TakePlacement();
    }

    void TakePlacement()
    {
        if (placementTaken)
            return;
        placement = transform.localPosition;
        placementTaken = true;
    }

    // The top centre of the main camera's view in the world, at the notice's own depth; none
    // without a main camera.
    public static bool TopCentre(out Vector3 point)
    {
        point = Vector3.zero;
        Camera main = Camera.main;
        if (main == null)
            return false;
        point = main.ViewportToWorldPoint(new Vector3(0.5f, 1.0f, 0f));
        return true;
    }

    public Vector3 PlacedPosition()
    {
        TakePlacement();
        Vector3 top;
        if (!TopCentre(out top))
            return placement;
        return new Vector3(top.x + placement.x, top.y + placement.y, placement.z);
    }

    public Vector3 ShownPosition() { return PlacedPosition() + new Vector3(0f, ShownRise, 0f); }
    public Vector3 HiddenPosition() { return PlacedPosition() - new Vector3(0f, HiddenDrop, 0f); }

    // The title looked up by its key (placeholders filled by the achievement of that id when the
    // manager has one) and the icon loaded by name; a missing icon leaves the icon as it was.
    public void Setup(string titleKey, string id)
    {
        string text = TextTable.GetText(titleKey);
        AchievementManager manager = AchievementManager.instance;
        Achievement achievement = manager != null ? manager.Find(id) : null;
        if (achievement != null)
            text = achievement.FormatText(text);
        if (title != null)
            title.Text = text;
        Texture2D image = Resources.Load(IconPrefix + id, typeof(Texture2D)) as Texture2D;
        if (image != null && icon != null && icon.sharedMaterial != null)
            icon.material.mainTexture = image;
    }

    public void Show(float slideIn, float display, float slideOut)
    {
        TakePlacement();
        ++showing;
        transform.localPosition = HiddenPosition();
        StartCoroutine(ShowRoutine(showing, slideIn, display, slideOut));
    }

    IEnumerator ShowRoutine(int number, float slideIn, float display, float slideOut)
    {
        YqInterpolator linear = YqAnimation.Linear;
        YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Absolute, ShownPosition(), linear, slideIn, 0f, null, null);
        float held = 0f;
        while (held < slideIn + display)
        {
            yield return null;
            if (number != showing)
                yield break;
            held += Time.deltaTime;
        }
        YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Absolute, HiddenPosition(), linear, slideOut, 0f, null,
            anim => { if (number == showing) SlidOut(); });
    }

    void SlidOut()
    {
        if (icon != null && icon.sharedMaterial != null)
            icon.material.mainTexture = null;
        if (finished != null)
            finished();
    }
}
