#pragma once
// A small synthesiser for making sounds by code at start-up: oscillators, noise,
// envelopes, pitch sweeps, filters, mixing, a limiter and a small reverb, all on mono
// float signals at 44 100 Hz. Deterministic: noise comes from seeded generators.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace rw::synth {

inline constexpr int kRate = kAudioSampleRate;
using Signal = std::vector<float>;

std::size_t Samples(double seconds);
double Seconds(const Signal& s);
// sin(2π phase) by table: cheap enough for every sample.
float SineOfPhase(double phase);
// Frequency of a MIDI note number (69 is A4, 440 Hz; 60 is middle C).
double MidiHz(double note);

// A value moving from `from` to `to` over a sound, evenly in ratio (pitch moves by
// equal musical steps, a cutoff by equal octaves). `curve` above 1 lingers near
// `from` and then rushes; below 1 rushes first.
struct Sweep {
    double from = 440;
    double to = 440;
    double curve = 1;
    double At(double fraction) const;
};
inline Sweep Hold(double value) { return {value, value, 1}; }

enum class Wave { Sine, Triangle, Square, Saw };

// A phase-accumulating oscillator. Square and saw edges are smoothed (PolyBLEP) so
// high notes do not fold back into harsh tones.
class Oscillator {
public:
    explicit Oscillator(Wave wave, double phase = 0) : wave_(wave), phase_(phase) {}
    float Next(double hz);
    double phase() const { return phase_; }

private:
    Wave wave_;
    double phase_;
};

// `seconds` of a wave whose frequency follows `pitch`, with an optional vibrato.
Signal Tone(Wave wave, Sweep pitch, double seconds, double vibratoHz = 0, double vibratoSemitones = 0);

// Uniform white noise in [-1, 1].
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float Next();
    // A uniform value in [0, 1).
    float Unit() { return 0.5f * (Next() + 1.0f) * 0.99999994f; }

private:
    std::uint32_t state_;
};
Signal WhiteNoise(double seconds, std::uint32_t seed);

// Attack, decay to the sustain level, hold, release. The note is held for the
// signal's length less `release`; attack and release reach exactly 0 at the ends.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    float sustain = 0.7f;
    double release = 0.1;
};
void ApplyEnvelope(Signal& s, const Adsr& env);
// A struck sound: rises over `attack`, then falls exponentially, to 1/e after each
// `decay` seconds; the last 5 ms fade to silence.
void ApplyDecay(Signal& s, double attack, double decay);
void FadeIn(Signal& s, double seconds);
void FadeOut(Signal& s, double seconds);
// Multiplies by 1 - depth/2 + depth/2 sin(2π hz t): depth 1 swings between 0 and 1.
void Tremolo(Signal& s, double hz, double depth, double phase = 0);

enum class FilterKind { LowPass, HighPass, BandPass };

// A two-pole filter (the audio cookbook's biquads).
class Biquad {
public:
    void Set(FilterKind kind, double hz, double q);
    float Process(float x);

private:
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};
// Filters in place with a cutoff (centre, for band-pass) that follows `hz` over
// the signal's length.
void Filter(Signal& s, FilterKind kind, Sweep hz, double q = 0.7071);

// Adds `what` × `gain` starting at `atSeconds`, growing `into` as needed.
void Mix(Signal& into, const Signal& what, float gain = 1, double atSeconds = 0);
// As Mix, but what runs past the end comes round to the start (for loops).
void MixWrapped(Signal& into, const Signal& what, float gain, double atSeconds);
void Scale(Signal& s, float gain);
float Peak(const Signal& s);
// Scales so the loudest sample is `peak` (a silent signal stays silent).
void Normalize(Signal& s, float peak);
// Keeps every sample within ±ceiling without flattening peaks: the gain glides down
// over the `lookahead` seconds before a loud sample and recovers over `release`.
void Limit(Signal& s, float ceiling, double release = 0.05, double lookahead = 0.003);
// Drops what follows the last sample louder than `threshold`.
void TrimTail(Signal& s, float threshold = 1e-4f);

// The wet part of a small room (four damped combs, two all-passes). `spread` shifts
// the delays, so two channels with different spreads sound wide.
Signal Reverb(const Signal& dry, float room = 0.8f, float damping = 0.3f, int spread = 0);

// Loops. `loop` is one period of a looping sound: `process` (filters, reverb) runs
// over the loop preceded by its last `warmSeconds` (all of it if 0 or longer) and
// only the loop is kept, so the effect's memory carries over the seam as it will
// when the clip repeats. The warm-up must outlast the effect's memory.
void ProcessAsLoop(Signal& loop, const std::function<void(Signal&)>& process, double warmSeconds = 0);
// `s` holds a loop plus `crossfadeSeconds` more; its tail is blended over its head
// so the result, that much shorter, repeats without a seam (for noise textures).
void FoldLoop(Signal& s, double crossfadeSeconds);

// A note made of partials (harmonic or not), each with its own decay, shaped by an
// envelope: held for `seconds`, then released.
struct Partial {
    Wave wave = Wave::Sine;
    double ratio = 1;   // of the note's frequency
    float gain = 1;
    double decay = 0;   // seconds to fall to 1/e; 0 holds
};
struct Instrument {
    std::vector<Partial> partials;
    Adsr envelope;
    double lowpassHz = 0;  // 0: no filter
    double vibratoHz = 0;
    double vibratoSemitones = 0;
};
Signal Note(const Instrument& instrument, double hz, double seconds);

// 16-bit clips. A one-shot is trimmed of its silent tail, limited, given clean
// edges and scaled to `peak`; a loop is only scaled (its ends must meet).
ClipRef OneShotClip(std::string name, Signal s, float peak = 0.8f);
ClipRef LoopClip(std::string name, Signal s, float peak = 0.8f);
ClipRef StereoLoopClip(std::string name, Signal left, Signal right, float peak = 0.8f);

}  // namespace rw::synth
