/*
 * Makes the game's sounds from synthesised tones and filtered noise, or takes them from WAV files
 * with synthesis as the fallback. Instruments and small helpers feed one function per sound, which
 * gives a mono Signal, or a left and right pair for the music. The kRecipes table ties a clip's
 * name to its function and its slot in GameClips, and MakeGameClips and LoadGameClips both walk
 * it. WriteGameClips names its files after the clips, which is how LoadGameClips finds them again.
 * Noise seeds are fixed numbers, so a sound doesn't change from run to run.
 */
#include "content/game_clips.h"

#include <array>
#include <future>
#include <map>
#include <tuple>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>

#include "platform/audio/synth.h"
#include "platform/log.h"

namespace rw {

using namespace synth;

namespace {

// Instruments.

// Struck metal: inharmonic partials, the higher ones dying sooner.
Instrument Bell(double decay) {
    // The argument is the fundamental's decay and the overtones take fractions of it: Bell(0.3)
    // gives 0.3, 0.18, 0.12, 0.075 and 0.045 seconds. The envelope stays at full level, so these
    // decays alone shape the ring.
    Instrument b;
    b.partials = {{Wave::Sine, 1.0, 1.0f, decay},
                  {Wave::Sine, 2.0, 0.45f, decay * 0.6},
                  {Wave::Sine, 2.76, 0.3f, decay * 0.4},
                  {Wave::Sine, 5.4, 0.15f, decay * 0.25},
                  {Wave::Sine, 8.93, 0.06f, decay * 0.15}};
    b.envelope = {0.002, 0, 1.0f, 0.05};
    return b;
}

// A plucked string, mellow.
Instrument Pluck(double decay) {
    Instrument p;
    p.partials = {{Wave::Triangle, 1.0, 1.0f, decay},
                  {Wave::Sine, 2.0, 0.3f, decay * 0.5},
                  {Wave::Sine, 3.0, 0.12f, decay * 0.3}};
    p.envelope = {0.003, 0, 1.0f, 0.06};
    p.lowpassHz = 4000;
    return p;
}

// A soft flute-like lead with a gentle vibrato.
Instrument Lead() {
    Instrument l;
    // The fundamental has no decay of its own and lasts as long as the note is held. The overtones
    // die within the first moments, so a note starts bright and then turns pure.
    l.partials = {{Wave::Sine, 1.0, 1.0f, 0},
                  {Wave::Sine, 2.0, 0.22f, 0.4},
                  {Wave::Triangle, 3.0, 0.05f, 0.25}};
    l.envelope = {0.025, 0.25, 0.7f, 0.18};
    l.vibratoHz = 5;
    l.vibratoSemitones = 0.12;
    return l;
}

Instrument Pad() {
    // At middle C, about 261.6 Hz, the second partial lies 0.78 Hz higher, so the beat comes a
    // little less than once a second.
    Instrument p;
    // A slightly detuned pair beats slowly, which keeps the chord alive.
    p.partials = {{Wave::Triangle, 1.0, 1.0f, 0}, {Wave::Sine, 1.003, 0.6f, 0}};
    p.envelope = {0.35, 0.6, 0.75f, 0.7};
    return p;
}

Instrument Bass() {
    Instrument b;
    b.partials = {{Wave::Sine, 1.0, 1.0f, 0.8}, {Wave::Triangle, 2.0, 0.35f, 0.25}, {Wave::Sine, 3.0, 0.1f, 0.1}};
    b.envelope = {0.008, 0.2, 0.6f, 0.08};
    return b;
}

// A short blip whose pitch leaps up: the sound of a drop of water.
Signal Drop(double fromHz, double toHz, double decay) {
    // Most of the leap is over within the first few hundredths of a second.
    Signal d = Tone(Wave::Sine, {fromHz, toHz, 0.3}, decay * 3 + 0.01);
    // The tone's length follows from the decay, so the fade has three decay times to run before
    // the samples end: a decay of 0.045 gives 0.145 s.
    ApplyDecay(d, 0.0015, decay);
    return d;
}

// Scattered droplets over [from, to) seconds.
void Sprinkle(Signal& into, Noise& rng, int count, double from, double to, float gain) {
    // Only the start times are kept inside the range. A droplet lasts up to 3 * 0.022 + 0.01 =
    // 0.076 s, so one that starts late can ring on past `to`.
    for (int i = 0; i < count; ++i) {
        double at = from + (to - from) * rng.Unit();
        double f = 900 + 2200 * rng.Unit();
        Mix(into, Drop(f, f * 1.7, 0.012 + 0.01 * rng.Unit()), gain * (0.5f + 0.5f * rng.Unit()), at);
    }
}

Signal Noisy(double seconds, std::uint32_t seed, FilterKind kind, Sweep hz, double q) {
    // Sounds that are mixed together take different seeds, or their noises would be copies of each
    // other and not blend as separate layers.
    Signal s = WhiteNoise(seconds, seed);
    Filter(s, kind, hz, q);
    return s;
}

void AddReverb(Signal& s, float wet, float room = 0.78f) {
    // The silence has to be there before Reverb runs, so that the echoes of the last note have
    // samples to fall into. Whatever a caller mixes in after this call stays dry.
    s.resize(s.size() + Samples(1.0), 0.0f);  // room for the tail
    Signal w = Reverb(s, room, 0.35f);
    Mix(s, w, wet);
}

// One-shots.

Signal ButtonClick(double hz) {
    // The body falls from 1.6 times the pitch, for 1800 Hz from 2880 down to 1800, and a few
    // milliseconds of high noise on top give it the hard edge of a contact.
    Signal s = Tone(Wave::Sine, {hz * 1.6, hz, 0.3}, 0.06);
    ApplyDecay(s, 0.0008, 0.011);
    Signal tick = Noisy(0.015, 11, FilterKind::HighPass, Hold(3500), 0.7);
    ApplyDecay(tick, 0.0003, 0.003);
    Mix(s, tick, 0.35f);
    return s;
}

Signal ToggleClick() {
    Signal s = ButtonClick(1400);
    // The second click is a fifth higher (2100 / 1400 = 1.5) and starts 55 ms in, when the first
    // has all but died away.
    Mix(s, ButtonClick(2100), 0.8f, 0.055);
    return s;
}

Signal WaterCollected() {
    Signal s = Drop(520, 1500, 0.045);
    Mix(s, Drop(880, 2200, 0.035), 0.55f, 0.075);
    // The faint bell, an E7, comes in 15 ms after the second drop and adds a glint to its attack.
    Mix(s, Note(Bell(0.08), 2637, 0.25), 0.1f, 0.09);
    return s;
}

Signal Chime(const std::vector<double>& notes, double step, double decay, float brightness) {
    // Starts empty: Mix lengthens its target to hold what is added, so no length has to be worked
    // out beforehand.
    Signal s;
    Instrument bell = Bell(decay);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // Later notes are louder, so the chime leads upwards: four notes get 0.7, 0.775, 0.85 and
        // 0.925.
        float gain = 0.7f + 0.3f * static_cast<float>(i) / static_cast<float>(notes.size());
        Mix(s, Note(bell, MidiHz(notes[i]), decay * 4), gain, step * static_cast<double>(i));
        // Brightness doubles each note an octave higher. At 0 the second bell isn't rendered at
        // all.
        if (brightness > 0) Mix(s, Note(bell, MidiHz(notes[i] + 12), decay * 3), gain * brightness, step * i);
    }
    AddReverb(s, 0.18f);
    return s;
}

Signal GatePass() { return Chime({84, 91}, 0.09, 0.3, 0.0f); }  // C6 then G6

Signal GatePassMultiply() {
    Signal s = Chime({84, 88, 91, 96}, 0.06, 0.3, 0.25f);  // C6 E6 G6 C7
    // Chime has already added its reverb, so the whoop laid over it stays dry and close.
    Signal whoop = Tone(Wave::Triangle, {600, 1800, 0.7}, 0.25);
    ApplyEnvelope(whoop, {0.02, 0.1, 0.6f, 0.1});
    Mix(s, whoop, 0.12f);
    return s;
}

Signal MissleLaunch() {
    Signal whoosh = Noisy(0.6, 21, FilterKind::BandPass, {450, 3800, 0.7}, 1.4);
    ApplyEnvelope(whoosh, {0.07, 0.2, 0.35f, 0.3});
    // The tone falls while the band of noise climbs from 450 to 3800 Hz; moving apart, the two
    // stay distinct.
    Signal swoop = Tone(Wave::Sine, {950, 300, 0.8}, 0.32);
    ApplyDecay(swoop, 0.005, 0.11);
    Signal s = whoosh;
    Mix(s, swoop, 0.3f, 0.01);
    Noise rng(22);
    Sprinkle(s, rng, 4, 0.05, 0.25, 0.12f);
    return s;
}

Signal MissleImpact() {
    // The filter closes from 7000 to 500 Hz as the noise fades, so the splash starts as a sharp
    // slap and ends dull. The droplets start at 0.06 s, once the slap has passed.
    Signal splash = Noisy(0.7, 31, FilterKind::LowPass, {7000, 500, 0.5}, 0.9);
    ApplyDecay(splash, 0.003, 0.11);
    Signal thump = Tone(Wave::Sine, {160, 45, 0.6}, 0.22);
    ApplyDecay(thump, 0.002, 0.06);
    Signal s = splash;
    Mix(s, thump, 0.8f);
    Noise rng(32);
    Sprinkle(s, rng, 9, 0.06, 0.42, 0.22f);
    return s;
}

Signal EnemyAttack() {
    Signal thud = Noisy(0.2, 41, FilterKind::LowPass, Hold(900), 0.8);
    ApplyDecay(thud, 0.001, 0.05);
    Signal knock = Tone(Wave::Sine, {130, 48, 0.6}, 0.26);
    ApplyDecay(knock, 0.001, 0.08);
    Signal ouch = Tone(Wave::Square, {520, 165, 0.8}, 0.42, 11, 0.7);
    // The voice falls from 520 to 165 Hz, about 1.7 octaves, and the filter closes along with it;
    // held open, it would let the square wave's buzz stand out more as the pitch drops.
    Filter(ouch, FilterKind::LowPass, {2200, 900}, 0.9);
    ApplyEnvelope(ouch, {0.01, 0.12, 0.6f, 0.2});
    Signal s = thud;
    Mix(s, knock, 0.9f);
    Mix(s, ouch, 0.4f, 0.03);
    return s;
}

Signal Blossom() {
    Signal s;
    const std::array<double, 5> notes{79, 83, 86, 91, 95};  // G5 B5 D6 G6 B6
    Instrument bell = Bell(0.22);
    // Unlike in Chime the higher notes are softer, with gains from 1.0 down to 0.52, so the top of
    // the chord doesn't turn shrill.
    for (std::size_t i = 0; i < notes.size(); ++i)
        Mix(s, Note(bell, MidiHz(notes[i]), 0.8), 1.0f - 0.12f * static_cast<float>(i), 0.045 * i);
    Signal glitter = Noisy(0.5, 51, FilterKind::HighPass, Hold(6500), 0.7);
    ApplyDecay(glitter, 0.02, 0.12);
    Tremolo(glitter, 28, 0.9);
    Mix(s, glitter, 0.2f, 0.03);
    // G4 gliding up to G5, the root of the chord above, so the swell stays in tune with the bells.
    Signal bloom = Tone(Wave::Triangle, {392, 784, 0.5}, 0.35);
    ApplyDecay(bloom, 0.01, 0.1);
    Mix(s, bloom, 0.3f);
    AddReverb(s, 0.2f);
    return s;
}

Signal Coin(double pitch) {
    // The pitch factor scales all three parts alike and so keeps the intervals between them.
    // CoinsSound passes 1.06 for its second coin, about a semitone up.
    Signal lo = Tone(Wave::Square, Hold(988 * pitch), 0.07);  // B5
    ApplyEnvelope(lo, {0.002, 0, 1.0f, 0.005});
    Signal hi = Tone(Wave::Square, Hold(1319 * pitch), 0.4);  // E6
    ApplyDecay(hi, 0.001, 0.11);
    Signal s = lo;
    Mix(s, hi, 1.0f, 0.07);
    // Filtered before the bell goes in: this takes the edge off the square waves, while the bell
    // keeps its partials above 5200 Hz, such as the one near 7280.
    Filter(s, FilterKind::LowPass, Hold(5200), 0.7);
    Mix(s, Note(Bell(0.12), 2637 * pitch, 0.4), 0.25f, 0.07);
    return s;
}

Signal CoinsSound() {
    Signal s = Coin(1.0);
    Mix(s, Coin(1.06), 0.7f, 0.1);
    return s;
}

Signal FailedAction() {
    Signal s;
    const std::array<double, 2> hz{185, 160};
    for (std::size_t i = 0; i < hz.size(); ++i) {
        // Each buzz lasts 0.13 s and they start 0.17 s apart, which leaves 40 ms of silence, so
        // they are heard as two. The saw 1% higher roughens the tone.
        Signal b = Tone(Wave::Square, Hold(hz[i]), 0.13);
        Mix(b, Tone(Wave::Saw, Hold(hz[i] * 1.01), 0.13), 0.6f);
        Filter(b, FilterKind::LowPass, Hold(1300), 0.8);
        ApplyEnvelope(b, {0.006, 0.05, 0.8f, 0.03});
        Mix(s, b, 1.0f, 0.17 * i);
    }
    return s;
}

Signal SuccessfulAction() {
    Signal s;
    Mix(s, Note(Pluck(0.2), MidiHz(76), 0.5), 0.8f);         // E5
    Mix(s, Note(Pluck(0.3), MidiHz(83), 0.7), 1.0f, 0.08);  // B5
    AddReverb(s, 0.15f);
    return s;
}

Signal PositiveActionGeneral() {
    Signal s;
    const std::array<double, 3> chord{72, 76, 79};  // C5 E5 G5
    for (std::size_t i = 0; i < chord.size(); ++i) {
        // Each bell sounds an octave above its pad, and the notes start 25 ms apart, so the chord
        // is strummed.
        Mix(s, Note(Bell(0.4), MidiHz(chord[i] + 12), 1.4), 0.6f, 0.025 * i);
        Mix(s, Note(Pad(), MidiHz(chord[i]), 0.25), 0.35f, 0.025 * i);
    }
    AddReverb(s, 0.2f);
    return s;
}

Signal PositiveCollectible() {
    Signal s = Tone(Wave::Sine, {1200, 2400, 0.4}, 0.16);
    ApplyDecay(s, 0.002, 0.06);
    // The bell has the pitch the sweep ends on, 2400 Hz, so the sweep seems to land on it and
    // ring.
    Mix(s, Note(Bell(0.18), 2400, 0.6), 0.5f, 0.05);
    AddReverb(s, 0.15f);
    return s;
}

Signal TransitionToFarm() {
    Signal rise = Noisy(1.5, 61, FilterKind::BandPass, {300, 4200, 1.4}, 1.6);
    ApplyEnvelope(rise, {0.9, 0.1, 0.9f, 0.55});
    Signal s = rise;
    // Halved before the notes are mixed in, so only the noise is turned down. The last note starts
    // at 0.84 s at gain 0.75, close to the noise's peak at 0.9 s.
    Scale(s, 0.5f);
    const std::array<double, 7> notes{72, 76, 79, 84, 88, 91, 96};  // C5 up to C7
    for (std::size_t i = 0; i < notes.size(); ++i)
        Mix(s, Note(Pluck(0.25), MidiHz(notes[i]), 0.9), 0.45f + 0.05f * static_cast<float>(i), 0.14 * i);
    AddReverb(s, 0.3f);
    return s;
}

Signal Win() {
    Signal s;
    Instrument lead = Pluck(0.35);
    const std::array<double, 4> run{72, 76, 79, 84};  // C5 E5 G5 C6
    // The run starts its notes at 0, 0.12, 0.24 and 0.36 s. The chord waits until 0.6, so a short
    // breath sets it apart.
    for (std::size_t i = 0; i < run.size(); ++i) Mix(s, Note(lead, MidiHz(run[i]), 0.2), 0.9f, 0.12 * i);
    // The last chord rings.
    const std::array<double, 4> chord{72, 76, 79, 84};
    for (std::size_t i = 0; i < chord.size(); ++i) {
        Mix(s, Note(Bell(0.6), MidiHz(chord[i] + 12), 2.0), 0.35f, 0.6 + 0.015 * i);
        Mix(s, Note(Pad(), MidiHz(chord[i]), 0.6), 0.3f, 0.6);
    }
    Mix(s, Note(Bass(), MidiHz(48), 0.7), 0.6f, 0.6);
    Mix(s, Note(Bell(0.25), MidiHz(96), 0.8), 0.35f, 0.9);  // a sparkle on top
    AddReverb(s, 0.25f);
    return s;
}

Signal Lose() {
    Signal s;
    const std::array<double, 4> notes{67, 66, 65, 64};  // G4 F#4 F4 E4, sliding down
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        // Notes start 0.3 s apart, so the 0.26 s ones leave a small gap. The last begins at 0.9 s,
        // together with the bass below, and is held for 0.75 s.
        const double len = last ? 0.75 : 0.26;
        const double hz = MidiHz(notes[i]);
        Signal n = Tone(Wave::Saw, Hold(hz), len, last ? 5 : 0, last ? 0.35 : 0);
        Mix(n, Tone(Wave::Square, Hold(hz * 0.995), len), 0.4f);
        // Each note is filtered before it joins the mix, so the sweep starts afresh on every one.
        Filter(n, FilterKind::LowPass, {2000, 520, 0.8}, 1.2);  // a muted "wah"
        ApplyEnvelope(n, {0.02, 0.1, 0.8f, last ? 0.35 : 0.06});
        Mix(s, n, 1.0f, 0.3 * i);
    }
    Mix(s, Note(Bass(), MidiHz(40), 0.7), 0.5f, 0.9);  // E2 under the last note
    AddReverb(s, 0.2f);
    return s;
}

// Loops.

// A Shepard tone: six octave-spaced partials each rise one octave per period while
// a fixed bell-shaped window over pitch fades them in at the bottom and out at the
// top, so the sound climbs for as long as it plays. Each partial starts where the
// one below it ended, which makes the seam invisible.
Signal MissleCharge() {
    constexpr double kPeriod = 2.0;
    constexpr int kOctaves = 6;
    const std::size_t n = Samples(kPeriod);
    Signal s(n, 0.0f);
    // The frequency ratio between two samples: multiplied in n times it makes exactly 2, one
    // octave per period.
    const double rise = std::exp2(1.0 / static_cast<double>(n));
    // Kept across partials on purpose. At the seam partial k takes over from partial k - 1, so it
    // must begin at the phase where that one ended; starting each at 0 would click on every
    // repeat.
    double phase = 0;
    for (int k = 0; k < kOctaves; ++k) {
        double hz = 110.0 * std::exp2(k);
        for (std::size_t i = 0; i < n; ++i) {
            const double place = k + static_cast<double>(i) / static_cast<double>(n);
            // `place` runs from 0 to 6 across all the partials. The quarter turn makes the window
            // 0 at both ends and 1 at place 3, so the lowest partial enters and the highest leaves
            // in silence.
            const double window = 0.5 - 0.5 * SineOfPhase(place / kOctaves + 0.25);
            s[i] += static_cast<float>(window * SineOfPhase(phase));
            phase += hz / kRate;
            // Dropping whole turns keeps the phase below 1 and its precision steady.
            phase -= std::floor(phase);
            hz *= rise;
        }
    }
    // Bubbling water, pulsing 8 times a second (16 pulses per period).
    Signal bubbles = Noisy(kPeriod + 0.25, 71, FilterKind::BandPass, Hold(1300), 2.5);
    // Noise has no period of its own, so it is made 0.25 s too long and the surplus is blended
    // over the seam. That leaves exactly kPeriod.
    FoldLoop(bubbles, 0.25);
    Tremolo(bubbles, 8, 0.8);
    Mix(s, bubbles, 0.5f);
    // 55 Hz makes 110 whole cycles in 2 s, so the hum needs no folding.
    Signal hum = Tone(Wave::Triangle, Hold(55), kPeriod);
    Mix(s, hum, 0.15f);
    return s;
}

Signal Hover() {
    constexpr double kPeriod = 1.0;  // every frequency below is a whole number of Hz
    Signal s = Tone(Wave::Saw, Hold(110), kPeriod);
    // 1 Hz away from the first saw, it beats once a second, which is exactly once per loop.
    Mix(s, Tone(Wave::Saw, Hold(111), kPeriod), 0.8f);
    // A filter remembers what went before. Run plainly it would start from silence and the seam
    // would be heard; as a loop it starts in the state the end leaves it in.
    ProcessAsLoop(s, [](Signal& x) { Filter(x, FilterKind::LowPass, Hold(480), 0.9); });
    Mix(s, Tone(Wave::Sine, Hold(55), kPeriod), 0.6f);
    Mix(s, Tone(Wave::Sine, Hold(220), kPeriod, 6, 0.15), 0.15f);
    Signal air = Noisy(kPeriod + 0.15, 81, FilterKind::HighPass, Hold(2500), 0.7);
    FoldLoop(air, 0.15);
    Mix(s, air, 0.06f);
    Tremolo(s, 4, 0.25);
    return s;
}

Signal BeamEnd() {
    constexpr double kPeriod = 2.0;
    constexpr double kFold = 0.3;
    Signal hiss = Noisy(kPeriod + kFold, 91, FilterKind::BandPass, Hold(2600), 0.6);
    Signal rumble = Noisy(kPeriod + kFold, 92, FilterKind::LowPass, Hold(380), 0.7);
    Signal s = hiss;
    Mix(s, rumble, 0.9f);
    Noise rng(93);
    Sprinkle(s, rng, 60, 0.0, kPeriod + kFold - 0.1, 0.1f);
    // The length has to be exactly kPeriod + kFold, or folding would leave a loop that isn't 2 s
    // long and the surges below would no longer fit it. The droplets are in by now, so they are
    // folded along with the noise.
    s.resize(Samples(kPeriod + kFold));  // a last droplet's tail may run over
    FoldLoop(s, kFold);
    Tremolo(s, 3, 0.2);  // six slow surges per period
    return s;
}

// The menu music: eight bars at 100 beats a minute over C, Am, F, G, looping exactly
// (notes that ring past the end come round to the start, and the reverb is run over
// the loop as it repeats).
struct Music {
    static constexpr double kBeat = 0.6;
    static constexpr int kBars = 8;
    Signal left, right;
    // The tune repeats its notes; each distinct one is rendered once.
    std::map<std::tuple<const Instrument*, int, double>, Signal> notes;

    // 0.6 * 4 * 8 = 19.2 s for each side. `right` takes its size from `left`, which works because
    // `left` is declared first and so is built first.
    Music() : left(Samples(kBeat * 4 * kBars), 0.0f), right(left.size(), 0.0f) {}

    // The key holds the instrument's address, so instruments must stay put for as long as the
    // Music is used. Lengths are compared exactly, so only calls that compute the same double
    // share a note. The reference stays good while more notes are added, since a std::map doesn't
    // move its entries.
    const Signal& NoteOf(const Instrument& in, int midi, double seconds) {
        auto key = std::make_tuple(&in, midi, seconds);
        auto it = notes.find(key);
        if (it == notes.end()) it = notes.emplace(key, Note(in, MidiHz(midi), seconds)).first;
        return it->second;
    }

    void Put(const Signal& s, float gain, double beat, float pan) {
        // Equal power: pan -1 is left, 1 right.
        const double a = (pan + 1) * std::numbers::pi / 4;
        // At pan 0 both sides get 0.707. At -0.35 the left gets about 0.87 and the right 0.49; the
        // squares add up to 1, so loudness doesn't change with position.
        MixWrapped(left, s, gain * static_cast<float>(std::cos(a)), beat * kBeat);
        MixWrapped(right, s, gain * static_cast<float>(std::sin(a)), beat * kBeat);
    }
};

// Returns the left channel and hands the right one out through `rightOut`, which must not be null.
Signal MakeMusic(Signal* rightOut) {
    Music m;
    struct Chord {
        double beat, beats;
        std::array<int, 3> tones;  // root, third, fifth (MIDI, around middle C)
    };
    // The chords have to fill all 32 beats without a gap. Bar 7 is shared by F and G, two beats
    // each, which leads back to C in the last bar.
    const std::vector<Chord> chords = {
        {0, 4, {60, 64, 67}},  {4, 4, {57, 60, 64}},  {8, 4, {53, 57, 60}},  {12, 4, {55, 59, 62}},
        {16, 4, {60, 64, 67}}, {20, 4, {57, 60, 64}}, {24, 2, {53, 57, 60}}, {26, 2, {55, 59, 62}},
        {28, 4, {60, 64, 67}},
    };
    const Instrument pad = Pad(), bass = Bass(), pluck = Pluck(0.2), lead = Lead();
    for (const Chord& c : chords) {
        for (int t : c.tones) m.Put(m.NoteOf(pad, t, c.beats * Music::kBeat), 0.07f, c.beat, -0.35f);
        // Bass on the first and third beats.
        for (double b = 0; b < c.beats; b += 2)
            m.Put(m.NoteOf(bass, c.tones[0] - 12, 0.9 * Music::kBeat), 0.3f, c.beat + b, 0.0f);
        // Eighth-note arpeggio an octave up: root, third, fifth, octave, fifth, third...
        const std::array<int, 8> pattern{0, 1, 2, 3, 2, 1, 0, 1};
        // Two eighths per beat: a chord of four beats plays the whole pattern, one of two beats
        // only its first half, up to the octave.
        for (int e = 0; e < static_cast<int>(c.beats * 2); ++e) {
            int i = pattern[e % 8];
            // Index 3 has no entry in `tones` and stands for the root an octave up. Over C the
            // pattern's 0 to 3 become 72, 76, 79 and 84.
            int note = (i == 3 ? c.tones[0] + 12 : c.tones[i]) + 12;
            m.Put(m.NoteOf(pluck, note, 0.4 * Music::kBeat), 0.085f, c.beat + 0.5 * e, 0.4f);
        }
    }
    struct Tune {
        int note;
        double beat, beats;
    };
    // Times are in beats from the start of the loop. The last note ends at beat 31, which leaves
    // one beat of rest before the tune comes round.
    const std::vector<Tune> tune = {
        // bars 1-4
        {76, 0, 1}, {79, 1, 1}, {84, 2, 1.5}, {83, 3.5, 0.5},
        {81, 4, 1}, {76, 5, 1}, {72, 6, 1}, {76, 7, 1},
        {77, 8, 1}, {81, 9, 1}, {84, 10, 1}, {81, 11, 0.5}, {79, 11.5, 0.5},
        {79, 12, 2}, {74, 14, 1}, {71, 15, 1},
        // bars 5-8
        {72, 16, 1}, {76, 17, 1}, {79, 18, 1}, {84, 19, 1},
        {81, 20, 1.5}, {79, 21.5, 0.5}, {76, 22, 2},
        {77, 24, 1}, {81, 25, 1}, {79, 26, 1}, {83, 27, 1},
        {84, 28, 3},
    };
    // Notes are held for 88% of their length, so a one-beat note sounds for 0.528 of its 0.6 s and
    // repeated notes stay apart.
    for (const Tune& t : tune) m.Put(m.NoteOf(lead, t.note, 0.88 * t.beats * Music::kBeat), 0.2f, t.beat, 0.05f);
    // Light percussion: a soft kick on the beats of each half bar, a shaker off the beat.
    Signal kick = Tone(Wave::Sine, {120, 45, 0.6}, 0.16);
    ApplyDecay(kick, 0.001, 0.045);
    Signal shaker = Noisy(0.07, 101, FilterKind::HighPass, Hold(6000), 0.7);
    ApplyDecay(shaker, 0.004, 0.018);
    for (int beat = 0; beat < Music::kBars * 4; ++beat) {
        if (beat % 2 == 0) m.Put(kick, 0.22f, beat, 0.0f);
        // The last shaker falls on beat 31.5, still inside the loop.
        m.Put(shaker, 0.05f, beat + 0.5, 0.25f);
    }
    auto room = [](int spread) {
        // Unlike AddReverb this adds no length, since the loop must stay at 19.2 s. `spread` is
        // captured by value because the inner function outlives the call that makes it. The two
        // sides pass different values, so their echoes differ and the room sounds wide.
        return [spread](Signal& x) { Mix(x, Reverb(x, 0.8f, 0.4f, spread), 0.3f); };
    };
    // The room's echoes fall by 60 dB in about 1.3 s; 2 s of the loop's end warm it up.
    ProcessAsLoop(m.left, room(0), 2.0);
    ProcessAsLoop(m.right, room(23), 2.0);
    *rightOut = std::move(m.right);
    // A member of a local isn't moved on return by itself; without std::move the whole channel
    // would be copied.
    return std::move(m.left);
}

}  // namespace

// A new clip has to be listed here as well as in kRecipes, or Find and WriteGameClips will pass it
// over.
std::vector<ClipRef> GameClips::All() const {
    std::vector<ClipRef> all = buttonClicks;
    for (const ClipRef& c : {toggleClick, win, lose, coinsSound, failedAction, successfulAction, positiveActionGeneral,
                             positiveCollectible, missleLaunch, missleImpact, enemyAttack, transitionToFarm, gatePass,
                             gatePassMultiply, blossom, waterCollected, missleCharge, hover, beamEnd, music})
        all.push_back(c);
    return all;
}

// Gives null when no clip has the name. Slots that are still empty are skipped.
ClipRef GameClips::Find(std::string_view name) const {
    for (const ClipRef& c : All())
        if (c && c->name() == name) return c;
    return nullptr;
}

namespace {

// How each clip is made, in the order of All(). `slot` is where it goes, or for a
// button click its place among the variants.
struct Recipe {
    // Also the file's name without ".wav".
    const char* name;
    // Null for a button click, which `click` places instead; the other recipes set `click` to -1.
    ClipRef GameClips::*slot;
    int click;
    ClipRef (*make)();
};

constexpr double kClickHz[] = {1800, 1600, 2000};

// The music must stay the last entry: MakeGameClips gives whatever stands last to the second
// thread.
const Recipe kRecipes[] = {
    {"buttonClick1", nullptr, 0, [] { return OneShotClip("buttonClick1", ButtonClick(kClickHz[0]), 0.6f); }},
    {"buttonClick2", nullptr, 1, [] { return OneShotClip("buttonClick2", ButtonClick(kClickHz[1]), 0.6f); }},
    {"buttonClick3", nullptr, 2, [] { return OneShotClip("buttonClick3", ButtonClick(kClickHz[2]), 0.6f); }},
    {"toggleClick", &GameClips::toggleClick, -1, [] { return OneShotClip("toggleClick", ToggleClick(), 0.6f); }},
    {"win", &GameClips::win, -1, [] { return OneShotClip("win", Win(), 0.85f); }},
    {"lose", &GameClips::lose, -1, [] { return OneShotClip("lose", Lose(), 0.8f); }},
    {"coinsSound", &GameClips::coinsSound, -1, [] { return OneShotClip("coinsSound", CoinsSound(), 0.7f); }},
    {"failedAction", &GameClips::failedAction, -1, [] { return OneShotClip("failedAction", FailedAction(), 0.7f); }},
    {"successfulAction", &GameClips::successfulAction, -1,
     [] { return OneShotClip("successfulAction", SuccessfulAction(), 0.75f); }},
    {"positiveActionGeneral", &GameClips::positiveActionGeneral, -1,
     [] { return OneShotClip("positiveActionGeneral", PositiveActionGeneral(), 0.8f); }},
    {"positiveCollectible", &GameClips::positiveCollectible, -1,
     [] { return OneShotClip("positiveCollectible", PositiveCollectible(), 0.75f); }},
    {"missleLaunch", &GameClips::missleLaunch, -1, [] { return OneShotClip("missleLaunch", MissleLaunch(), 0.85f); }},
    {"missleImpact", &GameClips::missleImpact, -1, [] { return OneShotClip("missleImpact", MissleImpact(), 0.85f); }},
    {"enemyAttack", &GameClips::enemyAttack, -1, [] { return OneShotClip("enemyAttack", EnemyAttack(), 0.85f); }},
    {"transitionToFarm", &GameClips::transitionToFarm, -1,
     [] { return OneShotClip("transitionToFarm", TransitionToFarm(), 0.8f); }},
    {"gatePass", &GameClips::gatePass, -1, [] { return OneShotClip("gatePass", GatePass(), 0.75f); }},
    {"gatePassMultiply", &GameClips::gatePassMultiply, -1,
     [] { return OneShotClip("gatePassMultiply", GatePassMultiply(), 0.8f); }},
    {"blossom", &GameClips::blossom, -1, [] { return OneShotClip("blossom", Blossom(), 0.75f); }},
    {"waterCollected", &GameClips::waterCollected, -1,
     [] { return OneShotClip("waterCollected", WaterCollected(), 0.8f); }},
    {"missleCharge", &GameClips::missleCharge, -1, [] { return LoopClip("missleCharge", MissleCharge(), 0.7f); }},
    {"hover", &GameClips::hover, -1, [] { return LoopClip("hover", Hover(), 0.6f); }},
    {"beamEnd", &GameClips::beamEnd, -1, [] { return LoopClip("beamEnd", BeamEnd(), 0.7f); }},
    {"music", &GameClips::music, -1,
     [] {
         Signal right;
         // A statement of its own, so that `right` is filled before it is moved from; inside the
         // call below the order of the arguments wouldn't be certain.
         Signal left = MakeMusic(&right);
         return StereoLoopClip("music", std::move(left), std::move(right), 0.85f);
     }},
};

void Put(GameClips& g, const Recipe& r, ClipRef c) {
    if (r.slot) {
        g.*r.slot = std::move(c);
        return;
    }
    // Grows the list just far enough, so variants may arrive in any order. Click 2 on an empty
    // list makes three places, two of them null until their recipes are put.
    if (g.buttonClicks.size() <= static_cast<std::size_t>(r.click)) g.buttonClicks.resize(r.click + 1);
    g.buttonClicks[r.click] = std::move(c);
}

}  // namespace

GameClips MakeGameClips() {
    // The music is the longest to make: it is made on a second thread meanwhile,
    // where there is one (a build without threads would wait for it forever).
    const Recipe& last = std::end(kRecipes)[-1];
    // hardware_concurrency may also return 0 for "unknown", which counts as a single thread here.
    // Deferred work runs inside music.get() below, on this thread.
    const auto policy = std::thread::hardware_concurrency() > 1 ? std::launch::async : std::launch::deferred;
    auto music = std::async(policy, last.make);
    GameClips g;
    for (const Recipe& r : kRecipes)
        if (&r != &last) Put(g, r, r.make());
    // The other thread only makes the clip; it is put in place here, so `g` is touched by one
    // thread alone.
    Put(g, last, music.get());
    return g;
}

GameClips LoadGameClips(const std::filesystem::path& folder) {
    std::error_code ec;
    // The overload with an error code doesn't throw, so a folder that can't be examined is treated
    // like a missing one.
    if (!std::filesystem::is_directory(folder, ec)) {
        log::Warning("sounds: no folder \"" + folder.string() + "\"; every clip is made instead");
        return MakeGameClips();
    }
    GameClips g;
    for (const Recipe& r : kRecipes) {
        const std::filesystem::path file = folder / (std::string(r.name) + ".wav");
        std::string error;
        // Only the channel and frame counts are needed now. A file that fails here costs its own
        // clip alone, which is made on the spot while the rest still load.
        const WavInfo info = ReadWavInfo(file, error);
        if (!error.empty()) {
            log::Error(error + "; the clip is made instead");
            Put(g, r, r.make());
            continue;
        }
        // Read when first played; should the file have gone bad meanwhile, the clip is made.
        Put(g, r, AudioClip::CreateOnFirstUse(r.name, info.channels, info.frames, [file, info, make = r.make] {
                // Runs long after this loop has ended, so it holds its own copies of the path, the
                // info and the maker.
                std::string error;
                std::vector<std::int16_t> s = ReadWavSamples(file, info, error);
                if (error.empty()) return s;
                log::Error(error + "; the clip is made instead");
                return make()->samples();
            }));
    }
    return g;
}

// Returns an empty string on success, else the first error. It stops there and leaves the files
// already written in place.
std::string WriteGameClips(const GameClips& clips, const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot make \"" + folder.string() + "\": " + ec.message();
    // Each slot must hold a clip by now, as it does after MakeGameClips or LoadGameClips.
    for (const ClipRef& c : clips.All())
        if (std::string error = WriteWav(*c, folder / (c->name() + ".wav")); !error.empty()) return error;
    return {};
}

}  // namespace rw
