using System.Globalization;
using OrvelEngine;

// A number on text sprites that counts towards a new value over the following frames, speeding
// up in its direction until it lands exactly on the target. The colour follows the target's sign.
public class RollingCounter : MonoBehaviour
{
    public SpriteText[] texts = new SpriteText[0];
    public string format = GameUtil.NumberFormat;
    public float startSpeed = 1000f;
    public float countTime = 1f;
    public float minValue = float.NegativeInfinity;
    public float maxValue = float.PositiveInfinity;
    public Color positiveColor = Color.white;
    public Color negativeColor = new Color(1f, 0f, 0f, 1f);
    public float shown;
    public float target;
    public float speed;
    public float acceleration;

    float Clamp(float value) { return Mathf.Clamp(value, minValue, maxValue); }

    public void SetNow(float value)
    {
        value = Clamp(value);
        target = shown = value;
        SetText(Format(value));
        SetColorFor(value);
        speed = acceleration = 0f;
    }

    public void RollTo(float value)
    {
        target = Clamp(value);
        SetColorFor(target);
        acceleration = (target - shown) / (countTime * countTime);
        speed = acceleration > 0f ? startSpeed : acceleration < 0f ? -startSpeed : 0f;
    }

    void Update()
    {
        if (shown == target)
            return;
        float dt = Time.deltaTime;
        shown += speed * dt;
        if ((speed > 0f && shown > target) || (speed < 0f && shown < target))
            shown = target;
        speed += acceleration * dt;
        SetText(Format(shown));
    }

    string Format(float value)
    {
        return value.ToString(format, CultureInfo.InvariantCulture);
    }

    public void SetText(string text)
    {
        foreach (SpriteText sprite in texts)
            if (sprite != null)
                sprite.Text = text;
    }

    public void SetColorFor(float value)
    {
        Color c = value >= 0f ? positiveColor : negativeColor;
        foreach (SpriteText sprite in texts)
            if (sprite != null)
                sprite.SetColor(c);
    }
}

// Carried by prefabs as a marker; nothing looks it up.
public class MarkerComponent : MonoBehaviour
{
}
