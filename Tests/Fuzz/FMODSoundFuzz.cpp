// Fuzz target: a sound created from arbitrary bytes in memory through the audio kit layer, then
// played, locked past its end and mixed for a few blocks. Clip data comes from asset files and
// scripts: no input may crash, hang or read out of bounds.
//
// Input: one byte of options (bit 0 stream, bit 1 raw PCM, bits 2-4 the raw format), then the image.

#include <cstddef>
#include <cstdint>

#include "External/FMOD/fmod.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t options = data[0];
    FMOD::System* system = nullptr;
    if (FMOD::System_Create(&system) != FMOD_OK)
        return 0;
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    system->init(4, FMOD_INIT_NORMAL, nullptr);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(size - 1);
    info.numchannels = 1 + (options >> 5);
    info.defaultfrequency = 22050;
    info.format = (options >> 2) & 7;
    FMOD_MODE mode = FMOD_OPENMEMORY | FMOD_LOOP_NORMAL;
    if (options & 1)
        mode |= FMOD_CREATESTREAM;
    if (options & 2)
        mode |= FMOD_OPENRAW;
    FMOD::Sound* sound = nullptr;
    if (system->createSound(reinterpret_cast<const char*>(data + 1), mode, &info, &sound) == FMOD_OK)
    {
        unsigned int bytes = 0;
        sound->getLength(&bytes, FMOD_TIMEUNIT_PCMBYTES);
        void *p1, *p2;
        unsigned int l1, l2;
        if (sound->lock(bytes / 2, bytes, &p1, &p2, &l1, &l2) == FMOD_OK)
            sound->unlock(p1, p2, l1, l2);
        FMOD::Channel* channel = nullptr;
        if (system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel) == FMOD_OK)
        {
            channel->setFrequency(-30000.0f);
            system->mixFrames(3000);
        }
    }
    system->release();
    return 0;
}
