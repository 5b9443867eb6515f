using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// The four reward values of a counted reward item (a grocery theme scored by the level
// manager), each read by other goals: points, points of goal A, seconds of goal F, seconds of
// goal D.
public class RewardItem
{
    public int rewardPoints;
    public int rewardPointsA;
    public int rewardSecondsF;
    public int rewardSecondsD;

    // The item itself, or the four reward values of a theme (its score bonus and its three goal
    // bonuses, in that order); none for anything else.
    public static RewardItem From(object item)
    {
        RewardItem reward = item as RewardItem;
        if (reward != null || item == null)
            return reward;
        GroceryTheme theme = item as GroceryTheme;
        if (theme == null)
            return null;
        reward = new RewardItem();
        reward.rewardPoints = theme.scoreBonus;
        reward.rewardPointsA = theme.goalBonus3;
        reward.rewardSecondsF = theme.goalBonus4;
        reward.rewardSecondsD = theme.goalBonus5;
        return reward;
    }
}

// What the goals read of a grocery: its points are the value stored with its record, and a
// critter earns nothing when released.
public static class GoalGrocery
{
    public static int Points(GroceryRecord record) { return record != null ? record.reservedValue : 0; }

    public static bool NoScore(GroceryRecord record) { return record != null && record.owner is QOB_Critter; }

    // The record of a group's first grocery (a list of groceries or of their records).
    public static GroceryRecord First(object group)
    {
        IList list = group as IList;
        object first = list != null && list.Count > 0 ? list[0] : group;
        QOB_Grocery grocery = first as QOB_Grocery;
        if (grocery != null)
            return grocery.record;
        return first as GroceryRecord;
    }

    public static int Count(object set)
    {
        BagEventInfo info = set as BagEventInfo;
        if (info != null)
            return info.records.Count;
        IList list = set as IList;
        return list != null ? list.Count : 0;
    }
}

// The shared scoring of the goals: points for releases, minus points for bagged groceries,
// bonuses for full and quick bags, and the theme rewards. Display modes: 0 points, 1 released
// groceries, 2 bagged groceries.
public class LevelGoalCommon : LevelGoal
{
    public const string BonusSmallKey = "GOAL_BONUS";
    public const string BonusLargeKey = "GOAL_BONUS_BIG";
    public static readonly string[] BagBandKeys = { "GOAL_BAG_PERFECT", "GOAL_BAG_GREAT", "GOAL_BAG_GOOD" };
    public const int SpeedBonus = 500;
    public const int SpeedBonusStep = 10;
    public const int SpeedBonusFreeSeconds = 5;

    protected static string Text(string key) { return TextTable.GetText(key); }

    protected int Mode { get { return objectiveKind; } }

    protected void AddShown(GroceryRecord record, float amount)
    {
        ShowValueAtGrocery(record, AddScore(amount), "", 1.0f);
    }

    // Seconds on the level timer, while the level is scored.
    protected void AddTime(float seconds, bool show)
    {
        if (scoringEnabled)
            PointAt(seconds, show);
    }

    protected void AddTimeAt(GroceryRecord record, float seconds, int style)
    {
        if (scoringEnabled)
            PointAtGrocery(record, seconds, style);
    }

    protected void AddTimeLater(float seconds, float delay, bool show)
    {
        if (scoringEnabled)
            PointAtLater(delay, seconds, show);
    }

    public override void OnGroceryReleased(GroceryRecord record)
    {
        if (GoalGrocery.NoScore(record))
            return;
        if (Mode == 0)
            AddShown(record, GoalGrocery.Points(record));
        else if (Mode == 1)
            AddShown(record, 1);
    }

    public override void OnGroceryCrushed(GroceryRecord record)
    {
        if (Mode == 0)
            AddShown(record, -GoalGrocery.Points(record));
    }

    public override void OnSpareB(object value)
    {
        Bonus(value as GroceryRecord, 250, 3, BonusSmallKey);
    }

    public override void OnSpareA(object value)
    {
        Bonus(value as GroceryRecord, 500, 5, BonusLargeKey);
    }

    void Bonus(GroceryRecord record, int points, int count, string key)
    {
        if (Mode != 0 && Mode != 1)
            return;
        float added = AddScore(Mode == 0 ? points : count);
        ShowValueAtGrocery(record, added, Text(key), 1.0f);
    }

    public override void OnGroceryLost(GroceryRecord record)
    {
        if (Mode == 1)
            AddShown(record, -1);
    }

    public override void OnBagEvent(BagEventInfo info)
    {
        if (Mode == 0)
            ScoreBag(info);
    }

    // The fill bands (above 99, 89 and 79 per cent) and the speed bonus: 500, less 10 for each
    // whole second beyond the first five, paid while above 0.
    protected void ScoreBag(BagEventInfo info)
    {
        if (info == null)
            return;
        float fill = info.finalFill;
        if (fill > 99f)
            ShowCentreValue(AddScore(1000), Text(BagBandKeys[0]), 0f);
        else if (fill > 89f)
            ShowCentreValue(AddScore(500), Text(BagBandKeys[1]), 0f);
        else if (fill > 79f)
            ShowCentreValue(AddScore(250), Text(BagBandKeys[2]), 0f);
        int seconds = (int)info.closeTime - (int)info.startTime - SpeedBonusFreeSeconds;
        int bonus = SpeedBonus;
        for (int i = 0; i < seconds && bonus > 0; ++i)
            bonus -= SpeedBonusStep;
        if (bonus > 0)
            AddScore(bonus);
    }

    public override void OnThemeScored(object theme, float delay)
    {
        RewardItem reward = RewardItem.From(theme);
        if (Mode == 0 && reward != null)
            AddScoreLater(reward.rewardPoints, delay);
    }

    // A message and its companion under it, green.
    protected void TwoMessages(string first, string second, float b1)
    {
        ShowMessage(0.5f, 0.5f, first, 0, Color.green, 1.0f, b1, 0.5f);
        ShowMessage(0.5f, 0.45f, second, 0, Color.green, 1.0f, 0.75f, 0.75f);
    }
}

// Bag bands pay counts in the other modes and step the goal trackers; theme rewards pay points A.
public class LevelGoalA : LevelGoalCommon
{
    public static readonly string[] BandKeys = { "GOAL_A_PERFECT", "GOAL_A_GREAT", "GOAL_A_GOOD" };
    public const string CompanionKey = "GOAL_A_BAG";

    public override void OnBagEvent(BagEventInfo info)
    {
        ResetTrackers(1);
        if (Mode == 0)
        {
            ScoreBag(info);
            return;
        }
        if (info == null)
            return;
        float fill = info.finalFill;
        if (fill > 99f)
            Band(50, 1.3f, BandKeys[0]);
        else if (fill > 94f)
            Band(20, 1.2f, BandKeys[1]);
        else if (fill > 84f)
            Band(5, 1.0f, BandKeys[2]);
    }

    void Band(int amount, float b1, string key)
    {
        float added = AddScore(amount);
        TwoMessages(Text(key) + " " + LevelGoal.SignPrefix + added.ToString("0", System.Globalization.CultureInfo.InvariantCulture),
            Text(CompanionKey), b1);
    }

    public override void OnGroceryCrushed(GroceryRecord record) { }

    public override void OnThemeScored(object theme, float delay)
    {
        RewardItem reward = RewardItem.From(theme);
        if (reward != null)
            AddScoreLater(reward.rewardPointsA, delay);
    }
}

// Every tenth release pays a bonus; groups pay big bonuses.
public class LevelGoalB : LevelGoalCommon
{
    public const string GroupKey = "GOAL_B_GROUP";
    public const string SetKey = "GOAL_B_SET";
    public const string SetCompanionKey = "GOAL_B_SET_BONUS";

    public int releaseCount;

    public override void OnGroceryReleased(GroceryRecord record)
    {
        AddShown(record, GoalGrocery.Points(record));
        releaseCount += 1;
        if (releaseCount % 10 == 0)
            AddScore(releaseCount * 200);
    }

    public override void OnGroceryCrushed(GroceryRecord record)
    {
        releaseCount = 0;
    }

    public override void OnGroupScored(object group, int multiplier)
    {
        ShowValueAtGrocery(GoalGrocery.First(group), AddScore(1000 * multiplier), Text(GroupKey), 0.6f, 1.5f);
    }

    public override void OnFourOfAKind(object group, int multiplier)
    {
        ShowValueAtGrocery(GoalGrocery.First(group), AddScore(5000 * multiplier), Text(GroupKey), 0.6f, 1.5f);
    }

    public override void OnFiveOfAKind(object group, int multiplier)
    {
        ShowCentreValue(AddScore(10000 * multiplier), Text(GroupKey), 0.6f);
    }

    public override void OnBagInfo(BagEventInfo info)
    {
        int count = GoalGrocery.Count(info);
        float added = AddScore(10000 * count);
        string number = count.ToString(System.Globalization.CultureInfo.InvariantCulture);
        ShowMessage(0.5f, 0.5f, number + " " + Text(SetKey), 0, Color.green, 1.25f, 1.0f, 1.5f);
        ShowMessage(0.5f, 0.45f, Text(SetCompanionKey) + " " + added.ToString("0", System.Globalization.CultureInfo.InvariantCulture),
            0, Color.green, 1.25f, 1.0f, 1.75f);
    }

    public override void OnGroceryMerged(GroceryRecord record) { }
    public override void OnBagEvent(BagEventInfo info) { }
    public override void OnGroceryLost(GroceryRecord record) { }
    public override void OnStreakReport(GroceryRecord last, int length) { }
    public override void OnSpareA(object value) { }
    public override void OnSpareB(object value) { }
}

// The common goal that also steps the goal trackers once per bag.
public class LevelGoalC : LevelGoalCommon
{
    public override void OnBagEvent(BagEventInfo info)
    {
        base.OnBagEvent(info);
        ResetTrackers(1);
    }
}

// Time levels: bagged and lost groceries cost seconds, good bags win seconds.
public class LevelGoalD : LevelGoalCommon
{
    public static readonly string[] BandKeys = { "GOAL_D_PERFECT", "GOAL_D_GREAT", "GOAL_D_GOOD", "GOAL_D_TRY" };
    public static readonly string[] CompanionKeys = { "GOAL_D_PERFECT_TIME", "GOAL_D_GREAT_TIME", "GOAL_D_GOOD_TIME", "GOAL_D_TRY_MORE" };

    public override void OnGroceryCrushed(GroceryRecord record)
    {
        AddScore(-1);
        AddTimeAt(record, -5f, 4);
    }

    public override void OnGroceryLost(GroceryRecord record)
    {
        AddTimeAt(record, -2f, 5);
    }

    public override void OnBagEvent(BagEventInfo info)
    {
        base.OnBagEvent(info);
        if (info == null)
            return;
        float fill = info.finalFill;
        int band = fill > 94f ? 0 : fill > 74f ? 1 : fill > 49f ? 2 : 3;
        TwoMessages(Text(BandKeys[band]), Text(CompanionKeys[band]), 1.3f);
        float[] seconds = { 30f, 10f, 5f };
        if (band < 3)
            AddTime(seconds[band], true);
    }

    public override void OnBagFinishTapped(BagEventInfo info)
    {
        ResetTrackers(1);
    }

    public override void OnThemeScored(object theme, float delay)
    {
        RewardItem reward = RewardItem.From(theme);
        if (reward != null)
            AddTimeLater(reward.rewardSecondsD, delay, false);
    }
}

// The streak label of goals E and F: one text, replaced on each call, red, to the right.
public abstract class StreakGoal : LevelGoalCommon
{
    public const string StreakPrefix = "x";
    public const string StreakKey = "GOAL_STREAK";
    public const string MilestoneKey = "GOAL_STREAK_BONUS";
    public const string MilestoneCompanionKey = "GOAL_STREAK_TIME";

    public ScreenTransition streakLabel;

    public override void OnGroceryCrushed(GroceryRecord record)
    {
        if (Mode == 2)
            AddShown(record, 1);
    }

    protected void ShowStreakLabel(int length)
    {
        if (length <= 1)
            return;
        string text = StreakPrefix + length.ToString(System.Globalization.CultureInfo.InvariantCulture) + " " + Text(StreakKey);
        streakLabel = ShowMessageAt(0.5f, 0.6f, text, 0, Color.red, 1.0f, 1.0f, 1.0f, Vector3.right * 4f, LevelGoal.TextStyle, streakLabel);
    }

    protected void PayMilestone(float seconds)
    {
        AddTime(seconds, true);
        TwoMessages(Text(MilestoneKey), Text(MilestoneCompanionKey), 1.3f);
    }

    // A level scene played alone has no achievement manager: then nothing is reported.
    protected static void ReportBestStreak(int length)
    {
        AchievementManager manager = AchievementManager.instance;
        if (manager != null && manager.bestScore != null)
            manager.bestScore.ReportBest(length);
    }

    public override void OnStreakReport(GroceryRecord last, int length) { }
}

// A bonus every streakStep groceries of one streak, cyclically.
public class LevelGoalE : StreakGoal
{
    public int lastStreakStep;
    public int streakStep = 10;

    public override void OnStreakGrew(int length)
    {
        ShowStreakLabel(length);
        int r = length % (streakStep + 1);
        if (r >= streakStep && lastStreakStep < streakStep)
            PayMilestone(8f);
        lastStreakStep = r;
        ReportBestStreak(length);
    }

    public override void OnStreakEnded(int length)
    {
        lastStreakStep = 0;
    }

    public override void OnBagEvent(BagEventInfo info) { }
    public override void OnBagFinishTapped(BagEventInfo info) { }
    public override void OnRuleEvent(RuleEventInfo info) { }
    public override void SetupOverlayItem(ref GameObject item) { }
}

// Streak milestones at 5, 10 and 15, each once per streak.
public class LevelGoalF : StreakGoal
{
    public int lastStreak;

    public override void OnStreakGrew(int length)
    {
        ShowStreakLabel(length);
        if (length >= 15 && lastStreak < 15)
            PayMilestone(15f);
        else if (length >= 10 && lastStreak < 10)
            PayMilestone(8f);
        else if (length >= 5 && lastStreak < 5)
            PayMilestone(5f);
        lastStreak = length;
        ReportBestStreak(length);
    }

    public override void OnStreakEnded(int length)
    {
        lastStreak = 0;
    }

    public override void OnThemeScored(object theme, float delay)
    {
        RewardItem reward = RewardItem.From(theme);
        if (reward != null)
            AddTimeLater(reward.rewardSecondsF, delay, true);
    }
}

// One bonus per streak of five.
public class LevelGoalG : LevelGoalCommon
{
    public const string StreakBonusKey = "GOAL_G_STREAK";

    public bool bonusArmed = true;

    public override void OnGroceryCrushed(GroceryRecord record)
    {
        if (Mode == 0)
            AddScore(GoalGrocery.Points(record));
        else if (Mode == 2)
            AddShown(record, 1);
    }

    public override void OnStreakGrew(int length)
    {
        if (Mode != 2 || length < 5 || !bonusArmed)
            return;
        ShowCentreValue(AddScore(5), Text(StreakBonusKey), 0f);
        bonusArmed = false;
    }

    public override void OnStreakEnded(int length)
    {
        bonusArmed = true;
    }

    public override void OnStreakReport(GroceryRecord last, int length)
    {
        AchievementManager manager = AchievementManager.instance;
        if (manager != null && manager.bestLoad != null)
            manager.bestLoad.ReportBest(length);
    }
}

// The same behaviour as the common goal, under its own class.
public class LevelGoalH : LevelGoalCommon
{
}
