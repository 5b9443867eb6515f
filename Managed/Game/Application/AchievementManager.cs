using System.Collections.Generic;
using OrvelEngine;

// The holder of the game's achievements on a persistent object. Gameplay reaches the ones it
// feeds by role through the static instance; without a manager in the scene every report is
// dropped, as no achievement exists to take it.
public class AchievementManager : MonoBehaviour
{
    public Achievement crushedGroceries = new Achievement("crushed_groceries", 100);
    public Achievement everyType = new Achievement("every_type", 1);
    public Achievement fullBag = new Achievement("full_bag", 1);
    public Achievement bagFinished = new Achievement("bags_finished", 50);
    public AchievementEventFlag countdown = new AchievementEventFlag("countdown_escape", 1, 1.0f);
    public Achievement multiCrush = new Achievement("multi_crush", 5);

    public Achievement[] all;
    public List<Achievement> unlockedInOrder = new List<Achievement>();

    static AchievementManager s_Instance;

    public static AchievementManager instance { get { return s_Instance; } }

    void Awake()
    {
        if (s_Instance != null && s_Instance != this)
        {
            Destroy(gameObject);
            return;
        }
        s_Instance = this;
        all = new Achievement[] { crushedGroceries, everyType, fullBag, bagFinished, countdown, multiCrush };
    }

    void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = null;
    }

    public static void OnUnlocked(Achievement achievement)
    {
        GameUtil.Log("Achievement unlocked: " + achievement.id);
        if (s_Instance != null)
            s_Instance.unlockedInOrder.Add(achievement);
    }

    // The achievement of a role, or null when no manager exists.
    public static Achievement CrushedGroceries { get { return s_Instance != null ? s_Instance.crushedGroceries : null; } }
    public static Achievement EveryType { get { return s_Instance != null ? s_Instance.everyType : null; } }
    public static Achievement FullBag { get { return s_Instance != null ? s_Instance.fullBag : null; } }
    public static Achievement BagFinished { get { return s_Instance != null ? s_Instance.bagFinished : null; } }
    public static Achievement MultiCrush { get { return s_Instance != null ? s_Instance.multiCrush : null; } }
    public static AchievementEventFlag Countdown { get { return s_Instance != null ? s_Instance.countdown : null; } }
}
