// Internal calls of the audio classes: OrvelEngine.AudioClip, AudioListener and AudioSource.
//
// Clips, listeners and sources are engine objects: a null or dead `this` raises the empty
// NullReferenceException, except where noted (the pitch warnings and PlayOneShot without a clip
// raise nothing, even for a dead source). Samples cross as managed float arrays of interleaved
// frames; Play's delay is counted in samples of a 44 100 Hz clock and is always relative to now.

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // The three Self helpers dereference the result at once, which holds because
    // WrapperToNativeOrRaise raises instead of returning for a null or dead wrapper. A binding
    // that has to put up with such a wrapper calls WrapperToNative and tests the pointer, as
    // WarnFromScript and PlayOneShot do.
    AudioClip& SelfAudioClip(MonoObject* self) { return *WrapperToNativeOrRaise<AudioClip>(self); }
    AudioSource& SelfSource(MonoObject* self) { return *WrapperToNativeOrRaise<AudioSource>(self); }
    AudioListener& SelfListener(MonoObject* self) { return *WrapperToNativeOrRaise<AudioListener>(self); }

    // Looks the source up without raising, so a warning about a bad value is still logged when the
    // source is null or dead. The entry then carries instance ID 0 and is tied to no object.
    void WarnFromScript(const char* text, MonoObject* source)
    {
        AudioSource* live = WrapperToNative<AudioSource>(source);
        DebugStringToFile(text, 0, "", 0, LogModeWarning, live != nullptr ? live->GetInstanceID() : 0);
    }

    // Address of element 0 inside the managed array itself: no copy is made, so the clip works
    // directly on the script's memory. The element size given here has to match the array's real
    // element type, float.
    float* ArrayFloats(MonoArray* array) { return reinterpret_cast<float*>(mono_array_addr_with_size(array, sizeof(float), 0)); }

    // Whole frames an array of interleaved floats holds for the clip; 0 (copy nothing) for a clip
    // without channels.
    int FramesInArray(const AudioClip& clip, MonoArray* array)
    {
        // The channel count comes from the clip, not from the caller, so the same array holds a
        // different number of frames for different clips.
        const int channels = clip.GetChannelCount();
        if (array == nullptr || channels <= 0)
            return 0;
        // Integer division drops an incomplete last frame: 1000 floats for a 3-channel clip make
        // 333 frames, and the last float is left out. The test above has already ruled out zero
        // and negative counts, so neither a division by zero nor a wrapped unsigned divisor can
        // occur.
        return static_cast<int>(mono_array_length(array) / static_cast<uintptr_t>(channels));
    }
}

// ---- AudioClip --------------------------------------------------------------------------------------

static float AudioClip_Get_Custom_PropLength(MonoObject* self) { return static_cast<float>(SelfAudioClip(self).GetLength()); }
static SInt32 AudioClip_Get_Custom_PropSamples(MonoObject* self) { return static_cast<SInt32>(SelfAudioClip(self).GetSampleCount()); }
static SInt32 AudioClip_Get_Custom_PropChannels(MonoObject* self) { return SelfAudioClip(self).GetChannelCount(); }
static SInt32 AudioClip_Get_Custom_PropFrequency(MonoObject* self) { return SelfAudioClip(self).GetFrequency(); }
static ScriptingBool AudioClip_Get_Custom_PropIsReadyToPlay(MonoObject* self) { return SelfAudioClip(self).IsReadyToPlay(); }

// Resolves the clip before looking at the array, so a dead clip is reported first even when the
// array is null too. The caller's array length sets how much is asked for: 4096 floats for a
// stereo clip request 2048 frames.
static void AudioClip_CUSTOM_GetData(MonoObject* self, MonoArray* data, SInt32 offsetSamples)
{
    AudioClip& clip = SelfAudioClip(self);
    // A null array is an error, while an array too short for one frame is not: that one passes
    // this test and copies nothing. The "%s" format with an empty argument gives the exception an
    // empty message.
    if (data == nullptr)
        ThrowNullReference("%s", "");
    const int frames = FramesInArray(clip, data);
    if (frames > 0)
        clip.GetData(ArrayFloats(data), frames, offsetSamples);
}

// Mirror of GetData, with the same order of checks and the same frame count, but the samples go
// from the script's array into the clip.
static void AudioClip_CUSTOM_SetData(MonoObject* self, MonoArray* data, SInt32 offsetSamples)
{
    AudioClip& clip = SelfAudioClip(self);
    if (data == nullptr)
        ThrowNullReference("%s", "");
    const int frames = FramesInArray(clip, data);
    // With zero frames the clip is not called at all, so an empty array or a clip without channels
    // leaves the samples as they were.
    if (frames > 0)
        clip.SetData(ArrayFloats(data), frames, offsetSamples);
}

// First half of making a clip from script: it yields a registered but unfilled native clip with
// its wrapper. Init_Internal supplies the name, length and format, and needs that wrapper, so it
// can only come second.
static MonoObject* AudioClip_CUSTOM_Construct_Internal()
{
    AudioClip* clip = NewObjectWithLabel<AudioClip>(kMemBaseObject);
    // The instance ID is assigned before the wrapper is requested, so the wrapper is made for an
    // object that is already registered.
    AllocateAndRegisterInstanceID(clip);
    return GetManagedWrapper(clip);
}

static void AudioClip_CUSTOM_Init_Internal(MonoObject* self, MonoString* name, SInt32 lengthSamples, SInt32 channels,
    SInt32 frequency, ScriptingBool is3D, ScriptingBool stream)
{
    // Raises before the name is converted or anything is set up if the wrapper has no native clip
    // behind it.
    AudioClip& clip = SelfAudioClip(self);
    // The channel count crosses as a 16-bit value.
    clip.InitFromScript(ManagedStringToEngineString(name), lengthSamples, static_cast<std::int16_t>(channels), frequency,
        is3D != 0, stream != 0);
}

// ---- AudioListener ----------------------------------------------------------------------------------

static void AudioListener_Set_Custom_PropVelocityUpdateMode(MonoObject* self, SInt32 mode)
{
    SelfListener(self).SetVelocityUpdateMode(mode);
}

// ---- AudioSource ------------------------------------------------------------------------------------

static float AudioSource_Get_Custom_PropVolume(MonoObject* self) { return SelfSource(self).GetVolume(); }
static void AudioSource_Set_Custom_PropVolume(MonoObject* self, float value) { SelfSource(self).SetVolume(value); }
static float AudioSource_Get_Custom_PropPitch(MonoObject* self) { return SelfSource(self).GetPitch(); }

// Checks the value before it resolves the source, and this order is what lets a bad value on a
// dead source end in a warning. A finite value on a dead source gets past both tests and raises at
// the last line.
static void AudioSource_Set_Custom_PropPitch(MonoObject* self, float value)
{
    // Catches positive and negative infinity alike; the current pitch stays as it is.
    if (std::isinf(value))
    {
        WarnFromScript("Attempt to set pitch to infinite value from script ignored!", self);
        return;
    }
    // Needs its own test because isinf is false for NaN, and NaN also fails every ordered
    // comparison, so a range check would not reliably stop it further on.
    if (std::isnan(value))
    {
        WarnFromScript("Attempt to set pitch to NaN value from script ignored!", self);
        return;
    }
    SelfSource(self).SetPitch(value);
}

static SInt32 AudioSource_Get_Custom_PropTimeSamples(MonoObject* self)
{
    return static_cast<SInt32>(SelfSource(self).GetSamplePosition());
}

static void AudioSource_Set_Custom_PropTimeSamples(MonoObject* self, SInt32 value)
{
    // Unlike the pitch setter, the source is resolved first, so a negative position on a dead
    // source raises instead of warning.
    AudioSource& source = SelfSource(self);
    // Has to come before the cast below: -1 converted to unsigned would become 4294967295, a
    // position far beyond a normal clip.
    if (value < 0)
    {
        DebugStringToFile("AudioSource.timeSamples: a negative position is ignored", 0, "", 0, LogModeWarning,
            source.GetInstanceID());
        return;
    }
    source.SetSamplePosition(static_cast<unsigned int>(value));
}

static MonoObject* AudioSource_Get_Custom_PropClip(MonoObject* self) { return GetManagedWrapper(SelfSource(self).GetAudioClip()); }

static void AudioSource_Set_Custom_PropClip(MonoObject* self, MonoObject* clip)
{
    // The clip is looked up without raising, so assigning null or a destroyed clip hands
    // SetAudioClip a null pointer; only a dead source raises.
    SelfSource(self).SetAudioClip(WrapperToNative<AudioClip>(clip));
}

// The sign of the time given to the native Play carries its meaning: negative is a delay from now,
// as here, and positive is an absolute start, as in PlayDelayed. A delay of 22050 becomes -0.5 and
// 44100 becomes -1.0; a delay of 0 gives negative zero, which compares equal to 0.
static void AudioSource_CUSTOM_Play(MonoObject* self, std::uint64_t delay)
{
    AudioSource& source = SelfSource(self);
    // Only a warning: the delay is still honoured below.
    if (delay != 0)
        DebugStringToFile("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", 0, "",
            0, LogModeWarning, source.GetInstanceID());
    // Relative to now: a negative time is a delay in seconds of mixer time.
    source.Play(-static_cast<double>(delay) * (1.0 / 44100.0));
}

// A delay in seconds from this call, as an absolute start on the mixer clock: the mixer thread
// mixes on between the call and the update that sets the start, so a delay counted from the
// update would start late by what it mixed meanwhile. None (0, less, or not a number) starts at
// once; a delay beyond what the clock can count is held to a year.
static void AudioSource_CUSTOM_PlayDelayed(MonoObject* self, float delay)
{
    AudioSource& source = SelfSource(self);
    // The comparison is false for NaN as well as for zero and negative delays, so all of them end
    // up as 0.0. The upper bound is 31,536,000 seconds, and an infinite delay is cut to it.
    const double seconds = delay > 0.0f ? std::min(static_cast<double>(delay), 365.0 * 24 * 3600) : 0.0;
    AudioManager* manager = GetAudioManagerPtr();
    // The clock belongs to the audio manager, so without one no absolute start can be worked out
    // and the source is started at once. A delay of 2 passes whatever UnpausedTimeAfter(2.0)
    // returns.
    source.Play(seconds > 0.0 && manager != nullptr ? manager->UnpausedTimeAfter(seconds) : 0.0);
}

static void AudioSource_CUSTOM_Stop(MonoObject* self) { SelfSource(self).Stop(true); }
static void AudioSource_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self) { SelfSource(self).Pause(); }
static ScriptingBool AudioSource_Get_Custom_PropIsPlaying(MonoObject* self) { return SelfSource(self).IsPlaying(); }

static void AudioSource_CUSTOM_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale)
{
    // The clip is tested before the source is touched, so a call without a live clip returns
    // quietly whatever state the source is in. With a live clip, a dead source raises below.
    AudioClip* live = WrapperToNative<AudioClip>(clip);
    if (live == nullptr)
        return;
    SelfSource(self).PlayOneShot(*live, volumeScale);
}

static void AudioSource_Set_Custom_PropLoop(MonoObject* self, ScriptingBool value) { SelfSource(self).SetLoop(value != 0); }
static void AudioSource_Set_Custom_PropMute(MonoObject* self, ScriptingBool value) { SelfSource(self).SetMute(value != 0); }

// The functions above are static, so this table is the way scripts reach them. Each name has to
// match the managed declaration exactly, and each parameter list has to agree with it, because the
// runtime calls the pointer with the arguments the managed side declares.
static const InternalCallEntry kOrvelEngineAudio_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioClip::get_length", AudioClip_Get_Custom_PropLength),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioClip::get_samples", AudioClip_Get_Custom_PropSamples),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioClip::get_channels", AudioClip_Get_Custom_PropChannels),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioClip::get_frequency", AudioClip_Get_Custom_PropFrequency),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioClip::get_isReadyToPlay", AudioClip_Get_Custom_PropIsReadyToPlay),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioClip::GetData", AudioClip_CUSTOM_GetData),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioClip::SetData", AudioClip_CUSTOM_SetData),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioClip::Construct_Internal", AudioClip_CUSTOM_Construct_Internal),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioClip::Init_Internal", AudioClip_CUSTOM_Init_Internal),

    ORVEL_INTERNAL_CALL("OrvelEngine.AudioListener::set_velocityUpdateMode", AudioListener_Set_Custom_PropVelocityUpdateMode),

    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::get_volume", AudioSource_Get_Custom_PropVolume),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::set_volume", AudioSource_Set_Custom_PropVolume),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::get_pitch", AudioSource_Get_Custom_PropPitch),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::set_pitch", AudioSource_Set_Custom_PropPitch),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::get_timeSamples", AudioSource_Get_Custom_PropTimeSamples),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::set_timeSamples", AudioSource_Set_Custom_PropTimeSamples),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::get_clip", AudioSource_Get_Custom_PropClip),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::set_clip", AudioSource_Set_Custom_PropClip),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::Play", AudioSource_CUSTOM_Play),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::PlayDelayed", AudioSource_CUSTOM_PlayDelayed),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::Stop", AudioSource_CUSTOM_Stop),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::INTERNAL_CALL_Pause", AudioSource_CUSTOM_INTERNAL_CALL_Pause),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::get_isPlaying", AudioSource_Get_Custom_PropIsPlaying),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::PlayOneShot", AudioSource_CUSTOM_PlayOneShot),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::set_loop", AudioSource_Set_Custom_PropLoop),
    ORVEL_INTERNAL_CALL("OrvelEngine.AudioSource::set_mute", AudioSource_Set_Custom_PropMute),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineAudio, kOrvelEngineAudio_Calls);
