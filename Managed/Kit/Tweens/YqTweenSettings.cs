using System;
using OrvelEngine;

// The parameter block of one transition element. Which arguments a kind reads, and how, is the
// kind's StartFromSettings. The owner is run-time state, set when the transition starts, copies or
// lists its elements; it is not serialized (it would recurse into the transition).
[Serializable]
public class YqTweenSettings
{
    [NonSerialized] public YqTransition owner;
    public string name = "";
    public YqAnimation.VALUE_MODE mode = YqAnimation.VALUE_MODE.Absolute;
    public float delay;
    public float duration;
    public bool pingPong;
    public bool repeatFromStart;
    public bool restartOnRepeat;
    public YqAnimation.EASE_KIND easing = YqAnimation.EASE_KIND.Linear;
    public Color colorA = Color.white;
    public Color colorB = Color.white;
    public Vector3 vectorA;
    public Vector3 vectorB;
    public Vector3 vectorC;
    public float numberA;
    public float numberB;

    public YqTweenSettings(YqTransition owner)
    {
        this.owner = owner;
    }

    public YqTransition Owner { get { return owner; } set { owner = value; } }

    // Every field but the owner.
    public void CopyFrom(YqTweenSettings src)
    {
        if (src == null)
            return;
        name = src.name;
        mode = src.mode;
        delay = src.delay;
        duration = src.duration;
        pingPong = src.pingPong;
        repeatFromStart = src.repeatFromStart;
        restartOnRepeat = src.restartOnRepeat;
        easing = src.easing;
        colorA = src.colorA;
        colorB = src.colorB;
        vectorA = src.vectorA;
        vectorB = src.vectorB;
        vectorC = src.vectorC;
        numberA = src.numberA;
        numberB = src.numberB;
    }

    // Draws the block in an editing tool's inspector; the running player has no such tool, so
    // nothing is drawn and nothing changes.
    public bool DrawEditor(YqAnimation.ANIM_TYPE kind)
    {
        return false;
    }
}
