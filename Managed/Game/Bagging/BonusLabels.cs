using OrvelEngine;

// The progress-bonus picture: stars, score and the coins given for each, in the game's number
// format.
public class BonusCard : MonoBehaviour
{
    public SpriteText starsText;
    public SpriteText scoreText;
    public SpriteText starCoinsText;
    public SpriteText scoreCoinsText;

    public static void Write(SpriteText label, int value)
    {
        if (label != null)
            label.Text = GameUtil.FormatNumber(value);
    }

    public void SetValues(int stars, int score, int coinsForStars, int coinsForScore)
    {
        Write(starsText, stars);
        Write(scoreText, score);
        Write(starCoinsText, coinsForStars);
        Write(scoreCoinsText, coinsForScore);
    }
}

// The reward summary's picture: the same four numbers in its four labels.
public class CountLabels : MonoBehaviour
{
    public SpriteText[] labels = new SpriteText[4];

    public void SetCounts(int stars, int score, int starCoins, int scoreCoins)
    {
        int[] values = { stars, score, starCoins, scoreCoins };
        for (int i = 0; i < values.Length && labels != null && i < labels.Length; ++i)
            BonusCard.Write(labels[i], values[i]);
    }
}
