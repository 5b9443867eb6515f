#pragma once
// The game's sounds, made by code: every clip is a mono 16-bit PCM WAV file at 44.1 kHz drawn
// from a voice (the kind of sound) and a seed, so two names give two different sounds and the
// same name gives the same bytes on every build.
//
// Voices:
//   "click"   a short bright tick: a decaying high tone over a burst of noise
//   "chime"   two bell partials decaying, for rewards, stars and unlocks
//   "sweep"   a tone gliding up or down, for slides, whooshes and pops
//   "thud"    a low decaying tone with a noise attack, for drops, crushes and lost groceries
//   "buzz"    a square-ish tone, for errors, warnings and ticks
//   "music"   a melody of plucked notes over a bass line
// The seed picks the pitch, the glide, the melody and the noise; the length is the recipe's. A
// one-shot fades out over its last milliseconds; a loop ("loop" in its recipe) ends where it
// begins, its start crossfaded with what the voice draws past its end, and it is turned to begin
// at a crossing of zero, so that starting it from silence makes no step.
//
// Levels: the mix has no limiter, so the content keeps it below full scale. The music peaks at
// kMusicPeak and every other clip at kEffectPeak: the two music sources of the sound manager
// (crossfaded, so together never above one) plus its ten effect sources and its ambience source,
// each at a volume of at most 1, peak at 0.2 + 11 x 0.07 = 0.97.

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSynthesisSampleRate = 44100;
constexpr double kMusicPeak = 0.2;
constexpr double kEffectPeak = 0.07;

struct SoundRecipe
{
    std::string voice;
    double seconds = 0;
    std::uint32_t seed = 0;
    bool loop = false;
};

// The voices a recipe may name, for problems and tests.
const std::vector<std::string>& SoundVoiceNames();
bool IsSoundVoice(const std::string& voice);

// The peak level of a voice's clips: kMusicPeak for "music", kEffectPeak for the others.
double SoundPeakOf(const std::string& voice);

// The samples of the recipe (seconds × 44 100 of them, at least one), peaking at the voice's
// level. An unknown voice gives none.
std::vector<float> SynthesiseSamples(const SoundRecipe& recipe);

// The samples as a canonical WAV file: "RIFF", "fmt " (PCM, mono, 44 100 Hz, 16 bits), "data".
std::vector<unsigned char> EncodeWavPcm16(const std::vector<float>& samples);

// A seed from a text (FNV-1a), so each resource path makes its own sound.
std::uint32_t SoundSeedFromText(const std::string& text);
