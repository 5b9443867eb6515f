#pragma once
// A script's audio filter: the native side of a script whose class has "OnAudioFilterRead". It owns
// one kit DSP whose read callback hands each block to the script and takes the result back; the
// DSP acts wherever it is placed (a source's wet group, the listener's "FX_IgnoreVol", or as the
// main channel of a source without a clip). The DSP is made bypassed and stays so until the script
// enters its managers.
//
// The read callback runs on the kit's mixer (the thread that calls System::update or mixes blocks)
// and reads only the behaviour's enabled flag and managed instance. Before anything else it copies
// its input to its output, so a disabled filter or a script that throws passes the sound on
// unchanged instead of leaving the block unwritten.
//
// The script component reaches the filter through the functions below; the handle they pass is
// the filter itself.

class Behaviour;

// Creates the filter of the script; the filter, or null.
void* AudioCustomFilterCreate(Behaviour& behaviour);
void AudioCustomFilterSetBypass(void* filter, bool bypass);
// Frees the filter and its DSP.
void AudioCustomFilterDestroy(void* filter);

#include "External/FMOD/fmod.hpp"

class AudioSource;
class MonoBehaviour;
struct _MonoDomain;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    void Cleanup();

    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }

    static FMOD_RESULT ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned int frames, int inChannels,
        int outChannels);

private:
    void Init();

    _MonoDomain* m_ScriptDomain;
    FMOD::DSP* m_DSP;
    MonoBehaviour* m_Behaviour;
    AudioSource* m_PlayingSource;
};

// The filter of a script component (made when `create` and the script has the callback); null for
// none.
AudioCustomFilter* GetAudioCustomFilter(MonoBehaviour& behaviour, bool create);
