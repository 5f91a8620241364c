/*
 * Makes sound from arithmetic: oscillators and noise fill a Signal, which envelopes, filters,
 * mixing, reverb and a limiter then change, and the clip functions at the end scale it and turn it
 * into 16-bit samples. Phases are counted in cycles and kept in [0, 1), which the sine table
 * depends on. Note combines these parts for one instrument note: it sums the partials, filters the
 * sum and shapes it last. ProcessAsLoop and FoldLoop are for sounds that repeat, where the end
 * must run into the start.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numbers>
#include <type_traits>

namespace rw::synth {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Sine by table: the music alone runs millions of oscillator steps at start-up.
constexpr int kTableSize = 4096;
// The extra last entry lets interpolation read t[i + 1] when i is 4095. The table is built on the
// first call, and later calls share it.
const std::array<float, kTableSize + 1>& SineTable() {
    static const auto table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i) t[i] = static_cast<float>(std::sin(kTwoPi * i / kTableSize));
        return t;
    }();
    return table;
}

// For phase in [0, 1), as the oscillators keep it.
inline float TableSine(double phase) {
    const auto& t = SineTable();
    // Phase 0.3 gives 1228.8: entry 1228 plus 0.8 of the way to entry 1229.
    double x = phase * kTableSize;
    int i = static_cast<int>(x);
    float f = static_cast<float>(x - i);
    return t[i] + (t[i + 1] - t[i]) * f;
}

}  // namespace

float SineOfPhase(double phase) {
    if (phase < 0 || phase >= 1) {
        phase -= std::floor(phase);
        // A tiny negative phase such as -1e-20 rounds to exactly 1 after the floor, which would
        // read past the table.
        if (phase >= 1) phase = 0;
    }
    return TableSine(phase);
}

namespace {

inline double Wrap(double phase) { return phase - std::floor(phase); }

// The PolyBLEP correction for a step at phase 0 of a wave advancing `dt` per sample.
inline double Blep(double t, double dt) {
    // Just after the step the correction climbs from -1 back to 0 within one sample's advance;
    // just before it, in the branch below, it climbs from 0 to 1. Added to a jump from -1 to 1, it
    // makes both sides meet at 0, which softens the edge and cuts aliasing. With `dt` 0 neither
    // branch is taken, so nothing divides by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Scaling by 32767 keeps both signs alike, so -32768 does not occur. The half added away from zero
// turns truncation into rounding: 0.5 gives 16384 and -0.5 gives -16384.
std::int16_t ToSample(float x) {
    const float v = std::clamp(x, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(v < 0 ? v - 0.5f : v + 0.5f);
}

}  // namespace

std::size_t Samples(double seconds) {
    // A negative time must not reach the cast, where it would become a huge count.
    return seconds <= 0 ? 0 : static_cast<std::size_t>(std::llround(seconds * kRate));
}

double Seconds(const Signal& s) { return static_cast<double>(s.size()) / kRate; }

// Note 69 is 440 Hz and 12 notes make an octave, so 81 gives 880 and 57 gives 220.
double MidiHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

// Between positive ends the path is geometric, so equal times cover equal musical intervals: from
// 100 to 400 the middle is 200. A curve of 2 bends that middle to about 141. If an end is 0 or
// below, the ratio has no use and the path is linear.
double Sweep::At(double fraction) const {
    double p = std::clamp(fraction, 0.0, 1.0);
    if (curve != 1) p = std::pow(p, curve);
    if (from > 0 && to > 0) return from * std::pow(to / from, p);
    return from + (to - from) * p;
}

namespace {

// One sample of a wave at `phase`, advancing `dt` cycles per sample.
template <Wave W>
inline float Shape(double phase, double dt) {
    if constexpr (W == Wave::Sine) {
        return TableSine(phase);
    } else if constexpr (W == Wave::Triangle) {
        // Starts at 0 rising, as the sine does.
        return static_cast<float>(1 - 4 * std::abs(Wrap(phase + 0.25) - 0.5));
    } else if constexpr (W == Wave::Square) {
        // The wave jumps up at phase 0 and down at 0.5, so one correction is added and one,
        // shifted by half a cycle, is subtracted.
        return static_cast<float>((phase < 0.5 ? 1.0 : -1.0) + Blep(phase, dt) - Blep(Wrap(phase + 0.5), dt));
    } else {
        // The wave climbs from -1 to 1 and falls at the wrap, hence the minus sign.
        return static_cast<float>(2 * phase - 1 - Blep(phase, dt));
    }
}

// The same in single precision, for the inner loop of notes: a few seconds at most,
// where float phase is exact enough and much cheaper.
template <Wave W>
inline float ShapeF(float phase, float dt) {
    if constexpr (W == Wave::Sine) {
        const auto& t = SineTable();
        float x = phase * kTableSize;
        int i = static_cast<int>(x);
        return t[i] + (t[i + 1] - t[i]) * (x - static_cast<float>(i));
    } else if constexpr (W == Wave::Triangle) {
        float p = phase + 0.25f;
        // The sum stays below 1.25, so one subtraction does the work of Wrap without a floor.
        if (p >= 1) p -= 1;
        return 1 - 4 * std::abs(p - 0.5f);
    } else {
        return Shape<W>(phase, dt);
    }
}

// Calls `f` with the wave as a compile-time constant, so inner loops carry no switch.
template <class F>
void WithWave(Wave w, F&& f) {
    switch (w) {
        case Wave::Sine: return f(std::integral_constant<Wave, Wave::Sine>{});
        case Wave::Triangle: return f(std::integral_constant<Wave, Wave::Triangle>{});
        case Wave::Square: return f(std::integral_constant<Wave, Wave::Square>{});
        case Wave::Saw: return f(std::integral_constant<Wave, Wave::Saw>{});
    }
}

// Half a cycle per sample is the highest frequency the rate can carry. The cap also means that one
// subtraction is enough to wrap the phase in Next.
inline double Step(double hz) { return std::clamp(hz / kRate, 0.0, 0.5); }

}  // namespace

float Oscillator::Next(double hz) {
    const double dt = Step(hz);
    float out = 0;
    WithWave(wave_, [&](auto w) { out = Shape<decltype(w)::value>(phase_, dt); });
    phase_ += dt;
    if (phase_ >= 1) phase_ -= 1;
    return out;
}

Signal Tone(Wave wave, Sweep pitch, double seconds, double vibratoHz, double vibratoSemitones) {
    const std::size_t n = Samples(seconds);
    Signal s(n);
    const bool sweeping = pitch.from != pitch.to;
    const bool vibrato = vibratoHz > 0 && vibratoSemitones != 0;
    // For small depths 2^(d/12) - 1 ≈ d ln2 / 12.
    const double depth = vibratoSemitones * std::numbers::ln2 / 12.0;
    // Dividing by n - 1 puts the last sample at fraction 1; a single sample would otherwise divide
    // by 0.
    const double last = n > 1 ? static_cast<double>(n - 1) : 1.0;
    WithWave(wave, [&](auto w) {
        constexpr Wave W = decltype(w)::value;
        double phase = 0, lfo = 0;
        double hz = pitch.from;
        for (std::size_t i = 0; i < n; ++i) {
            // The sweep moves slowly against the sample rate; follow it every 16 samples.
            if (sweeping && i % 16 == 0) hz = pitch.At(static_cast<double>(i) / last);
            double dt = Step(hz);
            if (vibrato) {
                // One semitone of depth varies the step by about 5.8% each way.
                dt *= 1 + depth * TableSine(lfo);
                lfo += vibratoHz / kRate;
                if (lfo >= 1) lfo -= 1;
            }
            s[i] = Shape<W>(phase, dt);
            // The phase is accumulated instead of computed from the time, so a change of pitch
            // bends the wave without a jump.
            phase += dt;
            if (phase >= 1) phase -= 1;
        }
    });
    return s;
}

// A xorshift step, so the same starting state repeats the same noise. The state must not be 0,
// which shifts and xors would leave at 0. Reading it as signed spreads the result over about -1 to
// 1.
float Noise::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<std::int32_t>(state_) * (1.0 / 2147483648.0));
}

Signal WhiteNoise(double seconds, std::uint32_t seed) {
    Noise noise(seed);
    Signal s(Samples(seconds));
    for (float& x : s) x = noise.Next();
    return s;
}

// The release takes the last part of the signal, and attack, decay and sustain share what comes
// before it. `level` outlives the first loop, so the release falls from wherever the note had got
// to, even in the middle of the attack.
void ApplyEnvelope(Signal& s, const Adsr& e) {
    const std::size_t n = s.size();
    // The minimum keeps the subtraction from wrapping when the release is longer than the signal.
    const std::size_t releaseStart = n - std::min(Samples(e.release), n);
    const std::size_t attack = Samples(e.attack);
    // The decay approaches the sustain level exponentially, within 1% after `decay`.
    const double fall = e.decay > 0 ? std::exp(-5.0 / (e.decay * kRate)) : 0.0;
    double excess = 1.0 - e.sustain;  // above the sustain level
    double level = 0;
    for (std::size_t i = 0; i < releaseStart; ++i) {
        if (i < attack) {
            level = static_cast<double>(i) / static_cast<double>(attack);
        } else {
            level = e.sustain + excess;
            excess *= fall;
        }
        s[i] *= static_cast<float>(level);
    }
    // The release covers the whole signal, so the first loop did not run: without an attack it
    // falls from 1, with one the level is still 0 and the result is silence.
    if (releaseStart == 0) level = attack == 0 ? 1.0 : 0.0;
    const double release = static_cast<double>(n - releaseStart);
    for (std::size_t i = releaseStart; i < n; ++i) {
        // Adding 1 brings the last sample to exactly 0. Over four samples the factors are 0.5625,
        // 0.25, 0.0625 and 0.
        const double x = (static_cast<double>(i - releaseStart) + 1) / release;
        s[i] *= static_cast<float>(level * (1 - x) * (1 - x));
    }
}

void ApplyDecay(Signal& s, double attack, double decay) {
    const std::size_t a = Samples(attack);
    // `decay` is a time constant: the level is down to about 37% after that many seconds, counted
    // from the end of the attack.
    const float fall = decay > 0 ? static_cast<float>(std::exp(-1.0 / (decay * kRate))) : 0.0f;
    float level = 1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i < a) {
            s[i] *= static_cast<float>(i) / static_cast<float>(a);
        } else {
            s[i] *= level;
            level *= fall;
        }
    }
    // The exponential does not reach 0 by itself, and a cut there could click.
    FadeOut(s, 0.005);
}

void FadeIn(Signal& s, double seconds) {
    const std::size_t n = std::min(Samples(seconds), s.size());
    for (std::size_t i = 0; i < n; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void FadeOut(Signal& s, double seconds) {
    const std::size_t n = std::min(Samples(seconds), s.size());
    // Counts back from the end: over four samples the last is multiplied by 0 and those before it
    // by 0.25, 0.5 and 0.75.
    for (std::size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

void Tremolo(Signal& s, double hz, double depth, double phase) {
    Oscillator lfo(Wave::Sine, Wrap(phase));
    // The gain swings between 1 - depth and 1: a depth of 0.4 gives 0.8 ± 0.2.
    const float base = static_cast<float>(1 - depth / 2);
    const float swing = static_cast<float>(depth / 2);
    for (float& x : s) x *= base + swing * lfo.Next(hz);
}

// Replaces the coefficients but leaves the stored history alone, so Filter can retune in
// mid-signal without a restart. The limits keep the frequency under half the sample rate and the
// division by q away from 0.
void Biquad::Set(FilterKind kind, double hz, double q) {
    hz = std::clamp(hz, 10.0, 0.45 * kRate);
    q = std::max(q, 0.05);
    const double w = kTwoPi * hz / kRate;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    double b0, b1, b2;
    switch (kind) {
        case FilterKind::LowPass:
            b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
            break;
        case FilterKind::HighPass:
            b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
            break;
        case FilterKind::BandPass:
        default:
            b0 = alpha, b1 = 0, b2 = -alpha;
            break;
    }
    const double a0 = 1 + alpha;
    // Dividing by a0 here saves Process a division per sample.
    b0_ = static_cast<float>(b0 / a0);
    b1_ = static_cast<float>(b1 / a0);
    b2_ = static_cast<float>(b2 / a0);
    a1_ = static_cast<float>(-2 * cw / a0);
    a2_ = static_cast<float>((1 - alpha) / a0);
}

float Biquad::Process(float x) {
    float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older values move first; otherwise x1_ and y1_ would be lost before they were passed on.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

void Filter(Signal& s, FilterKind kind, Sweep hz, double q) {
    constexpr std::size_t kBlock = 32;
    Biquad f;
    const bool sweeping = hz.from != hz.to;
    const double n = s.empty() ? 1.0 : static_cast<double>(s.size());
    f.Set(kind, hz.from, q);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // New coefficients cost a sine and a cosine, so a sweep is followed in blocks of 32
        // samples.
        if (sweeping && i % kBlock == 0) f.Set(kind, hz.At(i / n), q);
        s[i] = f.Process(s[i]);
    }
}

void Mix(Signal& into, const Signal& what, float gain, double atSeconds) {
    const std::size_t at = Samples(atSeconds);
    if (into.size() < at + what.size()) into.resize(at + what.size(), 0.0f);
    for (std::size_t i = 0; i < what.size(); ++i) into[at + i] += what[i] * gain;
}

void MixWrapped(Signal& into, const Signal& what, float gain, double atSeconds) {
    const std::size_t n = into.size();
    if (n == 0) return;
    std::size_t at = Samples(atSeconds) % n;
    std::size_t done = 0;
    while (done < what.size()) {
        // With a 10-sample loop, 5 samples placed at 8 go in as 2 at the end and 3 from the start.
        // A longer sound keeps going round and adds to itself.
        const std::size_t run = std::min(what.size() - done, n - at);
        float* dst = into.data() + at;
        const float* src = what.data() + done;
        for (std::size_t i = 0; i < run; ++i) dst[i] += src[i] * gain;
        done += run;
        at = 0;
    }
}

void Scale(Signal& s, float gain) {
    for (float& x : s) x *= gain;
}

float Peak(const Signal& s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::abs(x));
    return p;
}

void Normalize(Signal& s, float peak) {
    const float p = Peak(s);
    // Silence has no peak to scale by and stays as it is.
    if (p > 0) Scale(s, peak / p);
}

// Works in three passes: the gain each sample needs, the least gain needed just ahead, and a
// running average of that. With a span of 3, needs of 1, 1, 0.5, 1 become 0.5, 0.5, 0.5, 1, and
// the average at the third sample is the 0.5 it needs.
void Limit(Signal& s, float ceiling, double release, double lookahead) {
    const std::size_t n = s.size();
    if (n == 0) return;
    // At least one sample, since the average divides by it.
    const std::size_t span = std::max<std::size_t>(1, Samples(lookahead));
    // The gain each sample needs on its own.
    std::vector<float> need(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = std::abs(s[i]);
        need[i] = a > ceiling ? ceiling / a : 1.0f;
    }
    // The least need over the next `span` samples (a sliding minimum)...
    std::vector<float> ahead(n);
    std::deque<std::size_t> window;  // indices whose needs rise from front to back
    // Going backwards, a new need removes the waiting ones that are no smaller, as it is at least
    // as low and stays in range longer. The front is then the minimum, and at most one index
    // expires per step, so the pass takes linear time.
    for (std::size_t i = n; i-- > 0;) {
        while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
        window.push_back(i);
        if (window.front() >= i + span) window.pop_front();
        ahead[i] = need[window.front()];
    }
    // ...averaged over the last `span` samples: every value averaged at a peak saw
    // that peak coming, so the gain there is at most its need, and it ramps down
    // smoothly instead of stepping.
    const float recover = static_cast<float>(std::exp(-1.0 / (std::max(release, 1e-4) * kRate)));
    double sum = 0;
    float gain = 1;
    for (std::size_t i = 0; i < n; ++i) {
        sum += ahead[i];
        if (i >= span) sum -= ahead[i - span];
        // Before the start the gain is taken as at the start, which saw the first peaks.
        const double before = i + 1 >= span ? 0.0 : static_cast<double>(span - i - 1) * ahead[0];
        const float ramp = static_cast<float>((sum + before) / static_cast<double>(span));
        // The gain follows a fall at once and a rise gradually, and so does not exceed the ramp.
        gain = ramp < gain ? ramp : ramp + (gain - ramp) * recover;
        s[i] = std::clamp(s[i] * gain, -ceiling, ceiling);  // rounding may leave a hair above
    }
}

// Quiet stretches inside the sound stay; a signal that is quiet throughout becomes empty.
void TrimTail(Signal& s, float threshold) {
    std::size_t end = s.size();
    while (end > 0 && std::abs(s[end - 1]) <= threshold) --end;
    s.resize(end);
}

namespace {
// A comb with a low-passed feedback path and an all-pass, as in the classic
// Schroeder room.
struct Comb {
    std::vector<float> buf;
    std::size_t i = 0;
    float store = 0;
    // What comes out went in one buffer length ago. It returns through the low-pass, so with
    // `damp` between 0 and 1 high tones die sooner than low ones. `feedback` must stay below 1 for
    // the echoes to fade.
    float Process(float x, float feedback, float damp) {
        float out = buf[i];
        store = out * (1 - damp) + store * damp;
        buf[i] = x + store * feedback;
        if (++i == buf.size()) i = 0;
        return out;
    }
};
struct AllPass {
    std::vector<float> buf;
    std::size_t i = 0;
    // A single 1 comes out as -1 at once, then as 1, 0.5, 0.25 and so on, one buffer length apart.
    float Process(float x) {
        float b = buf[i];
        buf[i] = x + b * 0.5f;
        if (++i == buf.size()) i = 0;
        return b - x;
    }
};
}  // namespace

// Returns the echoes without the dry sound, cut to its length. `spread` lengthens each delay by
// the same count, so two calls with different values give two differing channels.
Signal Reverb(const Signal& dry, float room, float damping, int spread) {
    // Delays in samples at 44.1 kHz, mutually prime so their echoes do not line up.
    constexpr std::array<int, 4> kCombs{1116, 1188, 1277, 1356};
    constexpr std::array<int, 2> kAllPasses{556, 441};
    std::array<Comb, 4> combs;
    std::array<AllPass, 2> passes;
    for (std::size_t k = 0; k < combs.size(); ++k) combs[k].buf.assign(kCombs[k] + spread, 0.0f);
    for (std::size_t k = 0; k < passes.size(); ++k) passes[k].buf.assign(kAllPasses[k] + spread, 0.0f);
    Signal wet(dry.size());
    for (std::size_t i = 0; i < dry.size(); ++i) {
        // Four combs are summed, so each gets a quarter.
        const float in = dry[i] * 0.25f;
        float out = 0;
        for (auto& c : combs) out += c.Process(in, room, damping);
        for (auto& p : passes) out = p.Process(out);
        wet[i] = out;
    }
    return wet;
}

// Runs the process over the loop's end first, so that filters and echoes reach the loop's start
// already in the state that the end leaves behind; starting from rest would be heard at the seam.
// With 10 samples and 4 of warm-up, the process sees 14 and the first 4 are dropped.
void ProcessAsLoop(Signal& loop, const std::function<void(Signal&)>& process, double warmSeconds) {
    const std::size_t n = loop.size();
    if (n == 0) return;
    const std::size_t warm = warmSeconds > 0 ? std::min(Samples(warmSeconds), n) : n;
    Signal run(warm + n);
    std::copy(loop.end() - static_cast<std::ptrdiff_t>(warm), loop.end(), run.begin());
    std::copy(loop.begin(), loop.end(), run.begin() + static_cast<std::ptrdiff_t>(warm));
    process(run);
    // The process may have changed the length, and the loop must keep its own.
    run.resize(warm + n, 0.0f);
    loop.assign(run.begin() + static_cast<std::ptrdiff_t>(warm), run.end());
}

// Blends the last `x` samples over the first and cuts them off, so 10 s with a 2 s crossfade
// becomes 8 s. Sample 0 turns into the old sample n, which followed the new last sample, so the
// wave runs on across the seam. Half the length is the limit, so that the two parts do not
// overlap.
void FoldLoop(Signal& s, double crossfadeSeconds) {
    const std::size_t x = std::min(Samples(crossfadeSeconds), s.size() / 2);
    if (x == 0) return;
    const std::size_t n = s.size() - x;
    // Equal power: the blended noise keeps its loudness through the fade.
    for (std::size_t i = 0; i < x; ++i) {
        const double a = std::numbers::pi / 2 * static_cast<double>(i) / static_cast<double>(x);
        s[i] = static_cast<float>(s[i] * std::sin(a) + s[n + i] * std::cos(a));
    }
    s.resize(n);
}

Signal Note(const Instrument& in, double hz, double seconds) {
    // `seconds` is the time the note is held; the release comes after it, where ApplyEnvelope
    // expects it.
    const double total = seconds + in.envelope.release;
    const std::size_t n = Samples(total);
    Signal s(n, 0.0f);
    // One vibrato shared by every partial, so they move as one voice; kept as the
    // factor on each sample's phase step.
    Signal vibrato;
    if (in.vibratoHz > 0 && in.vibratoSemitones != 0) {
        vibrato = Tone(Wave::Sine, Hold(in.vibratoHz), total);
        const float depth = static_cast<float>(in.vibratoSemitones * std::numbers::ln2 / 12.0);
        for (float& v : vibrato) v = 1 + depth * v;
    }
    for (const Partial& p : in.partials) {
        const double f = hz * p.ratio;
        // So close to half the sample rate a partial would fold back or be held at the cap in
        // Step.
        if (f >= 0.45 * kRate) continue;
        const double dt = Step(f);
        std::size_t end = n;
        float fall = 1;
        // A gain of 1 takes about 9.2 time constants to fall to 1e-4, so a decay of 0.1 s ends
        // after 0.92 s. This spares the loop the silent remainder.
        if (p.decay > 0) {
            fall = static_cast<float>(std::exp(-1.0 / (p.decay * kRate)));
            // Past this a decayed partial is inaudible (-80 dB).
            end = std::min(n, static_cast<std::size_t>(p.decay * kRate * std::log(std::max(p.gain, 1e-4f) / 1e-4f)) + 1);
        }
        WithWave(p.wave, [&](auto w) {
            constexpr Wave W = decltype(w)::value;
            const float step = static_cast<float>(dt);
            float phase = 0;
            float level = p.gain;
            if (vibrato.empty()) {
                for (std::size_t i = 0; i < end; ++i) {
                    s[i] += level * ShapeF<W>(phase, step);
                    phase += step;
                    if (phase >= 1) phase -= 1;
                    level *= fall;
                }
            } else {
                for (std::size_t i = 0; i < end; ++i) {
                    const float varied = step * vibrato[i];
                    s[i] += level * ShapeF<W>(phase, varied);
                    phase += varied;
                    if (phase >= 1) phase -= 1;
                    level *= fall;
                }
            }
        });
    }
    if (in.lowpassHz > 0) Filter(s, FilterKind::LowPass, Hold(in.lowpassHz));
    // Applied after the filter, so that the filter's ringing fades too and the note ends at 0.
    ApplyEnvelope(s, in.envelope);
    return s;
}

ClipRef OneShotClip(std::string name, Signal s, float peak) {
    // Brings the loudest sample to 1, so the trim threshold and the limiter's ceiling mean the
    // same for any input level.
    Normalize(s, 1.0f);
    TrimTail(s, 3e-4f);
    // Tame the loudest transients so the body of the sound carries.
    Limit(s, 0.7f, 0.04, 0.003);
    FadeIn(s, 0.001);
    FadeOut(s, 0.004);
    // The limiter and fades have lowered the peak, so it is set again last.
    Normalize(s, peak);
    std::vector<std::int16_t> pcm(s.size());
    std::transform(s.begin(), s.end(), pcm.begin(), ToSample);
    return AudioClip::Create(std::move(name), 1, std::move(pcm));
}

// No trimming or fading here: either would change the loop's length or leave a dip at its seam.
ClipRef LoopClip(std::string name, Signal s, float peak) {
    Normalize(s, peak);
    std::vector<std::int16_t> pcm(s.size());
    std::transform(s.begin(), s.end(), pcm.begin(), ToSample);
    return AudioClip::Create(std::move(name), 1, std::move(pcm));
}

ClipRef StereoLoopClip(std::string name, Signal left, Signal right, float peak) {
    const std::size_t n = std::max(left.size(), right.size());
    left.resize(n, 0.0f);
    right.resize(n, 0.0f);
    // Both sides share one gain, which keeps their balance: peaks of 0.5 and 0.25 with a target of
    // 0.8 become 0.8 and 0.4.
    const float p = std::max(Peak(left), Peak(right));
    const float gain = p > 0 ? peak / p : 1.0f;
    std::vector<std::int16_t> pcm(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        pcm[2 * i] = ToSample(left[i] * gain);
        pcm[2 * i + 1] = ToSample(right[i] * gain);
    }
    return AudioClip::Create(std::move(name), 2, std::move(pcm));
}

}  // namespace rw::synth
