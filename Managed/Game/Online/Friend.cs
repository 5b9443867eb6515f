using System;
using System.Collections;
using OrvelEngine;

// One person of the friends lists: from the social network (source 0) or the game service
// (source 1), or a fixed entry of a scene whose name is a text-table key. The picture is
// downloaded on demand and handed to the listeners, also when it cannot be had (then null).
[Serializable]
public class Friend
{
    public const int SocialNetwork = 0;
    public const int GameService = 1;

    public string name;
    public string pictureUrl = "";
    public string id = "";
    [NonSerialized] public Texture2D picture;
    public int source;
    public int score = -1;
    public bool installed;
    public bool isCurrentUser;
    public bool nameIsTextKey;

    [NonSerialized] Action<Texture2D> m_PictureLoaded;

    public event Action<Texture2D> PictureLoaded
    {
        add { m_PictureLoaded += value; }
        remove { m_PictureLoaded -= value; }
    }

    public void AddPictureLoaded(Action<Texture2D> listener) { m_PictureLoaded += listener; }
    public void RemovePictureLoaded(Action<Texture2D> listener) { m_PictureLoaded -= listener; }

    public int PictureListenerCount { get { return m_PictureLoaded == null ? 0 : m_PictureLoaded.GetInvocationList().Length; } }

    // Started on the game flow object, so it outlives the row or screen that asked.
    public void LoadPicture()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.StartCoroutine(LoadPictureRoutine());
    }

    public IEnumerator LoadPictureRoutine()
    {
        if (picture == null && !string.IsNullOrEmpty(pictureUrl))
        {
            using (WWW download = new WWW(pictureUrl))
            {
                yield return download;
                Texture2D arrived = string.IsNullOrEmpty(download.error) ? download.texture : null;
                if (arrived != null && IsPicture(arrived))
                {
                    UnloadPicture();
                    picture = arrived;
                }
                else
                {
                    if (arrived != null)
                        OrvelEngine.Object.Destroy(arrived);
                    Debug.Log("No profile picture from " + pictureUrl + (string.IsNullOrEmpty(download.error) ? "" : ": " + download.error));
                }
            }
        }
        Action<Texture2D> listeners = m_PictureLoaded;
        if (listeners != null)
            listeners(picture);
    }

    // A download that held no image gives the engine's small placeholder texture, not a picture.
    static bool IsPicture(Texture2D texture)
    {
        return texture.width > PlaceholderSize || texture.height > PlaceholderSize;
    }

    public const int PlaceholderSize = 8;

    public void UnloadPicture()
    {
        if (picture != null)
            Resources.UnloadAsset(picture);
        picture = null;
    }

    public override string ToString()
    {
        return (name ?? "") + " (" + id + ", " + score + ")";
    }
}
