/*
 * Turns a recipe (voice, length, seed, loop flag) into float samples, and samples into the bytes
 * of a WAV file. SynthesiseSamples finds the voice in kVoices, lets its function draw into a
 * buffer with a Noise seeded from the recipe, then finishes the buffer: a loop is crossfaded and
 * turned, a one-shot is faded, and both are scaled to the voice's peak. The voices take their
 * random numbers from that one Noise in a fixed order, so adding, removing or moving a draw
 * changes the sound of existing seeds.
 */
#include "Tools/GameContent/SoundSynthesis.h"

#include <algorithm>
#include <cmath>

namespace
{
    const double kPi = 3.14159265358979323846;

    // A small deterministic generator (xorshift32); never zero.
    class Noise
    {
    public:
        // Zero is a fixed point of the xorshift steps: from state 0 every later number would be 0
        // too. A zero seed is therefore swapped for a non-zero constant.
        explicit Noise(std::uint32_t seed) : m_State(seed != 0 ? seed : 0x9E3779B9u) {}
        std::uint32_t Next()
        {
            m_State ^= m_State << 13;
            m_State ^= m_State >> 17;
            m_State ^= m_State << 5;
            return m_State;
        }
        // Uniform in [0, 1).
        double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
        // Uniform in [-1, 1).
        double Signed() { return Unit() * 2.0 - 1.0; }
        // Takes exactly one number from the sequence, as Unit and Signed do, so each call moves
        // every later draw along by one.
        double Between(double low, double high) { return low + (high - low) * Unit(); }

    private:
        std::uint32_t m_State;
    };

    // A linear rise over `attack` seconds multiplied by a decay that already runs from t = 0, not
    // from the end of the rise. With attack 0.002 and decay 0.1, t = 0.001 gives 0.5 x exp(-0.01),
    // about 0.495. `decay` divides, so it must not be zero; an attack of zero means full level at
    // once.
    double Envelope(double t, double attack, double decay)
    {
        const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
        return rise * std::exp(-t / decay);
    }

    // Fades the last few milliseconds to silence so no clip ends in a click.
    void FadeTail(std::vector<float>& samples)
    {
        // The integer division gives 220 samples, or the whole clip if it is shorter. The loop
        // walks back from the end and multiplies the last sample by 0, so a clip of a single
        // sample becomes silent.
        const std::size_t fade = std::min<std::size_t>(samples.size(), kSynthesisSampleRate / 200);
        for (std::size_t i = 0; i < fade; ++i)
            samples[samples.size() - 1 - i] *= float(double(i) / double(fade));
    }

    void Click(std::vector<float>& out, Noise& noise)
    {
        // Pitch and decay are drawn once, before the loop; inside it each sample takes one more
        // number for its noise.
        const double pitch = noise.Between(1800, 4200);
        const double decay = noise.Between(0.008, 0.02);
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const double t = double(i) / kSynthesisSampleRate;
            const double tone = std::sin(2 * kPi * pitch * t);
            // The tone and noise weights add up to 1, so the value stays within 0.7 either way
            // before the final scaling.
            out[i] = float(0.7 * Envelope(t, 0.0005, decay) * (0.75 * tone + 0.25 * noise.Signed()));
        }
    }

    void Chime(std::vector<float>& out, Noise& noise)
    {
        const double base = noise.Between(520, 1320);
        const double ratio = noise.Between(2.3, 3.1);
        // A third of the clip's length, so the ring has fallen to exp(-3), about 5%, by the end.
        // Clips shorter than 0.15 s get the floor of 0.05 s instead.
        const double decay = std::max(0.05, out.size() / double(kSynthesisSampleRate) / 3.0);
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const double t = double(i) / kSynthesisSampleRate;
            // The upper partial has its own 0.05 s decay on top of the shared envelope, so the
            // strike is bright and the base tone is left to ring alone.
            const double value = 0.6 * std::sin(2 * kPi * base * t) + 0.3 * std::sin(2 * kPi * base * ratio * t) * std::exp(-t / 0.05);
            out[i] = float(0.8 * Envelope(t, 0.002, decay) * value);
        }
    }

    void Sweep(std::vector<float>& out, Noise& noise)
    {
        const double from = noise.Between(200, 900);
        // The first number picks the direction, the second the ratio. Both branches take one
        // number, so the noise that follows starts at the same place in the sequence whichever way
        // the tone glides.
        const double to = noise.Unit() < 0.5 ? from * noise.Between(1.8, 3.5) : from / noise.Between(1.8, 3.5);
        const double seconds = std::max(1e-3, out.size() / double(kSynthesisSampleRate));
        double phase = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const double t = double(i) / kSynthesisSampleRate;
            // The glide is geometric, so equal times cover equal musical intervals: from 400 to
            // 800 Hz it passes about 566 Hz at the middle, not 600.
            const double frequency = from * std::pow(to / from, t / seconds);
            // The phase is summed sample by sample because the frequency changes; sin(2 pi f t)
            // with a moving f would not sound at f.
            phase += 2 * kPi * frequency / kSynthesisSampleRate;
            // Half a sine over the clip: silent at the start, loudest in the middle and back near
            // silence at the end.
            const double shape = std::sin(kPi * std::min(1.0, t / seconds));
            out[i] = float(0.6 * shape * (std::sin(phase) + 0.15 * noise.Signed()));
        }
    }

    void Thud(std::vector<float>& out, Noise& noise)
    {
        const double pitch = noise.Between(55, 140);
        // A quarter of the clip's length, with a floor of 0.04 s that takes over for clips shorter
        // than 0.16 s.
        const double decay = std::max(0.04, out.size() / double(kSynthesisSampleRate) / 4.0);
        double low = 0;
        double phase = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const double t = double(i) / kSynthesisSampleRate;
            // A one-pole low-pass: `low` moves 8% of the way towards a fresh noise value each
            // sample, which leaves a rumble instead of a hiss.
            low += 0.08 * (noise.Signed() - low);
            // The pitch starts at 1.6 times its final value and settles within a few hundredths of
            // a second: a 100 Hz thud begins at 160 Hz and is near 122 Hz after 0.02 s.
            phase += 2 * kPi * pitch * (1.0 + 0.6 * std::exp(-t / 0.02)) / kSynthesisSampleRate;
            out[i] = float(0.9 * Envelope(t, 0.001, decay) * (0.7 * std::sin(phase) + 1.2 * low * std::exp(-t / 0.03)));
        }
    }

    void Buzz(std::vector<float>& out, Noise& noise)
    {
        const double pitch = noise.Between(110, 330);
        const double seconds = std::max(1e-3, out.size() / double(kSynthesisSampleRate));
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const double t = double(i) / kSynthesisSampleRate;
            double value = 0;
            // The odd harmonics 1 to 9, each at one over its number, are the first five terms of a
            // square wave. The highest is 9 x 330 = 2970 Hz, far below half the sample rate, so
            // nothing folds back.
            for (int harmonic = 1; harmonic <= 9; harmonic += 2)
                value += std::sin(2 * kPi * pitch * harmonic * t) / harmonic;
            // The decay time is the whole clip, so the tone still stands at about 37% at the end;
            // for a one-shot FadeTail closes it.
            out[i] = float(0.5 * Envelope(t, 0.003, seconds) * value);
        }
    }

    // Plucked notes of a pentatonic scale, a note every beat, over a bass note per bar. Every
    // tone keeps its own phase, so a note or bass change never jumps the waveform.
    void Music(std::vector<float>& out, Noise& noise)
    {
        // Semitones above the root; 12 of them double the frequency. The modulo 8 where a note is
        // picked has to match the number of entries here.
        static const int kScale[] = { 0, 2, 4, 7, 9, 12, 14, 16 };
        const double root = noise.Between(196, 294);
        const double beat = 60.0 / noise.Between(96, 132);
        const std::size_t beatSamples = std::max<std::size_t>(1, std::size_t(beat * kSynthesisSampleRate));
        // Rounded up, so a last, partial beat has a note too and `index` below stays inside
        // `notes`. At 22050 samples a beat, 100000 samples give 5 beats, and the last sample falls
        // in beat 4.
        const std::size_t beats = (out.size() + beatSamples - 1) / beatSamples;
        std::vector<double> notes(beats);
        for (double& note : notes)
            note = root * std::pow(2.0, kScale[noise.Next() % 8] / 12.0);
        double bassPhase = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            const std::size_t index = i / beatSamples;
            const double inNote = double(i % beatSamples) / kSynthesisSampleRate;
            // Bars are four beats long and alternate between an octave below the root and three
            // quarters of that: a root of 220 Hz gives 110 Hz, then 82.5 Hz.
            const double bass = root / 2 * ((index / 4) % 2 == 0 ? 1.0 : 0.75);
            // The note starts from phase 0 under its attack; the last one has died away by then.
            const double lead = std::sin(2 * kPi * notes[index] * inNote) * Envelope(inNote, 0.004, beat / 2.5)
                * std::min(1.0, double(beatSamples - i % beatSamples) / (0.004 * kSynthesisSampleRate));
            out[i] = float(0.45 * lead + 0.25 * std::sin(bassPhase));
            // Taking off whole turns leaves the sine unchanged and keeps the phase small, so a
            // long piece loses no precision.
            bassPhase = std::fmod(bassPhase + 2 * kPi * bass / kSynthesisSampleRate, 2 * kPi);
        }
    }

    // Writes the low byte first, the order WAV fields use, whatever the byte order of the machine.
    void Put16(std::vector<unsigned char>& out, unsigned value)
    {
        out.push_back(value & 0xFF);
        out.push_back((value >> 8) & 0xFF);
    }

    void Put32(std::vector<unsigned char>& out, std::uint32_t value)
    {
        Put16(out, value & 0xFFFF);
        Put16(out, value >> 16);
    }

    void PutTag(std::vector<unsigned char>& out, const char* tag)
    {
        // Reads four characters whatever the tag holds, which is why "fmt " carries its trailing
        // space.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(tag[i]));
    }

    // A loop's first sample is where its player starts from silence: a loop drawn from phase 0
    // and crossfaded into its own continuation begins wherever its waveform stood at its end,
    // and a start from silence there is a step. The loop is turned (it stays seamless) to begin at
    // its first crossing of zero, a few milliseconds in.
    void StartAtAZeroCrossing(std::vector<float>& loop)
    {
        const std::size_t length = loop.size();
        for (std::size_t i = 0; i < length; ++i)
        {
            // For i = 0 the index wraps to the last sample, so the seam itself is tested as a
            // crossing too.
            const float before = loop[(i + length - 1) % length];
            // Goes on while both neighbours are on the same side of zero and this sample is not
            // exactly zero. A loop with no crossing runs to the end and is left as it was.
            if ((before < 0.0f) == (loop[i] < 0.0f) && loop[i] != 0.0f)
                continue;
            // Of the two samples around the crossing the one nearer zero becomes the first: with
            // -0.1 followed by 0.3 the loop starts at -0.1.
            const std::size_t start = std::fabs(before) < std::fabs(loop[i]) ? (i + length - 1) % length : i;
            std::rotate(loop.begin(), loop.begin() + std::ptrdiff_t(start), loop.end());
            return;
        }
    }

    using Voice = void (*)(std::vector<float>&, Noise&);
    struct VoiceEntry
    {
        const char* name;
        Voice draw;
    };
    // Both the list of valid names and the choice of drawing function come from this table, so a
    // new row is accepted by IsSoundVoice and drawn by SynthesiseSamples at once.
    const VoiceEntry kVoices[] = {
        { "click", Click }, { "chime", Chime }, { "sweep", Sweep }, { "thud", Thud }, { "buzz", Buzz }, { "music", Music },
    };
}

const std::vector<std::string>& SoundVoiceNames()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const VoiceEntry& voice : kVoices)
            all.push_back(voice.name);
        return all;
    }();
    return names;
}

bool IsSoundVoice(const std::string& voice)
{
    const std::vector<std::string>& names = SoundVoiceNames();
    return std::find(names.begin(), names.end(), voice) != names.end();
}

// Any name other than "music" gets the effect level, even one that is no voice.
double SoundPeakOf(const std::string& voice) { return voice == "music" ? kMusicPeak : kEffectPeak; }

std::vector<float> SynthesiseSamples(const SoundRecipe& recipe)
{
    for (const VoiceEntry& voice : kVoices)
        if (recipe.voice == voice.name)
        {
            // A negative length counts as 0, and the next line raises 0 to one sample. Half a
            // second gives 22050.
            const double count = std::round(std::max(0.0, recipe.seconds) * kSynthesisSampleRate);
            const std::size_t length = std::max<std::size_t>(1, std::size_t(count));
            // A loop is drawn a little past its end; that overlap is crossfaded into its start, so
            // the sample after the last is the one the voice would have drawn next.
            const std::size_t overlap = recipe.loop ? std::min<std::size_t>(length / 4, kSynthesisSampleRate / 20) : 0;
            // The overlap is at most 2205 samples (50 ms) or a quarter of the loop. The voice sees
            // the longer buffer, so the decays and glides that scale with out.size() stretch over
            // the overlap as well.
            std::vector<float> samples(length + overlap, 0.0f);
            Noise noise(recipe.seed);
            voice.draw(samples, noise);
            // A loop of fewer than four samples has an overlap of 0 (length / 4) and gets neither
            // the crossfade nor the turn, nor the fade of a one-shot.
            if (overlap > 0)
            {
                for (std::size_t i = 0; i < overlap; ++i)
                {
                    // A raised cosine from 0 up towards 1. At i = 0 the sample is wholly
                    // samples[length], the one drawn right after the loop's last, and that makes
                    // the seam continuous.
                    const double in = 0.5 - 0.5 * std::cos(kPi * double(i) / double(overlap));
                    samples[i] = float(samples[i] * in + samples[length + i] * (1.0 - in));
                }
                // The overlap must go before the turn; rotated along, it would end up in the
                // middle of the loop.
                samples.resize(length);
                StartAtAZeroCrossing(samples);
            }
            else if (!recipe.loop)
                FadeTail(samples);
            // Every clip peaks at its role's level: the headroom of the mix is in the content.
            double peak = 0;
            for (float sample : samples)
                peak = std::max(peak, double(std::fabs(sample)));
            // Measured after the fade or crossfade, since both can change the peak. An effect that
            // peaks at 0.5 gets a gain of 0.14; a silent clip keeps 1.0 and so avoids a division
            // by zero.
            const double gain = peak > 0 ? SoundPeakOf(recipe.voice) / peak : 1.0;
            for (float& sample : samples)
                sample = std::clamp(float(sample * gain), -1.0f, 1.0f);
            return samples;
        }
    return {};
}

std::vector<unsigned char> EncodeWavPcm16(const std::vector<float>& samples)
{
    // Two bytes for each mono sample; the size fields of the header are 32 bits wide.
    const std::uint32_t dataSize = std::uint32_t(samples.size() * 2);
    std::vector<unsigned char> out;
    out.reserve(44 + dataSize);
    PutTag(out, "RIFF");
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the "fmt " chunk, 8
    // of the "data" header, then the samples. The 44 reserved above adds the 8 bytes of "RIFF" and
    // the size itself.
    Put32(out, 36 + dataSize);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);                           // PCM
    Put16(out, 1);                           // mono
    Put32(out, kSynthesisSampleRate);
    Put32(out, kSynthesisSampleRate * 2);    // bytes per second
    Put16(out, 2);                           // block alignment
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataSize);
    // 1.0 becomes 32767 and -1.0 becomes -32767. The mask keeps the low 16 bits of the two's
    // complement value, so -1 is stored as 0xFFFF. Samples have to lie within -1 to 1, as
    // SynthesiseSamples leaves them, because the mask does not clip.
    for (float sample : samples)
        Put16(out, unsigned(int(std::lround(double(sample) * 32767.0)) & 0xFFFF));
    return out;
}

std::uint32_t SoundSeedFromText(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    // Reading the bytes as unsigned keeps those above 127 from being sign-extended into the upper
    // bits of the hash.
    for (unsigned char c : text)
    {
        hash ^= c;
        // The product wraps modulo 2 to the 32, which is defined for unsigned numbers and part of
        // the hash.
        hash *= 16777619u;
    }
    return hash;
}
