using System.Collections;
using OrvelEngine;

// One effect source of the pool and the sound it last started.
public class SoundSlot
{
    public AudioSource source;
    public bool paused;
    // -1 until the slot plays a sound: no handle reaches a slot that never held one.
    public int handle = -1;
    public int refCount;
}

// The game's audio service: a listener, ten effect sources addressed by handles, an ambience
// source and a crossfaded pair of music sources. Handles count up from 0 in start order; -1 is
// "no sound" and every handle operation ignores it. A slot's handle stays after its sound ends,
// so an operation on a handle whose slot was reused by a later sound finds nothing: the handle
// names a sound, never a source. Everything is made in Awake; playing an effect allocates
// nothing. Main thread only.
public class SoundManager : MonoBehaviour
{
    public const int EffectSlotCount = 10;
    public const string EffectObjectName = "Effect";
    public const string AmbienceObjectName = "Ambience";
    public const string MusicObjectName = "Music";

    public AudioListener listener;
    public AudioSource[] musicSources;
    public string currentMusicKey = "";
    public AudioClip[] playlist;
    public SoundSlot[] effectSlots;
    public AudioSource ambienceSource;
    public int currentMusic;
    public int nextMusic;
    public float musicVolume = 1.0f;
    public int playlistPosition;
    public bool loopPlaylist;
    public int musicState;
    public bool playlistHold;
    // The volume new effects start at: the one last set for effects.
    public float effectsVolume = 1.0f;
    // Whether the current music source loops its clip itself: a playlist of one track that starts
    // again after itself loops in the mixer, with no sample between its end and its start.
    public bool musicLooping;
    // The real time of the last update, and the longest recent frame (held, and let go a little
    // each frame). The mixer runs ahead of the frames on its own thread, and a frame can come late
    // (a scene load holds the main thread for a while): a track that has begun and ends within
    // the lead has the next one scheduled on the mixer's clock for the sample it ends on, so the
    // hand-over needs no frame at that moment and no sample between the two falls silent.
    float lastUpdateRealtime = -1.0f;
    float slowFrame;
    // The seconds of one mixer block: the project's audio settings give 1024 frames at 44.1 kHz.
    const float MixerBlockSeconds = 1024.0f / 44100.0f;
    // The least lead: longer than the main thread's longest hold-ups between two frames.
    const float LeastHandOverLead = 1.5f;

    static int nextHandle;
    // Each crossfade takes the next number; one that finds a later number running gives up.
    int fadeGeneration;
    // The number of the crossfade still running, 0 when none is: a hand-over waits for its end,
    // which would stop a track scheduled meanwhile.
    int runningFade;

    AudioSource MakeSource(string childName)
    {
        GameObject child = new GameObject(childName);
        child.transform.parent = transform;
        return child.AddComponent<AudioSource>();
    }

    void Awake()
    {
        listener = gameObject.AddComponent<AudioListener>();
        listener.velocityUpdateMode = AudioVelocityUpdateMode.Fixed;
        effectSlots = new SoundSlot[EffectSlotCount];
        for (int i = 0; i < EffectSlotCount; ++i)
        {
            effectSlots[i] = new SoundSlot();
            effectSlots[i].source = MakeSource(EffectObjectName);
        }
        ambienceSource = MakeSource(AmbienceObjectName);
        musicSources = new AudioSource[2];
        musicLevels = new float[musicSources.Length];
        for (int i = 0; i < musicSources.Length; ++i)
        {
            musicSources[i] = MakeSource(MusicObjectName);
            musicLevels[i] = musicSources[i].volume;
        }
        currentMusic = nextMusic = musicState = 0;
        DontDestroyOnLoad(gameObject);
    }

    // The player's stored sound switch (on when never stored) applies from the first frame; without
    // a configuration the audio settings keep their prefab values.
    void Start()
    {
        GameConfig config = GameRoot.get_GameConfig();
        if (config != null)
            ApplySettings(!config.GetSoundSetting());
    }

    static bool SoundOn()
    {
        SoundLibraryData sounds = GameResources.get_Sounds();
        return sounds == null || sounds.soundOn;
    }

    void Update()
    {
        float now = Time.realtimeSinceStartup;
        float frame = lastUpdateRealtime >= 0.0f ? now - lastUpdateRealtime : 0.0f;
        lastUpdateRealtime = now;
        slowFrame = Mathf.Max(frame, slowFrame * 0.95f);
        AudioSource s = musicSources[currentMusic];
        if (s.isPlaying && (musicLooping || (s.timeSamples != 0 && !(runningFade == 0 && Begun(s) && EndsWithin(s, HandOverLead())))))
            return;
        if (playlistHold || (musicState != 2 && musicState != 3))
            return;
        if (playlist == null)
        {
            musicState = 0;
            return;
        }
        if (musicState == 3)
            musicState = 2;
        ++playlistPosition;
        if (playlistPosition >= playlist.Length)
        {
            if (!loopPlaylist)
            {
                musicState = 0;
                return;
            }
            playlistPosition = 0;
        }
        HandOver(playlist[playlistPosition], RepeatsItself(playlistPosition));
    }

    // How long before a track's end the next one is scheduled: the least lead, or a quarter more
    // than the longest recent frame and two mixer blocks when frames are longer still. 0 before
    // the first frame has been measured.
    float HandOverLead()
    {
        return slowFrame > 0.0f ? Mathf.Max(LeastHandOverLead, slowFrame * 1.25f + 2.0f * MixerBlockSeconds) : 0.0f;
    }

    // A track started at sample 1 has begun once the mixer has moved it on; one still waiting for
    // its scheduled start has not, and hands nothing over yet.
    static bool Begun(AudioSource s)
    {
        return s.timeSamples > 1;
    }

    static bool Sounding(AudioSource s)
    {
        return s.isPlaying && Begun(s);
    }

    // The samples a second the source's clip plays at its pitch; 0 without a clip.
    static float PlayRate(AudioSource s)
    {
        AudioClip clip = s.clip;
        return clip != null ? clip.frequency * Mathf.Abs(s.pitch) : 0.0f;
    }

    // The seconds the source's clip still plays at its pitch; 0 when it cannot tell.
    static float SecondsLeft(AudioSource s)
    {
        float rate = PlayRate(s);
        return rate > 0.0f ? Mathf.Max(0.0f, (s.clip.samples - s.timeSamples) / rate) : 0.0f;
    }

    // The next track of the playlist, without a fade: scheduled for the sample the playing one
    // ends on, which plays out by itself; started at once (the other source stopped) when nothing
    // plays any more, or when the next track is the playing one's own clip.
    void HandOver(AudioClip clip, bool loop)
    {
        AudioSource ending = musicSources[currentMusic];
        float left = ending.isPlaying ? SecondsLeft(ending) : 0.0f;
        int chosen = SourceFor(clip, loop);
        if (left <= 0.0f || chosen == currentMusic)
        {
            StartMusicOn(chosen, loop, 0.0f);
            return;
        }
        AudioSource next = musicSources[chosen];
        SetMusicLevel(chosen, musicVolume);
        next.PlayDelayed(left);
        next.timeSamples = 1;
        currentMusic = chosen;
        nextMusic = (chosen + 1) % musicSources.Length;
        musicLooping = loop;
    }

    // The track at the position is its own next track: the playlist loops and holds only it.
    bool RepeatsItself(int position)
    {
        return loopPlaylist && playlist != null && playlist.Length == 1 && position == 0;
    }

    // True when the source's clip ends within the next `seconds` of playing.
    static bool EndsWithin(AudioSource s, float seconds)
    {
        return seconds > 0.0f && PlayRate(s) > 0.0f && SecondsLeft(s) <= seconds;
    }

    public void ApplySettings(bool mute)
    {
        SoundLibraryData sounds = GameResources.get_Sounds();
        if (sounds == null)
            return;
        sounds.soundOn = !mute;
        SetEffectsVolume(sounds.soundOn ? sounds.soundVolume : 0.0f);
        sounds.musicOn = !mute;
        SetMusicMuted(!sounds.musicOn);
        // The switch is the player's: the next start applies what was chosen here.
        GameConfig config = GameRoot.get_GameConfig();
        if (config != null)
            config.SetSoundSetting(sounds.soundOn);
    }

    public void SetMusicVolume(float volume)
    {
        musicVolume = volume;
        for (int i = 0; i < musicSources.Length; ++i)
            SetMusicLevel(i, volume);
    }

    // The music sources' own volumes, which the crossfades, the hand-overs and the volume setters
    // set and read, and the sound switch's gain: a source sounds at its own volume times the gain.
    // The switch's fade moves only the gain, so a crossfade or a volume set while it fades keeps
    // the volume it gave, and the fade gives back nothing it kept from before.
    float[] musicLevels;
    float muteGain = 1f;

    void SetMusicLevel(int index, float level)
    {
        musicLevels[index] = level;
        musicSources[index].volume = level * muteGain;
    }

    void SetMuteGain(float gain)
    {
        muteGain = gain;
        for (int i = 0; i < musicSources.Length; ++i)
            musicSources[i].volume = musicLevels[i] * gain;
    }

    // The music goes silent, or comes back, over a short fade rather than in one sample: a wave
    // cut at its height clicks. Without a running component it changes at once. Once silent the
    // sources are muted and the gain is whole again.
    public const float MuteFadeSeconds = 0.08f;
    bool m_MusicMuted;
    // Each change of the switch ends the fade of the one before (the fade sees the count move on).
    int m_MuteChanges;

    public void SetMusicMuted(bool mute)
    {
        ++m_MuteChanges;
        SetMuteGain(1f);
        bool playing = false;
        foreach (AudioSource s in musicSources)
            playing |= s.isPlaying;
        bool changing = mute != m_MusicMuted;
        m_MusicMuted = mute;
        if (!changing || !playing || !enabled || !gameObject.activeInHierarchy)
        {
            foreach (AudioSource s in musicSources)
                s.mute = mute;
            return;
        }
        StartCoroutine(MuteFade(mute, m_MuteChanges));
    }

    IEnumerator MuteFade(bool mute, int change)
    {
        if (!mute)
        {
            SetMuteGain(0f);
            foreach (AudioSource s in musicSources)
                s.mute = false;
        }
        // On the game's clock, unscaled: a paused game fades at the display's pace.
        for (float elapsed = 0f; elapsed < MuteFadeSeconds;
             elapsed += Time.timeScale > 0f ? Time.deltaTime / Time.timeScale : 1f / 60f)
        {
            float t = elapsed / MuteFadeSeconds;
            SetMuteGain(mute ? 1f - t : t);
            yield return null;
            if (change != m_MuteChanges)
                yield break;
        }
        foreach (AudioSource s in musicSources)
            s.mute = mute;
        SetMuteGain(1f);
    }

    public void SetEffectsVolume(float volume)
    {
        effectsVolume = volume;
        foreach (SoundSlot slot in effectSlots)
            slot.source.volume = volume;
        ambienceSource.volume = volume;
    }

    public void PlayMusic(string key, AudioClip intro, AudioClip[] clips, bool loop, float fade, bool randomStart)
    {
        if (string.CompareOrdinal(key, currentMusicKey) == 0)
            return;
        if (intro == null && (clips == null || clips.Length == 0))
        {
            Debug.LogWarning("The music \"" + key + "\" has neither an intro nor clips; the music is left as it is");
            return;
        }
        currentMusicKey = key;
        playlist = clips;
        loopPlaylist = loop;
        if (intro != null)
        {
            musicState = 3;
            StartMusicClip(intro, false, fade);
            playlistPosition = -1;
        }
        else
        {
            playlistPosition = randomStart ? Random.Range(0, clips.Length) : 0;
            StartMusicClip(clips[playlistPosition], RepeatsItself(playlistPosition), fade);
            musicState = 2;
        }
        if (randomStart)
        {
            AudioSource s = musicSources[currentMusic];
            if (s.clip != null && s.clip.samples > 1)
                s.timeSamples = Random.Range(1, s.clip.samples);
        }
    }

    public void StopMusic(float fade)
    {
        currentMusicKey = "";
        playlist = null;
        StartCoroutine(CrossFadeMusic(-1, fade));
        musicState = 0;
    }

    public void PlayMusicClip(AudioClip clip) { StartMusicClip(clip, true, 0.0f); }
    public void PlayMusicClip(AudioClip clip, bool loop) { StartMusicClip(clip, loop, 0.0f); }
    public void PlayMusicClip(AudioClip clip, bool loop, float fade) { StartMusicClip(clip, loop, fade); }

    public void StartMusicClip(AudioClip clip, bool loop, float fade)
    {
        StartMusicOn(SourceFor(clip, loop), loop, fade);
    }

    // Fades the chosen source in (the clip already on it) and every other one out.
    void StartMusicOn(int chosen, bool loop, float fade)
    {
        IEnumerator fadeRoutine = CrossFadeMusic(chosen, fade);
        // A fade of 0 finishes in its first step, before this call returns.
        StartCoroutine(fadeRoutine);
        currentMusic = chosen;
        nextMusic = (chosen + 1) % musicSources.Length;
        musicLooping = loop;
        musicSources[chosen].timeSamples = 1;
    }

    // The music source for a clip: the first that holds it, or else the one the next new clip
    // goes to, given the clip; either way with the loop flag. While a hand-over waits, that one
    // may still be sounding the end of the last track: then the new clip takes the source of the
    // track that has not begun yet, and the ending one fades out with the others.
    int SourceFor(AudioClip clip, bool loop)
    {
        int chosen = -1;
        for (int i = 0; i < musicSources.Length; ++i)
        {
            if (musicSources[i].clip == clip)
            {
                chosen = i;
                break;
            }
        }
        if (chosen < 0)
        {
            chosen = nextMusic;
            if (Sounding(musicSources[chosen]) && !Sounding(musicSources[currentMusic]))
                chosen = currentMusic;
            musicSources[chosen].clip = clip;
        }
        musicSources[chosen].loop = loop;
        return chosen;
    }

    public void SetPlaylistHold(bool hold) { playlistHold = hold; }

    // A crossfade started while another runs ends the earlier one and fades from the volumes the
    // sources have at that moment, so the earlier one cannot stop the later one's target.
    IEnumerator CrossFadeMusic(int target, float duration)
    {
        int generation = ++fadeGeneration;
        runningFade = duration > 0.0f ? generation : 0;
        float elapsed = 0;
        float[] start = new float[musicSources.Length];
        for (int j = 0; j < musicSources.Length; ++j)
            start[j] = musicLevels[j];
        float targetFrom = 0.0f;
        if (target >= 0 && target < musicSources.Length)
        {
            // A target still sounding from an earlier fade rises from where it is.
            if (Sounding(musicSources[target]))
                targetFrom = start[target];
            musicSources[target].Play();
        }
        while (elapsed < duration)
        {
            for (int j = 0; j < musicSources.Length; ++j)
                SetMusicLevel(j, j == target ? Mathf.Lerp(targetFrom, musicVolume, elapsed / duration)
                    : Mathf.Lerp(start[j], 0, elapsed / duration));
            elapsed += Time.deltaTime;
            yield return null;
            if (generation != fadeGeneration)
                yield break;
        }
        if (runningFade == generation)
            runningFade = 0;
        for (int j = 0; j < musicSources.Length; ++j)
        {
            if (j == target)
            {
                SetMusicLevel(j, musicVolume);
            }
            else
            {
                SetMusicLevel(j, 0);
                musicSources[j].clip = null;
                musicSources[j].Stop();
            }
        }
    }

    public int PlayClip(AudioClip clip, bool shared, bool loop)
    {
        if (!SoundOn() || clip == null)
            return -1;
        SoundSlot free = null;
        foreach (SoundSlot slot in effectSlots)
        {
            bool playing = slot.source.isPlaying;
            if (shared && playing && slot.source.clip == clip)
            {
                ++slot.refCount;
                return slot.handle;
            }
            if (!playing && !slot.paused)
                free = slot;
        }
        if (free == null)
            return -1;
        free.handle = nextHandle++;
        free.refCount = 1;
        free.source.clip = clip;
        free.source.loop = loop;
        free.source.pitch = 1.0f;
        free.source.volume = effectsVolume;
        free.source.Play();
        return free.handle;
    }

    public int PlaySound(AudioClip clip) { return PlayClip(clip, false, false); }
    public int PlaySoundShared(AudioClip clip, bool shared) { return PlayClip(clip, shared, false); }

    public void PauseSource(int handle)
    {
        if (handle == -1)
            return;
        foreach (SoundSlot slot in effectSlots)
        {
            if (slot.handle != handle)
                continue;
            slot.paused = true;
            slot.source.Pause();
        }
    }

    public void ResumeSource(int handle)
    {
        if (handle == -1)
            return;
        foreach (SoundSlot slot in effectSlots)
        {
            if (slot.handle != handle)
                continue;
            slot.paused = false;
            slot.source.Play();
        }
    }

    public void StopSource(int handle)
    {
        if (handle == -1)
            return;
        foreach (SoundSlot slot in effectSlots)
        {
            if (slot.handle != handle || slot.source == null)
                continue;
            if (slot.refCount > 0)
                --slot.refCount;
            if (slot.refCount == 0)
            {
                slot.paused = false;
                slot.source.Stop();
            }
        }
    }

    // The first slot that still holds the sound of the handle, or null.
    SoundSlot FirstSlot(int handle)
    {
        if (handle == -1)
            return null;
        foreach (SoundSlot slot in effectSlots)
            if (slot.handle == handle && slot.source != null)
                return slot;
        return null;
    }

    public void SetPitch(int handle, float pitch)
    {
        SoundSlot slot = FirstSlot(handle);
        if (slot != null)
            slot.source.pitch = pitch;
    }

    public void SetSourceVolume(int handle, float volume)
    {
        SoundSlot slot = FirstSlot(handle);
        if (slot != null)
            slot.source.volume = volume;
    }

    public int CountPlaying(AudioClip clip)
    {
        int count = 0;
        foreach (SoundSlot slot in effectSlots)
            if (slot.source.clip == clip && slot.source.isPlaying)
                ++count;
        return count;
    }

    // True while the sound of the handle holds a slot that is paused.
    public bool IsPaused(int handle)
    {
        foreach (SoundSlot slot in effectSlots)
            if (handle != -1 && slot.handle == handle && slot.paused)
                return true;
        return false;
    }

    public void PlaySoundDelayed(AudioClip clip, float delay)
    {
        StartCoroutine(PlaySoundAfter(clip, delay));
    }

    public void PlayAmbience(AudioClip clip, float delay)
    {
        if (SoundOn())
            StartCoroutine(PlayAmbienceAfter(clip, delay));
    }

    IEnumerator PlaySoundAfter(AudioClip clip, float delay)
    {
        yield return new WaitForSeconds(delay);
        PlaySound(clip);
    }

    IEnumerator PlayAmbienceAfter(AudioClip clip, float delay)
    {
        yield return new WaitForSeconds(delay);
        if (!ambienceSource.isPlaying)
        {
            ambienceSource.clip = clip;
            ambienceSource.Play();
        }
    }

    public void StopAllSounds()
    {
        if (ambienceSource != null)
        {
            ambienceSource.Stop();
            ambienceSource.clip = null;
        }
        foreach (SoundSlot slot in effectSlots)
        {
            if (slot.source != null)
            {
                slot.source.Stop();
                slot.source.clip = null;
            }
            slot.refCount = 0;
        }
    }

    public void ResetAll()
    {
        for (int i = 0; i < musicSources.Length; ++i)
        {
            musicSources[i].pitch = 1.0f;
            SetMusicLevel(i, 1.0f);
        }
        musicVolume = 1.0f;
        foreach (SoundSlot slot in effectSlots)
        {
            slot.source.Stop();
            slot.refCount = 0;
        }
        ambienceSource.Stop();
    }
}
