using OrvelEngine;

// The notice: title (and its styled copy), a picture and the body centred between the bottom of
// the title, or of the picture when there is one, and the top of the button.
public class PopupA : Popup
{
    public SpriteText titleText;
    public SpriteText secondTitleText;
    public SpriteText bodyText;
    public Transform iconAnchor;

    public void ClearIcon()
    {
        DestroyIcon();
        gameObject.SetActive(true);
    }

    public override void Open()
    {
        ClearIcon();
        titleText.Text = data.title;
        secondTitleText.Text = data.title;
        bodyText.Text = data.body;
        CentreBody(this, titleText, bodyText, iconAnchor);
        PlayPopupSound(null);
        base.Open();
    }

    // Places the record's picture and centres the body between the button's top and the bottom
    // of the title or of the picture.
    public static void CentreBody(Popup popup, SpriteText title, SpriteText body, Transform anchor)
    {
        float top = popup.firstButton.GetComponent<Renderer>().bounds.max.y;
        float bottom = title.GetComponent<Renderer>().bounds.min.y;
        if (popup.data.iconPrefab != null)
        {
            popup.icon = PlaceIcon(popup.data.iconPrefab, popup.transform, anchor.localPosition + popup.data.iconOffset,
                popup.data.iconScale);
            Bounds pictured;
            if (RendererBounds(popup.icon, out pictured))
                bottom = pictured.min.y;
        }
        float middle = top + (bottom - top) * 0.5f;
        body.transform.localPosition = new Vector3(body.transform.position.x, middle, -1f);
    }
}

// The choice with a picture: title, body, picture and the record's own sound.
public class PopupB : Popup
{
    public SpriteText titleText;
    public SpriteText bodyText;
    public Transform iconAnchor;

    public void ClearIcon()
    {
        DestroyIcon();
        gameObject.SetActive(true);
    }

    public override void Open()
    {
        ClearIcon();
        titleText.Text = data.title;
        bodyText.Text = data.body;
        PopupA.CentreBody(this, titleText, bodyText, iconAnchor);
        PlayPopupSound(data.sound);
        base.Open();
    }
}

// The message: title and body where the prefab puts them.
public class PopupC : Popup
{
    public SpriteText titleText;
    public SpriteText bodyText;

    public override void Open()
    {
        gameObject.SetActive(true);
        base.Open();
        titleText.Text = data.title;
        bodyText.Text = data.body;
        PlayPopupSound(null);
    }
}

// The slide: title and picture, no body.
public class PopupD : Popup
{
    public SpriteText titleText;
    public SpriteText secondTitleText;
    public Transform iconAnchor;

    public void ClearIcon()
    {
        DestroyIcon();
        gameObject.SetActive(true);
    }

    public override void Open()
    {
        ClearIcon();
        titleText.Text = data.title;
        secondTitleText.Text = data.title;
        if (data.iconPrefab != null)
            icon = PlaceIcon(data.iconPrefab, transform, iconAnchor.localPosition + data.iconOffset, data.iconScale);
        PlayPopupSound(null);
        base.Open();
    }
}
