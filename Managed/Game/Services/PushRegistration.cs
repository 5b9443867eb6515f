using System.Collections;
using System.Text;
using OrvelEngine;

// Registers for remote notifications, waits for the device token and posts it once, with the
// build's identity, to the game's notification endpoint. A failed post is logged and not retried.
public class PushRegistration : MonoBehaviour
{
    public const int NotificationTypes = 6;
    public const string AppField = "app";
    public const string EditionField = "edition";
    public const string BuildKindField = "build";
    public const string TokenField = "token";

    // The endpoints are settings: the release builds post to the first, the others to the second.
    public static string primaryEndpoint = "https://push.orvel-games.com/register";
    public static string alternativeEndpoint = "https://push-dev.orvel-games.com/register";

    public bool tokenSent;

    void Start()
    {
        NotificationServices.RegisterForRemoteNotificationTypes((RemoteNotificationType)NotificationTypes);
    }

    void Update()
    {
        if (tokenSent)
            return;
        byte[] token = NotificationServices.deviceToken;
        if (token == null)
            return;
        tokenSent = true;
        StartCoroutine(SendToken(token));
    }

    public static string TokenText(byte[] token)
    {
        StringBuilder text = new StringBuilder(token.Length * 2);
        foreach (byte b in token)
            text.Append(b.ToString("X2"));
        return text.ToString();
    }

    IEnumerator SendToken(byte[] token)
    {
        WWWForm form = new WWWForm();
        form.AddField(AppField, BuildInfo.GetAppIdentifier());
        form.AddField(EditionField, BuildInfo.GetEditionName());
        form.AddField(BuildKindField, BuildInfo.GetBuildKindName());
        form.AddField(TokenField, TokenText(token));
        string endpoint = primaryEndpoint;
        if (BuildInfo.Stage != 2)
        {
            GameUtil.Log("Posting the device token to the development endpoint");
            endpoint = alternativeEndpoint;
        }
        WWW post = new WWW(endpoint, form);
        yield return post;
        if (!string.IsNullOrEmpty(post.error))
            Debug.LogError("The device token could not be posted to " + endpoint + ": " + post.error);
        post.Dispose();
    }
}
