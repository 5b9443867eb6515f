using System;
using OrvelEngine;

// What one state of an animated prop plays: an animation clip and a sound, each optional.
[Serializable]
public class AnimatedPropState
{
    public AnimationClip clip;
    public AudioClip sound;
    public bool loop;
    public bool loopSound;
}

// Drives a decorative prop (the scene object named PropObjectName) through five numbered states:
// each shows one frame of the prop's four-frame texture strip and may play a clip and a sound.
// The scene's own triggers call Bind, ResetLook, SetState and StopAnimation.
public class AnimatedProp : MonoBehaviour
{
    public const string PropObjectName = "AnimatedProp";
    public static readonly string[] ClipNames = { "PropState1", "PropState2", "PropState3", "PropState4", "PropState5" };
    static readonly float[] FrameOffsets = { 0.0f, 0.25f, 0.5f, 0.75f, 0.75f };

    public Texture baseTexture;
    public AnimatedPropState state1 = new AnimatedPropState();
    public AnimatedPropState state2 = new AnimatedPropState();
    public AnimatedPropState state3 = new AnimatedPropState();
    public AnimatedPropState state4 = new AnimatedPropState();
    public AnimatedPropState state5 = new AnimatedPropState();
    public Animation animation;
    public Renderer propRenderer;
    public int currentState;

    public void Bind()
    {
        currentState = 0;
        GameObject prop = GameObject.Find(PropObjectName);
        if (prop == null)
        {
            animation = null;
            propRenderer = null;
            return;
        }
        animation = prop.GetComponent<Animation>();
        propRenderer = prop.GetComponent<Renderer>();
    }

    public void ResetLook()
    {
        if (propRenderer == null)
            return;
        Material material = propRenderer.material;
        material.mainTexture = baseTexture;
        material.mainTextureOffset = Vector2.zero;
    }

    // The texture offset of a state: one frame of the strip for states 1 to 5, the first otherwise.
    public static Vector2 FrameOf(int state)
    {
        return state >= 1 && state <= 5 ? new Vector2(FrameOffsets[state - 1], 0.0f) : Vector2.zero;
    }

    public AnimatedPropState StateRecord(int state)
    {
        switch (state)
        {
            case 1: return state1;
            case 2: return state2;
            case 3: return state3;
            case 4: return state4;
            case 5: return state5;
            default: return null;
        }
    }

    public void SetState(int state)
    {
        if (animation == null || state == currentState)
            return;
        animation.Stop();
        if (propRenderer != null)
            propRenderer.material.mainTextureOffset = FrameOf(state);
        AnimatedPropState record = StateRecord(state);
        if (record != null)
        {
            if (record.clip != null)
            {
                string clipName = ClipNames[state - 1];
                animation.AddClip(record.clip, clipName);
                AnimationState played = animation[clipName];
                if (played != null)
                    played.wrapMode = record.loop ? WrapMode.Loop : state <= 3 ? WrapMode.Once : WrapMode.ClampForever;
                animation.Play(clipName);
            }
            if (record.sound != null)
            {
                SoundManager sounds = GameRoot.get_SoundManager();
                if (sounds != null)
                    sounds.PlayClip(record.sound, true, record.loopSound);
            }
        }
        currentState = state;
    }

    public void StopAnimation()
    {
        if (animation != null)
            animation.Stop();
    }
}
