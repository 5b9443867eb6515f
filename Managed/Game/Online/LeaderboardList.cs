using System;
using System.Globalization;
using OrvelEngine;

// One row of the friends leaderboard: rank, name, score text, profile picture, and one action
// whose meaning follows the entry (invite a friend who does not play, offer to log out on the
// player's own social row, challenge a beaten game-service friend). The screen fills, moves and
// clears the entries; the rank and its colour stay with the row. Main thread only.
public class LeaderboardList : MonoBehaviour
{
    // The two scene markers the row lines up with at start.
    public const string MarkerA = "LeaderboardMarker";
    public const string MarkerB = "LeaderboardMarker2";
    public const string InviteKey = "LEADERBOARD_INVITE";
    public const string NoScoreText = "-----";
    public const string EmptyText = "-";
    public const string ChallengeKey = "LEADERBOARD_CHALLENGE_SCORE";
    public const string ChallengePlaceholder = "{SCORE!}";
    public const float HiddenOffset = 5f;
    public const float ActionGap = 0.3f;
    public const float GroupGap = 1.2f;

    public Transform markerAlignedGroup;
    public SpriteText rankLabelA;
    public SpriteText rankLabelB;
    public SpriteText nameLabel;
    public LocalizedText nameText;
    public SpriteText scoreLabelA;
    public SpriteText scoreLabelB;
    public Transform actionAnchor;
    public UIControl3D actionButton;
    public SpriteRoot background;
    public Renderer pictureRenderer;
    public Texture2D defaultPicture;
    public Color[] rankColours = new Color[0];
    public GameObject ownActionPrefab;
    public GameObject challengePrefab;
    // The shown entry is the screen's to set at run time, never part of the row prefab.
    [System.NonSerialized] public Friend friend;
    public Color ownColour = Color.yellow;
    public GameObject ownAction;
    public GameObject challengeMark;
    public int rank = -1;
    public float textWidth;
    public Vector3 shownPosition;
    public Vector3 hiddenPosition;
    public float textMargin = 1.0f;

    static bool s_MarkerMissingLogged;
    Action<Texture2D> m_PictureListener;

    Action<Texture2D> PictureListener
    {
        get
        {
            if (m_PictureListener == null)
                m_PictureListener = OnPictureLoaded;
            return m_PictureListener;
        }
    }

    void Start()
    {
        if (ownActionPrefab != null && ownAction == null)
            ownAction = Adopt(Instantiate(ownActionPrefab) as GameObject);
        if (challengePrefab != null && challengeMark == null)
            challengeMark = Adopt(Instantiate(challengePrefab) as GameObject);
        Layout();
        ShowOwnAction(false);
        SetChallenge(false);
        ShowPicture(defaultPicture);
    }

    GameObject Adopt(GameObject made)
    {
        if (made != null)
            made.transform.parent = transform;
        return made;
    }

    void OnEnable()
    {
        if (friend == null)
            return;
        friend.AddPictureLoaded(PictureListener);
        friend.LoadPicture();
    }

    void OnDisable()
    {
        if (friend != null)
            friend.RemovePictureLoaded(PictureListener);
    }

    // Lines the action up with marker B and the aligned group with marker A, and gives the name
    // the room up to the action. A missing marker is logged once and the positions stay.
    public void Layout()
    {
        GameObject a = GameObject.Find(MarkerA);
        GameObject b = GameObject.Find(MarkerB);
        if (a == null || b == null)
        {
            if (!s_MarkerMissingLogged)
                Debug.LogError("Leaderboard row: the layout markers " + MarkerA + " and " + MarkerB + " are not both in the scene");
            s_MarkerMissingLogged = true;
        }
        else
        {
            if (actionAnchor != null)
            {
                Vector3 local = actionAnchor.localPosition;
                local.x = b.transform.position.x + ActionGap;
                actionAnchor.localPosition = local;
                shownPosition = local;
                hiddenPosition = shownPosition + Vector3.right * HiddenOffset;
            }
            if (markerAlignedGroup != null)
            {
                Vector3 local = markerAlignedGroup.localPosition;
                local.x = a.transform.position.x - GroupGap;
                markerAlignedGroup.localPosition = local;
            }
        }
        // The texts have the room from the name's left edge up to the action: the own action when
        // the row has one, else the action button itself. Without either the room is unmeasured
        // and the texts keep their size.
        GameObject action = ownAction != null ? ownAction : actionAnchor != null ? actionAnchor.gameObject : null;
        if (action != null && nameLabel != null)
        {
            float actionLeft = action.GetComponentsInChildren<Renderer>().Length > 0 ? LocalMinX(action)
                : transform.InverseTransformPoint(action.transform.position).x;
            textWidth = actionLeft - LocalMinX(nameLabel.gameObject) - textMargin;
            nameLabel.SetMaxWidth(textWidth);
            nameLabel.Text = nameLabel.Text;
        }
        else
            textWidth = float.PositiveInfinity;
    }

    float LocalMinX(GameObject target)
    {
        Bounds bounds = GameUtil.GetRendererBounds(target);
        return transform.InverseTransformPoint(bounds.min).x;
    }

    public void SetRank(int n)
    {
        rank = n;
        string text = n.ToString(CultureInfo.InvariantCulture);
        if (rankLabelA != null)
            rankLabelA.Text = text;
        if (rankLabelB != null)
            rankLabelB.Text = text;
        // With no rank colours the background keeps its colour.
        if (background != null && rankColours != null && rankColours.Length > 0)
            background.SetColor(rankColours[((n % rankColours.Length) + rankColours.Length) % rankColours.Length]);
    }

    public void SetFriend(Friend entry)
    {
        Clear();
        friend = entry;
        if (entry == null)
            return;
        if (nameLabel != null)
        {
            nameLabel.Hide(false);
            if (entry.nameIsTextKey && nameText != null)
            {
                nameText.textKey = entry.name ?? "";
                nameText.Apply();
            }
            else
                nameLabel.Text = entry.name ?? "";
        }
        entry.AddPictureLoaded(PictureListener);
        entry.LoadPicture();
        if (scoreLabelA != null)
            scoreLabelA.Hide(false);
        if (scoreLabelB != null)
            scoreLabelB.Hide(false);
        if (!entry.installed && entry.source == Friend.SocialNetwork)
        {
            SetScoreText(TextTable.GetText(InviteKey));
            SetHandler(OnInviteTap);
        }
        else if (!entry.installed)
            SetScoreText(NoScoreText);
        else
            SetScoreText(entry.score > 1 ? GameUtil.SplitA(entry.score) : NoScoreText);
        if (entry.isCurrentUser)
        {
            if (background != null)
                background.SetColor(ownColour);
            bool social = entry.source == Friend.SocialNetwork;
            ShowOwnAction(social);
            if (social)
                SetHandler(OnOwnRowTap);
        }
        else
            ShowOwnAction(false);
    }

    void SetHandler(ControlInputDelegate handler)
    {
        if (actionButton != null)
            actionButton.SetInputHandler(handler);
    }

    public void Clear()
    {
        if (nameLabel != null)
            nameLabel.Text = EmptyText;
        if (scoreLabelA != null)
            scoreLabelA.Text = EmptyText;
        if (scoreLabelB != null)
            scoreLabelB.Text = EmptyText;
        SetHandler(null);
        ShowPicture(defaultPicture);
        ShowOwnAction(false);
        SetChallenge(false);
        if (friend != null)
        {
            SetRank(rank);
            friend.RemovePictureLoaded(PictureListener);
        }
        friend = null;
    }

    public void ShowOwnAction(bool on)
    {
        if (ownAction != null)
            ownAction.transform.localPosition = on ? shownPosition : hiddenPosition;
    }

    public void SetChallenge(bool on)
    {
        if (challengeMark != null)
            challengeMark.transform.localPosition = on ? shownPosition : hiddenPosition;
        SetHandler(on ? (ControlInputDelegate)OnChallengeTap : null);
    }

    public bool ChallengeShown { get { return challengeMark != null && challengeMark.transform.localPosition == shownPosition; } }
    public bool OwnActionShown { get { return ownAction != null && ownAction.transform.localPosition == shownPosition; } }

    public void SetScoreText(string text)
    {
        if (scoreLabelA != null)
            scoreLabelA.Text = text;
        if (scoreLabelB != null)
            scoreLabelB.Text = text;
        FitScoreText();
    }

    // Both score labels shrink together to the room of the row, never grow past size 1.
    public void FitScoreText()
    {
        if (scoreLabelA == null)
            return;
        scoreLabelA.SetCharacterSize(1.0f);
        float w = GameUtil.GetRendererBounds(scoreLabelA.gameObject).size.x;
        float size = w <= textWidth || w <= 0f ? 1.0f : Mathf.Clamp(1.0f * (textWidth / w) * 0.9f, 0f, 1f);
        scoreLabelA.SetCharacterSize(size);
        if (scoreLabelB != null)
            scoreLabelB.SetCharacterSize(size);
    }

    public void OnPictureLoaded(Texture2D texture)
    {
        ShowPicture(texture != null ? texture : defaultPicture);
    }

    void ShowPicture(Texture2D texture)
    {
        if (pictureRenderer != null && pictureRenderer.material != null)
            pictureRenderer.material.mainTexture = texture;
    }

    public Texture ShownPicture { get { return pictureRenderer != null && pictureRenderer.material != null ? pictureRenderer.material.mainTexture : null; } }

    public void OnInviteTap(ref POINTER_INFO pointer)
    {
        if (MenuFlow.IsTap(ref pointer))
            FacebookControl.InviteFriend(friend);
    }

    public void OnOwnRowTap(ref POINTER_INFO pointer)
    {
        if (MenuFlow.IsTap(ref pointer))
            Popups.ShowFriendPrompt(p => FacebookControl.Logout());
    }

    public void OnChallengeTap(ref POINTER_INFO pointer)
    {
        if (!MenuFlow.IsTap(ref pointer) || friend == null || friend.source != Friend.GameService)
            return;
        Friend me = GameCenterControl.GetLocalPlayer();
        if (me == null)
            return;
        string s = GameUtil.SplitA(me.score);
        Popups.ShowFriendScore(friend.name, s);
        string message = TextTable.GetText(ChallengeKey).Replace(ChallengePlaceholder, s);
        GameCenterControl.IssueScoreChallenge(me.score, GameCenterReporter.GetLeaderboardId(CurrentPack()), new[] { friend.id }, message);
        SetChallenge(false);
    }

    public static LevelPack CurrentPack()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        return flow != null ? flow.currentPack : null;
    }
}
