// Sounds, channel handles, channel groups and DSP units.

#include "External/FMOD/FMODInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FMOD
{
// ---- Sound ------------------------------------------------------------------------------------------

FMOD_RESULT Sound::release()
{
    m_Data->system->ReleaseSound(m_Data);
    return FMOD_OK;
}

FMOD_RESULT Sound::lock(unsigned int offset, unsigned int length, void** pointer1, void** pointer2,
    unsigned int* length1, unsigned int* length2)
{
    if (pointer1 == nullptr || length1 == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *pointer1 = nullptr;
    *length1 = 0;
    if (pointer2)
        *pointer2 = nullptr;
    if (length2)
        *length2 = 0;
    const std::size_t size = m_Data->byteCount;
    if (offset >= size || length == 0)
        return FMOD_ERR_INVALID_PARAM;
    const std::size_t first = std::min<std::size_t>(length, size - offset);
    *pointer1 = m_Data->bytes + offset;
    *length1 = static_cast<unsigned int>(first);
    if (first < length)
    {
        // The range passes the end: the rest comes from the data's start.
        if (pointer2 == nullptr || length2 == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        *pointer2 = m_Data->bytes;
        *length2 = static_cast<unsigned int>(std::min<std::size_t>(length - first, size));
    }
    return FMOD_OK;
}

FMOD_RESULT Sound::unlock(void* pointer1, void* pointer2, unsigned int length1, unsigned int length2)
{
    (void)pointer2;
    (void)length1;
    (void)length2;
    if (pointer1 == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    if (frequency)
        *frequency = m_Data->frequency;
    if (volume)
        *volume = 1.0f;
    if (pan)
        *pan = 0.0f;
    if (priority)
        *priority = 128;
    return FMOD_OK;
}

FMOD_RESULT Sound::getLength(unsigned int* length, FMOD_TIMEUNIT unit)
{
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    switch (unit)
    {
        case FMOD_TIMEUNIT_MS:
            *length = static_cast<unsigned int>(static_cast<double>(m_Data->frames) * 1000.0 / m_Data->frequency);
            return FMOD_OK;
        case FMOD_TIMEUNIT_PCM: *length = m_Data->frames; return FMOD_OK;
        case FMOD_TIMEUNIT_PCMBYTES:
        case FMOD_TIMEUNIT_RAWBYTES: *length = static_cast<unsigned int>(m_Data->byteCount); return FMOD_OK;
        default: return FMOD_ERR_INVALID_PARAM;
    }
}

FMOD_RESULT Sound::getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    if (type)
        *type = m_Data->type;
    if (format)
        *format = m_Data->format;
    if (channels)
        *channels = m_Data->channels;
    if (bits)
        *bits = m_Data->bits;
    return FMOD_OK;
}

FMOD_RESULT Sound::setMode(FMOD_MODE mode)
{
    m_Data->mode = MergeModeBits(m_Data->mode, mode);
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = m_Data->mode;
    return FMOD_OK;
}

FMOD_RESULT Sound::setUserData(void* userData)
{
    m_Data->userData = userData;
    return FMOD_OK;
}

FMOD_RESULT Sound::getUserData(void** userData)
{
    if (userData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userData = m_Data->userData;
    return FMOD_OK;
}

FMOD_RESULT Sound::getMemoryInfo(unsigned int memoryBits, unsigned int eventMemoryBits, unsigned int* used,
    unsigned int* details)
{
    (void)memoryBits;
    (void)eventMemoryBits;
    (void)details;
    if (used)
        *used = static_cast<unsigned int>(m_Data->byteCount + sizeof(SoundData));
    return FMOD_OK;
}

FMOD_RESULT Sound::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = m_Data->system->handle;
    return FMOD_OK;
}

// ---- Channel ----------------------------------------------------------------------------------------

Voice* Channel::Live() const
{
    if (m_System == nullptr || m_Slot < 0 || static_cast<std::size_t>(m_Slot) >= m_System->voices.size())
        return nullptr;
    Voice& voice = m_System->voices[static_cast<std::size_t>(m_Slot)];
    return voice.live && voice.generation == m_Generation ? &voice : nullptr;
}

// Every channel call holds the mixer's lock: the mixer thread reads the voice between blocks only.
#define FMOD_LIVE_VOICE(NAME)                                                        \
    std::unique_lock<RecursiveInheritingMutex> NAME##Lock;                               \
    if (m_System != nullptr)                                                         \
        NAME##Lock = std::unique_lock<RecursiveInheritingMutex>(m_System->mixMutex);     \
    Voice* NAME = Live();                                                            \
    if (NAME == nullptr)                                                             \
        return FMOD_ERR_INVALID_HANDLE

#define FMOD_GETTER(METHOD, TYPE, FIELD)     \
    FMOD_RESULT Channel::METHOD(TYPE* value) \
    {                                        \
        FMOD_LIVE_VOICE(voice);              \
        if (value == nullptr)                \
            return FMOD_ERR_INVALID_PARAM;   \
        *value = voice->FIELD;               \
        return FMOD_OK;                      \
    }

FMOD_RESULT Channel::stop()
{
    FMOD_LIVE_VOICE(voice);
    m_System->EndVoice(*voice);
    return FMOD_OK;
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    FMOD_LIVE_VOICE(voice);
    voice->paused = paused;
    return FMOD_OK;
}
FMOD_GETTER(getPaused, bool, paused)

FMOD_RESULT Channel::setVolume(float volume)
{
    FMOD_LIVE_VOICE(voice);
    if (!std::isfinite(volume))
        return FMOD_ERR_INVALID_PARAM;
    voice->volume = std::clamp(volume, 0.0f, 1.0f);
    return FMOD_OK;
}
FMOD_GETTER(getVolume, float, volume)

FMOD_RESULT Channel::setFrequency(float frequency)
{
    FMOD_LIVE_VOICE(voice);
    if (!std::isfinite(frequency))
        return FMOD_ERR_INVALID_PARAM;
    voice->frequency = frequency;
    return FMOD_OK;
}
FMOD_GETTER(getFrequency, float, frequency)

FMOD_RESULT Channel::setPan(float pan)
{
    FMOD_LIVE_VOICE(voice);
    if (!std::isfinite(pan))
        return FMOD_ERR_INVALID_PARAM;
    voice->pan = std::clamp(pan, -1.0f, 1.0f);
    return FMOD_OK;
}
FMOD_GETTER(getPan, float, pan)

FMOD_RESULT Channel::setDelay(FMOD_DELAYTYPE type, unsigned int high, unsigned int low)
{
    FMOD_LIVE_VOICE(voice);
    const unsigned long long clock = (static_cast<unsigned long long>(high) << 32) | low;
    if (type == FMOD_DELAYTYPE_DSPCLOCK_START)
        voice->startClock = clock;
    else if (type == FMOD_DELAYTYPE_DSPCLOCK_END)
        voice->endClock = clock;
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT Channel::getDelay(FMOD_DELAYTYPE type, unsigned int* high, unsigned int* low)
{
    FMOD_LIVE_VOICE(voice);
    unsigned long long clock;
    if (type == FMOD_DELAYTYPE_DSPCLOCK_START)
        clock = voice->startClock;
    else if (type == FMOD_DELAYTYPE_DSPCLOCK_END)
        clock = voice->endClock;
    else
        return FMOD_ERR_INVALID_PARAM;
    if (high)
        *high = static_cast<unsigned int>(clock >> 32);
    if (low)
        *low = static_cast<unsigned int>(clock & 0xFFFFFFFFu);
    return FMOD_OK;
}

FMOD_RESULT Channel::setMute(bool mute)
{
    FMOD_LIVE_VOICE(voice);
    voice->mute = mute;
    return FMOD_OK;
}
FMOD_GETTER(getMute, bool, mute)

FMOD_RESULT Channel::setPriority(int priority)
{
    FMOD_LIVE_VOICE(voice);
    if (priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    voice->priority = priority;
    return FMOD_OK;
}
FMOD_GETTER(getPriority, int, priority)

FMOD_RESULT Channel::setPosition(unsigned int position, FMOD_TIMEUNIT unit)
{
    FMOD_LIVE_VOICE(voice);
    if (voice->sound == nullptr)
        return FMOD_ERR_UNSUPPORTED;
    double frames;
    if (unit == FMOD_TIMEUNIT_PCM)
        frames = position;
    else if (unit == FMOD_TIMEUNIT_MS)
        frames = std::floor(position * static_cast<double>(voice->sound->frequency) / 1000.0);
    else if (unit == FMOD_TIMEUNIT_PCMBYTES)
        frames = static_cast<double>(position / voice->sound->FrameBytes());
    else
        return FMOD_ERR_INVALID_PARAM;
    if (frames >= voice->sound->frames)
        return FMOD_ERR_INVALID_POSITION;
    voice->position = frames;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT unit)
{
    FMOD_LIVE_VOICE(voice);
    if (position == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (voice->sound == nullptr)
    {
        *position = 0;
        return FMOD_OK;
    }
    const double frames = std::floor(voice->position);
    if (unit == FMOD_TIMEUNIT_PCM)
        *position = static_cast<unsigned int>(frames);
    else if (unit == FMOD_TIMEUNIT_MS)
        *position = static_cast<unsigned int>(frames * 1000.0 / voice->sound->frequency);
    else if (unit == FMOD_TIMEUNIT_PCMBYTES)
        *position = static_cast<unsigned int>(frames * static_cast<double>(voice->sound->FrameBytes()));
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    FMOD_LIVE_VOICE(voice);
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    voice->reverb = *properties;
    return FMOD_OK;
}

FMOD_RESULT Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    FMOD_LIVE_VOICE(voice);
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = voice->reverb;
    return FMOD_OK;
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    FMOD_LIVE_VOICE(voice);
    voice->group = group ? group->data() : m_System->master;
    return FMOD_OK;
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** group)
{
    FMOD_LIVE_VOICE(voice);
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *group = voice->group->handle;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity)
{
    FMOD_LIVE_VOICE(voice);
    if (position)
        voice->position3D = *position;
    if (velocity)
        voice->velocity3D = *velocity;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity)
{
    FMOD_LIVE_VOICE(voice);
    if (position)
        *position = voice->position3D;
    if (velocity)
        *velocity = voice->velocity3D;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    FMOD_LIVE_VOICE(voice);
    if (!(minDistance >= 0.0f) || !(maxDistance >= minDistance))
        return FMOD_ERR_INVALID_PARAM;
    voice->minDistance = minDistance;
    voice->maxDistance = maxDistance;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    FMOD_LIVE_VOICE(voice);
    if (minDistance)
        *minDistance = voice->minDistance;
    if (maxDistance)
        *maxDistance = voice->maxDistance;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DSpread(float angle)
{
    FMOD_LIVE_VOICE(voice);
    if (!(angle >= 0.0f && angle <= 360.0f))
        return FMOD_ERR_INVALID_PARAM;
    voice->spread = angle;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DPanLevel(float level)
{
    FMOD_LIVE_VOICE(voice);
    if (!(level >= 0.0f && level <= 1.0f))
        return FMOD_ERR_INVALID_PARAM;
    voice->panLevel = level;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DDopplerLevel(float level)
{
    FMOD_LIVE_VOICE(voice);
    if (!(level >= 0.0f && level <= 5.0f))
        return FMOD_ERR_INVALID_PARAM;
    voice->dopplerLevel = level;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    FMOD_LIVE_VOICE(voice);
    (void)voice;
    // Cones are accepted and not applied: every source is omnidirectional here.
    if (!(insideAngle >= 0.0f) || !(outsideAngle >= insideAngle) || !(outsideVolume >= 0.0f && outsideVolume <= 1.0f))
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT Channel::isPlaying(bool* playing)
{
    FMOD_LIVE_VOICE(voice);
    (void)voice;
    if (playing == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *playing = true;
    return FMOD_OK;
}

FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    FMOD_LIVE_VOICE(voice);
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = voice->sound ? voice->sound->handle : nullptr;
    return FMOD_OK;
}

FMOD_RESULT Channel::setMode(FMOD_MODE mode)
{
    FMOD_LIVE_VOICE(voice);
    voice->mode = MergeModeBits(voice->mode, mode);
    return FMOD_OK;
}
FMOD_GETTER(getMode, FMOD_MODE, mode)

FMOD_RESULT Channel::setUserData(void* userData)
{
    FMOD_LIVE_VOICE(voice);
    voice->userData = userData;
    return FMOD_OK;
}
FMOD_GETTER(getUserData, void*, userData)

FMOD_RESULT Channel::getIndex(int* index)
{
    FMOD_LIVE_VOICE(voice);
    (void)voice;
    if (index == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *index = m_Slot;
    return FMOD_OK;
}

// ---- ChannelGroup -----------------------------------------------------------------------------------

FMOD_RESULT ChannelGroup::release()
{
    if (m_Data == m_Data->system->master)
        return FMOD_ERR_INVALID_HANDLE;
    m_Data->system->ReleaseGroup(m_Data);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->system->mixMutex);
    if (!std::isfinite(volume))
        return FMOD_ERR_INVALID_PARAM;
    m_Data->volume = std::clamp(volume, 0.0f, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = m_Data->volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* child)
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->system->mixMutex);
    if (child == nullptr || child == this)
        return FMOD_ERR_INVALID_PARAM;
    GroupData* c = child->data();
    for (GroupData* up = m_Data; up != nullptr; up = up->parent)
        if (up == c)
            return FMOD_ERR_INVALID_PARAM;  // would make a cycle
    if (c->parent != nullptr)
    {
        auto& siblings = c->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), c), siblings.end());
    }
    c->parent = m_Data;
    c->connected = true;
    m_Data->children.push_back(c);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->system->mixMutex);
    if (parent == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *parent = m_Data->parent ? m_Data->parent->handle : nullptr;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumGroups(int* count)
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->system->mixMutex);
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int>(m_Data->children.size());
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getGroup(int index, ChannelGroup** group)
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->system->mixMutex);
    if (group == nullptr || index < 0 || static_cast<std::size_t>(index) >= m_Data->children.size())
        return FMOD_ERR_INVALID_PARAM;
    *group = m_Data->children[static_cast<std::size_t>(index)]->handle;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = m_Data->head->handle;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addDSP(DSP* dsp, void** connection)
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->system->mixMutex);
    if (connection)
        *connection = nullptr;
    if (dsp == nullptr || dsp->data()->headOf != nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DSPData* d = dsp->data();
    if (d->group != nullptr)
    {
        auto& chain = d->group->chain;
        chain.erase(std::remove(chain.begin(), chain.end(), d), chain.end());
    }
    d->group = m_Data;
    m_Data->chain.push_back(d);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getName(char* name, int length)
{
    if (name == nullptr || length <= 0)
        return FMOD_ERR_INVALID_PARAM;
    std::strncpy(name, m_Data->name.c_str(), static_cast<std::size_t>(length) - 1);
    name[length - 1] = 0;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumChannels(int* count)
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->system->mixMutex);
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int>(std::count_if(m_Data->system->voices.begin(), m_Data->system->voices.end(),
        [&](const Voice& v) { return v.live && v.group == m_Data; }));
    return FMOD_OK;
}

std::vector<DSP*> ChannelGroup::getDSPChain() const
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->system->mixMutex);
    std::vector<DSP*> chain;
    for (DSPData* dsp : m_Data->chain)
        chain.push_back(dsp->handle);
    return chain;
}

// ---- DSP --------------------------------------------------------------------------------------------

FMOD_RESULT DSP::release()
{
    if (m_Data->headOf != nullptr)
        return FMOD_ERR_INVALID_PARAM;
    m_Data->system->ReleaseDSP(m_Data);
    return FMOD_OK;
}

FMOD_RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->system->mixMutex);
    (void)inputs;
    if (!outputs)
        return FMOD_OK;
    if (m_Data->headOf != nullptr)
        m_Data->headOf->connected = false;  // the group is silent until it is added again
    else
        return remove();
    return FMOD_OK;
}

FMOD_RESULT DSP::remove()
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->system->mixMutex);
    if (m_Data->group != nullptr)
    {
        auto& chain = m_Data->group->chain;
        chain.erase(std::remove(chain.begin(), chain.end(), m_Data), chain.end());
        m_Data->group = nullptr;
    }
    return FMOD_OK;
}

FMOD_RESULT DSP::setBypass(bool bypass)
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->system->mixMutex);
    m_Data->bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *bypass = m_Data->bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::setUserData(void* userData)
{
    m_Data->userData = userData;
    return FMOD_OK;
}

FMOD_RESULT DSP::getUserData(void** userData)
{
    if (userData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userData = m_Data->userData;
    return FMOD_OK;
}
}  // namespace FMOD
