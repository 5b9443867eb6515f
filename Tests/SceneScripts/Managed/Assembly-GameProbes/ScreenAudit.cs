using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// Audits what the screen shows at the frames of `frames` (a comma-separated list of frame
// numbers; ORVEL_SCREEN_AUDIT_FRAMES in the environment, when set, gives them instead): every active, enabled control with a collider on a camera that draws it lies wholly
// on the screen, its collider and every picture it shows, and carries an icon (a sprite whose texture is not the plain white one) or a
// label (a shown text that is not empty and not a text-table key); every shown text lies on the
// screen and inside the sprite it sits on (its nearest ancestor with a shown sprite), and
// overlaps no other shown text on the same camera, and is not cut short to fit; a control that does not show (clear, or
// hidden) takes no tap at its centre (a shadow under a text of the same words is
// not an overlap; a text that something shown covers, such as a screen behind a dialog, is not
// read). Entries of a scrolling list may run past the screen's edges, where the list
// shows its neighbours peeking in. One line per violation, "screen audit: frame N: <object path>: <what>", and
// "screen audit: frame N: checked C controls, T texts" after each stop. A list scrolled to its end
// shows its last entry whole, every text and picture of it shown and inside the list's viewing area.
// Each shown text's place on the
// screen, for a reader of the frame's capture to measure its contrast: "screen audit text: frame N:
// <left> <bottom> <right> <top> <object path> \"<text>\"" (pixels from the bottom left), for each
// text that nothing shown covers.
public class ScreenAudit : MonoBehaviour
{
    public const string Prefix = "screen audit: ";
    public const string TextPrefix = "screen audit text: ";
    public const string Switch = "ORVEL_SCREEN_AUDIT_FRAMES";

    // Stops, as frame numbers separated by commas.
    public string frames = "";

    // Slack in pixels for edges that touch the screen's border or their container's.
    const float Slack = 1.5f;

    readonly List<int> m_Stops = new List<int>();

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
        string given = System.Environment.GetEnvironmentVariable(Switch);
        if (!string.IsNullOrEmpty(given))
            frames = given;
        foreach (string part in frames.Split(','))
        {
            int frame;
            if (int.TryParse(part.Trim(), NumberStyles.Integer, CultureInfo.InvariantCulture, out frame))
                m_Stops.Add(frame);
        }
    }

    void LateUpdate()
    {
        int frame = Time.frameCount;
        if (m_Stops.Contains(frame))
            Audit(frame);
    }

    static string PathOf(Transform t)
    {
        string path = t.gameObject.name;
        for (Transform p = t.parent; p != null; p = p.parent)
            path = p.gameObject.name + "/" + path;
        return path.Replace("(Clone)", "");
    }

    static Camera CameraFor(GameObject go)
    {
        foreach (Camera camera in Camera.allCameras)
            if (camera != null && camera.enabled && camera.gameObject.activeInHierarchy && (camera.cullingMask & (1 << go.layer)) != 0)
                return camera;
        return null;
    }

    // The screen rectangle (pixels, origin at the bottom left) of a world box seen by `camera`.
    static Rect ScreenRect(Camera camera, Bounds bounds)
    {
        Vector3 a = camera.WorldToScreenPoint(bounds.min), b = camera.WorldToScreenPoint(bounds.max);
        return Rect.MinMaxRect(Mathf.Min(a.x, b.x), Mathf.Min(a.y, b.y), Mathf.Max(a.x, b.x), Mathf.Max(a.y, b.y));
    }

    // Wholly outside: a screen parked out of sight, which neither shows nor takes taps.
    static bool Outside(Rect inner, Rect outer)
    {
        return inner.xMax <= outer.xMin || inner.xMin >= outer.xMax || inner.yMax <= outer.yMin || inner.yMin >= outer.yMax;
    }

    static bool Inside(Rect inner, Rect outer)
    {
        return inner.xMin >= outer.xMin - Slack && inner.yMin >= outer.yMin - Slack && inner.xMax <= outer.xMax + Slack
            && inner.yMax <= outer.yMax + Slack;
    }

    static string Describe(Rect r)
    {
        return string.Format(CultureInfo.InvariantCulture, "{0:0},{1:0} to {2:0},{3:0}", r.xMin, r.yMin, r.xMax, r.yMax);
    }

    static bool Shown(Renderer renderer) { return renderer != null && renderer.enabled && renderer.gameObject.activeInHierarchy; }

    // A text-table key as a player would read it: capitals, digits and underscores with at least one underscore.
    static bool LooksLikeKey(string text)
    {
        if (text.IndexOf('_') < 0)
            return false;
        foreach (char c in text)
            if (!(c == '_' || char.IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return false;
        return true;
    }

    static bool ShownText(SpriteText text)
    {
        return text != null && !text.IsHidden && Shown(text.GetComponent<Renderer>()) && !string.IsNullOrEmpty(text.Text)
            && text.Text.Trim().Length > 0;
    }

    static bool IsIcon(SpriteRoot sprite)
    {
        Renderer renderer = sprite.GetComponent<Renderer>();
        if (!Shown(renderer) || renderer.sharedMaterial == null || renderer.sharedMaterial.mainTexture == null)
            return false;
        string texture = renderer.sharedMaterial.mainTexture.name;
        return texture != "White" && !texture.EndsWith("/White");
    }

    // Whether anything of the control shows: a shown sprite or text of it that is not clear.
    static bool Seen(GameObject control)
    {
        foreach (SpriteRoot sprite in control.GetComponentsInChildren<SpriteRoot>())
            if (Shown(sprite.GetComponent<Renderer>()) && sprite.color.a > 0.05f)
                return true;
        foreach (SpriteText text in control.GetComponentsInChildren<SpriteText>())
            if (ShownText(text) && text.color.a > 0.05f)
                return true;
        return false;
    }

    static string Unlabelled(GameObject control)
    {
        foreach (SpriteText text in control.GetComponentsInChildren<SpriteText>())
            if (ShownText(text))
                return LooksLikeKey(text.Text) || text.Text == SpriteText.DefaultText ? "its label shows the key or placeholder \"" + text.Text + "\"" : null;
        foreach (SpriteRoot sprite in control.GetComponentsInChildren<SpriteRoot>())
            if (IsIcon(sprite))
                return null;
        return "it carries neither an icon nor a label";
    }

    // A sprite that cannot be a text's box: shrunk to a point, or far narrower and lower than the
    // text (an effect waiting for its turn behind it).
    static bool Degenerate(Rect r, Rect text)
    {
        return r.width < 2f || r.height < 2f || (r.width < text.width / 4f && r.height < text.height);
    }

    // The box a text belongs to: a plate of its own under it, or going up from the text the first object that is itself a shown
    // sprite or has shown sprites among its other children (a card's back); of those children the
    // smallest under the text's origin. None when that level has no sprite under it.
    static Transform Container(SpriteText text, Camera camera, out Rect box)
    {
        Rect bounds = ScreenRect(camera, text.GetComponent<Renderer>().bounds);
        Vector3 origin = camera.WorldToScreenPoint(text.transform.position);
        box = new Rect(0, 0, 0, 0);
        // A text drawing its own plate under it (a badge): the smallest of its sprites under its origin.
        Transform plate = null;
        foreach (SpriteRoot sprite in text.GetComponentsInChildren<SpriteRoot>())
        {
            if (sprite.transform == text.transform || !Shown(sprite.GetComponent<Renderer>()))
                continue;
            Rect r = ScreenRect(camera, sprite.GetComponent<Renderer>().bounds);
            if (Degenerate(r, bounds))
                continue;
            if (r.Contains(new Vector2(origin.x, origin.y)) && (plate == null || r.width * r.height < box.width * box.height))
            {
                box = r;
                plate = sprite.transform;
            }
        }
        if (plate != null)
            return plate;
        for (Transform p = text.transform.parent; p != null; p = p.parent)
        {
            SpriteRoot own = p.GetComponent<SpriteRoot>();
            if (own != null && Shown(own.GetComponent<Renderer>()))
            {
                box = ScreenRect(camera, own.GetComponent<Renderer>().bounds);
                return p;
            }
            bool any = false;
            Transform best = null;
            for (int i = 0; i < p.childCount; ++i)
            {
                Transform child = p.GetChild(i);
                SpriteRoot sprite = child.GetComponent<SpriteRoot>();
                if (child == text.transform || text.transform.IsChildOf(child) || sprite == null || !Shown(sprite.GetComponent<Renderer>()))
                    continue;
                Rect r = ScreenRect(camera, sprite.GetComponent<Renderer>().bounds);
                if (Degenerate(r, bounds))
                    continue;
                any = true;
                if (r.Contains(new Vector2(origin.x, origin.y)) && (best == null || r.width * r.height < box.width * box.height))
                {
                    box = r;
                    best = child;
                }
            }
            if (any)
                return best;
        }
        return null;
    }

    // Whether something shown lies over the text at the centre of its bounds: a collider that is
    // not the text's own nor one of its parents', nearer on the text's camera, or on a camera
    // drawn over it (one that keeps the colour of the cameras before it, over one that clears
    // it): a dialog's dimmer over the screen behind. A covered text is not read.
    static bool Covered(SpriteText text, Camera camera, Rect rect)
    {
        Vector3 centre = new Vector3((rect.xMin + rect.xMax) / 2f, (rect.yMin + rect.yMax) / 2f, 0f);
        foreach (Camera other in Camera.allCameras)
        {
            if (other == null || !other.enabled || !other.gameObject.activeInHierarchy
                || (other != camera && !(other.clearFlags >= 3 && camera.clearFlags < 3)))
                continue;
            Ray ray = other.ScreenPointToRay(centre);
            float depth = Vector3.Dot(text.transform.position - ray.origin, ray.direction);
            foreach (RaycastHit hit in Physics.RaycastAll(ray, other.farClipPlane, other.cullingMask))
            {
                Transform t = hit.collider.transform;
                if (text.transform.IsChildOf(t) || t.IsChildOf(text.transform) || !Shown(hit.collider.GetComponent<Renderer>()))
                    continue;
                if (other != camera || hit.distance < depth - 0.05f)
                    return true;
            }
        }
        return false;
    }

    // What a control shows of itself: its collider's rectangle and those of its shown, not clear
    // pictures (its plate, face and icon), which may reach past the collider.
    static Rect Drawn(GameObject control, Camera camera, Rect rect)
    {
        foreach (SpriteRoot sprite in control.GetComponentsInChildren<SpriteRoot>())
        {
            Renderer renderer = sprite.GetComponent<Renderer>();
            if (!Shown(renderer) || sprite.color.a <= 0.05f || CameraFor(sprite.gameObject) != camera)
                continue;
            Rect r = ScreenRect(camera, renderer.bounds);
            if (r.width < 2f || r.height < 2f)
                continue;
            rect = Rect.MinMaxRect(Mathf.Min(rect.xMin, r.xMin), Mathf.Min(rect.yMin, r.yMin), Mathf.Max(rect.xMax, r.xMax),
                Mathf.Max(rect.yMax, r.yMax));
        }
        return rect;
    }

    // A control of a scrolling list: its neighbours may peek in from the list's edges.
    static bool InScrollList(Transform t)
    {
        for (Transform p = t; p != null; p = p.parent)
            if (p.GetComponent<UIListView>() != null)
                return true;
        return false;
    }

    void Audit(int frame)
    {
        string at = Prefix + "frame " + frame + ": ";
        var controls = new List<Component>();
        foreach (Object found in FindObjectsOfType(typeof(UISpriteControl)))
            controls.Add((Component)found);
        foreach (Object found in FindObjectsOfType(typeof(UIControl3D)))
            controls.Add((Component)found);
        int checkedControls = 0;
        foreach (Component control in controls)
        {
            GameObject go = control.gameObject;
            Collider collider = go.GetComponent<Collider>();
            Camera camera = CameraFor(go);
            if (!go.activeInHierarchy || collider == null || camera == null)
                continue;
            if (!((IUIObject)control).ControlEnabled)
                continue;
            Bounds bounds = collider.bounds;
            if (bounds.size.x <= 0.01f || bounds.size.y <= 0.01f)
                continue;   // a control shrunk away while hidden
            ++checkedControls;
            Rect screen = new Rect(0, 0, camera.pixelWidth, camera.pixelHeight);
            Rect rect = ScreenRect(camera, bounds);
            if (Outside(rect, screen))
                continue;
            rect = Drawn(go, camera, rect);
            if (!Inside(rect, screen) && !InScrollList(go.transform))
                Debug.Log(at + PathOf(go.transform) + ": off the screen (" + Describe(rect) + " of " + Describe(screen) + ")");
            if (!Seen(go))
            {
                // A control of a panel that is not showing: a tap at its centre must not reach it.
                RaycastHit hit;
                Vector3 centre = camera.WorldToScreenPoint(bounds.center);
                if (Physics.Raycast(camera.ScreenPointToRay(centre), out hit, camera.farClipPlane, camera.cullingMask) && hit.collider == collider)
                    Debug.Log(at + PathOf(go.transform) + ": it does not show, yet a tap at its centre reaches it");
                continue;
            }
            string unlabelled = Unlabelled(go);
            if (unlabelled != null)
                Debug.Log(at + PathOf(go.transform) + ": " + unlabelled);
        }

        var texts = new List<SpriteText>();
        var rects = new List<Rect>();
        var cameras = new List<Camera>();
        var coveredTexts = new List<bool>();
        foreach (Object found in FindObjectsOfType(typeof(SpriteText)))
        {
            SpriteText text = (SpriteText)found;
            Camera camera = CameraFor(text.gameObject);
            if (!ShownText(text) || camera == null)
                continue;
            Rect rect = ScreenRect(camera, text.GetComponent<Renderer>().bounds);
            string path = PathOf(text.transform);
            Rect screen = new Rect(0, 0, camera.pixelWidth, camera.pixelHeight);
            if (Outside(rect, screen))
                continue;
            if (text.Text == SpriteText.DefaultText)
                Debug.Log(at + path + ": shows the placeholder \"" + text.Text + "\"");
            string display = text.DisplayText;
            if (display != null && display.EndsWith(SpriteText.TruncationMarker) && !text.Text.EndsWith(SpriteText.TruncationMarker))
                Debug.Log(at + path + ": the text \"" + text.Text + "\" is cut short to \"" + display + "\"");
            if (!Inside(rect, screen) && !InScrollList(text.transform))
                Debug.Log(at + path + ": the text \"" + text.Text + "\" runs off the screen (" + Describe(rect) + ")");
            Rect box;
            Transform container = Container(text, camera, out box);
            if (container != null && !Inside(rect, box))
                Debug.Log(at + path + ": the text \"" + text.Text + "\" runs out of " + PathOf(container) + " (" + Describe(rect) + " in "
                    + Describe(box) + ")");
            Rect seen = Rect.MinMaxRect(Mathf.Max(rect.xMin, 0), Mathf.Max(rect.yMin, 0), Mathf.Min(rect.xMax, screen.xMax),
                Mathf.Min(rect.yMax, screen.yMax));
            bool covered = Covered(text, camera, seen);
            if (!covered)
                Debug.Log(string.Format(CultureInfo.InvariantCulture, "{0}frame {1}: {2:0} {3:0} {4:0} {5:0} {6} \"{7}\"", TextPrefix, frame,
                    seen.xMin, seen.yMin, seen.xMax, seen.yMax, path, text.Text.Replace("\n", " ")));
            for (int i = 0; i < texts.Count && !covered; ++i)
            {
                if (cameras[i] != camera || texts[i].Text == text.Text || coveredTexts[i])
                    continue;
                Rect other = rects[i];
                float w = Mathf.Min(rect.xMax, other.xMax) - Mathf.Max(rect.xMin, other.xMin);
                float h = Mathf.Min(rect.yMax, other.yMax) - Mathf.Max(rect.yMin, other.yMin);
                if (w > Slack && h > Slack)
                    Debug.Log(at + path + ": the text \"" + text.Text + "\" overlaps " + PathOf(texts[i].transform) + " (\"" + texts[i].Text + "\")");
            }
            texts.Add(text);
            coveredTexts.Add(covered);
            rects.Add(rect);
            cameras.Add(camera);
        }
        AuditListEnds(at);
        Debug.Log(at + "checked " + checkedControls + " controls, " + texts.Count + " texts");
    }

    // A list scrolled to its end (or one with nothing to scroll) shows its last entry whole: every
    // text and picture of the entry is shown and lies inside the list's viewing area.
    const string LastEntry = ": the last entry of the list, scrolled to its end, ";

    static void AuditListEnds(string at)
    {
        foreach (Object found in FindObjectsOfType(typeof(UIListView)))
        {
            UIListView list = (UIListView)found;
            Camera camera = CameraFor(list.gameObject);
            if (!list.gameObject.activeInHierarchy || camera == null || list.Count == 0)
                continue;
            if (list.ScrollRange > 0f && list.ScrollPosition < 0.999f)
                continue;
            IUIListObject last = list.GetItem(list.Count - 1);
            if (last == null || !last.gameObject.activeInHierarchy)
                continue;
            Vector2 half = list.ViewableAreaActual * 0.5f;
            Transform frame = list.transform;
            Bounds area = new Bounds(frame.TransformPoint(new Vector3(-half.x, -half.y, 0f)), Vector3.zero);
            area.Encapsulate(frame.TransformPoint(new Vector3(half.x, half.y, 0f)));
            Rect view = ScreenRect(camera, area);
            if (Outside(view, new Rect(0, 0, camera.pixelWidth, camera.pixelHeight)))
                continue;
            string entry = PathOf(last.transform);
            foreach (SpriteText text in last.gameObject.GetComponentsInChildren<SpriteText>(true))
            {
                if (!text.gameObject.activeInHierarchy || string.IsNullOrEmpty(text.Text)
                    || text.Text.Trim().Length == 0)
                    continue;
                Renderer drawn = text.GetComponent<Renderer>();
                if (text.IsHidden || !Shown(drawn))
                {
                    Debug.Log(at + entry + LastEntry + "hides its text \"" + text.Text + "\"");
                    continue;
                }
                // Measured whole: a text the list clips shows only what lies inside its area.
                bool clipped = text.Clipped;
                if (clipped)
                    text.Clipped = false;
                Rect r = ScreenRect(camera, drawn.bounds);
                if (clipped)
                    text.Clipped = true;
                if (!Inside(r, view))
                    Debug.Log(at + entry + LastEntry + "has its text \"" + text.Text
                        + "\" past the list's edge (" + Describe(r) + " in " + Describe(view) + ")");
            }
            foreach (SpriteRoot sprite in last.gameObject.GetComponentsInChildren<SpriteRoot>(true))
            {
                Renderer drawn = sprite.GetComponent<Renderer>();
                if (!sprite.gameObject.activeInHierarchy || drawn == null || !drawn.enabled || sprite.IsHidden)
                    continue;
                bool clipped = sprite.Clipped;
                if (clipped)
                    sprite.Clipped = false;
                Rect r = ScreenRect(camera, drawn.bounds);
                if (clipped)
                    sprite.Clipped = true;
                if (r.width >= 1f && r.height >= 1f && !Inside(r, view))
                    Debug.Log(at + entry + LastEntry + "has its picture " + PathOf(sprite.transform)
                        + " past the list's edge (" + Describe(r) + " in " + Describe(view) + ")");
            }
        }
    }
}
