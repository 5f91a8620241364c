/*
 * Checks sound playback from sample data up to the device: clips, a silent output run by a clock,
 * audio sources in a scene, a synthesiser, the game's own clips and their WAV files, and
 * SDL2_mixer under the dummy driver. A source asks the runtime's output to play a clip and keeps
 * the voice id it gets back; the tests then look at both ends, the source's state and the output's
 * voices. Time is set by hand through a clock variable or moved in frames of 1/60 s, so lengths
 * can be checked exactly; the mixer tests use SDL's real one. The mixer tests change process-wide
 * state, the driver variable and the single open device, so each puts the variable back and lets
 * its device go.
 */
#include <gtest/gtest.h>

#include "support/checks.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>
#include <unistd.h>

#include "platform/audio/audio_source.h"
#include "content/game_clips.h"
#include "platform/audio/synth.h"
#include "backends/mixer_audio.h"
#include "platform/log.h"
#include "support/test_runtime.h"

namespace rw {
namespace {

using test::ExpectNear;
using test::LogCapture;

namespace fs = std::filesystem;
using test::kFrame;
using test::TestRuntime;

// A mono clip of a steady tone-less level, `seconds` long.
ClipRef Clip(const std::string& name, double seconds, int channels = 1) {
    // Rounded rather than truncated, so that a product landing a hair under a whole number does
    // not lose a frame. 0.5 s at 44100 Hz gives 22050 frames.
    std::size_t frames = static_cast<std::size_t>(std::llround(seconds * kAudioSampleRate));
    // Samples are interleaved, so a stereo clip needs twice as many for the same length.
    return AudioClip::Create(name, channels, std::vector<std::int16_t>(frames * channels, 1000));
}

// ---- Clips ----

TEST(AudioClip, RejectsBadShapesInOneLine) {
    EXPECT_NO_THROW(AudioClip::Create("ok", 2, {1, 2, 3, 4}));
    try {
        AudioClip::Create("wide", 6, {});
        // Reached only when Create accepted the six channels; an exception of another type escapes
        // the catch and fails the test as well.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "audio clip \"wide\": 6 channels (1 or 2 expected)");
    }
    // Three samples cannot fill whole stereo frames: the second frame would lack its right half.
    EXPECT_THROW(AudioClip::Create("odd", 2, {1, 2, 3}), std::invalid_argument);
    // 44100 samples over two channels are 22050 frames, hence half a second; counting samples as
    // frames would give a full second.
    ClipRef c = AudioClip::Create("s", 2, std::vector<std::int16_t>(2 * 22050, 0));
    EXPECT_EQ(c->frames(), 22050u);
    EXPECT_DOUBLE_EQ(c->length(), 0.5);
}

// ---- The null output ----

struct NullOutputFixture : ::testing::Test {
    // The clock that `out` reads through the captured `this`. Tests move time by assigning to it,
    // and it stands before `out` so that it is initialised first.
    double now = 0;
    NullAudioOutput out{[this] { return now; }};
};

TEST_F(NullOutputFixture, VoicesLastExactlyTheirClipOnTheClock) {
    VoiceId once = out.Play(Clip("once", 0.5), 1, false);
    VoiceId looped = out.Play(Clip("loop", 0.25), 1, true);
    ASSERT_NE(once, 0u);
    ASSERT_NE(looped, once);
    // A millisecond before the end both voices count; at exactly 0.5 the one-shot is over, so the
    // end of a clip is exclusive.
    now = 0.499;
    EXPECT_TRUE(out.IsPlaying(once));
    EXPECT_EQ(out.PlayingCount(), 2);
    now = 0.5;
    EXPECT_FALSE(out.IsPlaying(once));
    // 400 times the length of the looped clip: only Stop ends a loop.
    now = 100;
    EXPECT_TRUE(out.IsPlaying(looped));
    out.Stop(looped);
    EXPECT_FALSE(out.IsPlaying(looped));
    EXPECT_EQ(out.PlayingCount(), 0);
    // Stopping or changing what has ended, or was never started, is harmless.
    out.Stop(once);
    out.SetVolume(once, 0.5f);
    out.Stop(123456789);
    EXPECT_FALSE(out.IsPlaying(0));
}

TEST_F(NullOutputFixture, VolumesAreClampedToZeroToOne) {
    // NaN is neither below 0 nor above 1, so comparisons alone would let it through; it has to
    // come out as 0.
    const struct {
        float given, kept;
    } cases[] = {{0.25f, 0.25f}, {-1, 0}, {3, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        VoiceId v = out.Play(Clip("c", 1), c.given, false);
        EXPECT_FLOAT_EQ(out.Find(v)->volume, c.kept) << c.given;
        // Moves the volume away from what Play stored, so that the next check proves SetVolume
        // clamps too and did not merely leave the old value in place.
        out.SetVolume(v, 0.5f);
        out.SetVolume(v, c.given);
        EXPECT_FLOAT_EQ(out.Find(v)->volume, c.kept) << c.given;
    }
}

TEST_F(NullOutputFixture, RecordsStartedClipsInOrderAndRefusesNothingToPlay) {
    LogCapture log;
    out.Play(Clip("b", 0.1), 1, false);
    out.Play(Clip("a", 0.1), 1, true);
    // A refused play returns id 0, adds no name to played() and logs one line. Volume 0 is no
    // refusal: that clip is listed like the others.
    EXPECT_EQ(out.Play(nullptr, 1, false), 0u);
    EXPECT_EQ(out.Play(AudioClip::Create("silence", 1, {}), 1, false), 0u);
    out.Play(Clip("b", 0.1), 0, false);  // silent, but played
    EXPECT_EQ(out.played(), (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"audio: asked to play a missing clip",
                                                   "audio: clip \"silence\" is empty"}));
    out.ClearPlayed();
    EXPECT_TRUE(out.played().empty());
}

// ---- Sources in a scene ----

struct SourceFixture : ::testing::Test {
    // Comes first because the two references below point into the runtime and scene it builds.
    TestRuntime t{[](Scene& s) { s.CreateObject("AudioPlayer").AddComponent<AudioSource>(); }};
    AudioSource& source = *t.scene().Find("AudioPlayer")->GetComponent<AudioSource>();
    // The unchecked cast relies on a fresh runtime having a NullAudioOutput; the first test below
    // confirms that with a dynamic_cast.
    NullAudioOutput& out = static_cast<NullAudioOutput&>(t.runtime.Service<AudioOutput>());
    ClipRef splash = Clip("splash", 0.5);
    ClipRef plink = Clip("plink", 0.2);
};

TEST_F(SourceFixture, RunsOnANullOutputByDefault) {
    EXPECT_NE(dynamic_cast<NullAudioOutput*>(&t.runtime.Service<AudioOutput>()), nullptr);
    EXPECT_EQ(&t.runtime.Service<AudioOutput>(), &out);
}

TEST_F(SourceFixture, OneShotsOverlapAndEndOnTheirOwn) {
    t.Frames(1);
    for (int i = 0; i < 5; ++i) source.PlayOneShot(splash);
    t.Frames(6);  // 0.1 s later
    source.PlayOneShot(plink);
    // Five splashes and one plink. The source's count and the output's agree because nothing else
    // in the scene is playing.
    EXPECT_EQ(source.oneShotsPlaying(), 6);
    EXPECT_EQ(out.PlayingCount(), 6);
    EXPECT_FALSE(source.isPlaying());  // one-shots are not the source's own clip
    t.Frames(12);  // 0.3 s: the plink (0.2 s) has ended, the splashes (0.5 s) go on
    EXPECT_EQ(source.oneShotsPlaying(), 5);
    t.Frames(12);  // 0.5 s
    EXPECT_EQ(source.oneShotsPlaying(), 0);
    EXPECT_EQ(out.PlayingCount(), 0);
}

TEST_F(SourceFixture, IsPlayingEndsWhenTheClipsLengthHasPassed) {
    // After five frames 0.083 s have passed and the clip still plays; the sixth reaches 0.1 s and
    // ends it.
    source.clip = Clip("tenth", 0.1);  // six frames of 1/60 s
    t.Frames(1);
    source.Play();
    t.Frames(5);
    EXPECT_TRUE(source.isPlaying());
    t.Frames(1);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(SourceFixture, LoopKeepsPlayingUntilStopAndStopSilencesEverything) {
    source.clip = Clip("hum", 0.1);
    source.loop = true;
    source.Play();
    source.PlayOneShot(splash);
    // Two seconds, twenty times the length of the hum, so only the loop flag can keep it going.
    t.Frames(120);
    EXPECT_TRUE(source.isPlaying());
    // The first splash ended after 0.5 s, so a new one is started to give Stop a live one-shot to
    // silence along with the loop.
    source.PlayOneShot(splash);
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.oneShotsPlaying(), 0);
    EXPECT_EQ(out.PlayingCount(), 0);
    // Play again starts afresh; playing twice replaces the first play.
    source.Play();
    source.Play();
    EXPECT_EQ(out.PlayingCount(), 1);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(SourceFixture, VolumeScalesTheClipAndEveryOneShotAtOnce) {
    source.clip = Clip("hum", 1);
    source.loop = true;
    source.SetVolume(0.5f);
    source.Play();
    // A one-shot's own scale is multiplied by the source's volume: 0.5 x 0.6 = 0.3. The next one
    // comes to 0.5 x 4 = 2, which the output cuts to 1.
    source.PlayOneShot(splash, 0.6f);
    source.PlayOneShot(splash, 4.0f);  // scaled beyond full: clamped at the output
    auto volumes = [&] {
        std::vector<float> v;
        for (const auto& voice : out.Playing()) v.push_back(voice.volume);
        return v;
    };
    // The indexes below rely on Playing() listing the voices in the order they were started: the
    // hum, then the two splashes.
    std::vector<float> v = volumes();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    EXPECT_FLOAT_EQ(v[1], 0.3f);
    EXPECT_FLOAT_EQ(v[2], 1.0f);
    // The source has to keep the unclamped scale of 4: 0.2 x 4 = 0.8, whereas a scale already cut
    // to 1 would give 0.2. The other one-shot becomes 0.2 x 0.6 = 0.12.
    source.SetVolume(0.2f);  // the hover fade sets this every frame
    v = volumes();
    EXPECT_FLOAT_EQ(v[0], 0.2f);
    EXPECT_NEAR(v[1], 0.12f, 1e-6);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
    // Here the source clamps its own volume, apart from the clamping at the output.
    source.SetVolume(7);
    EXPECT_FLOAT_EQ(source.volume(), 1.0f);
}

TEST_F(SourceFixture, RecordsWhatEverySourcePlaysInOrder) {
    GameObject& other = t.scene().CreateObject("Character");
    auto& hover = other.AddComponent<AudioSource>();
    hover.clip = Clip("hover", 1);
    hover.loop = true;
    source.PlayOneShot(Clip("gatePass", 0.3));
    hover.Play();
    source.PlayOneShot(Clip("waterCollected", 0.3));
    source.PlayOneShot(Clip("waterCollected", 0.3));
    // Both sources share one output, so their starts fall into a single list. It holds clip names,
    // not object names, and keeps repeats.
    EXPECT_EQ(out.played(), (std::vector<std::string>{"gatePass", "hover", "waterCollected", "waterCollected"}));
}

TEST_F(SourceFixture, DeactivatingOrDestroyingStopsTheSoundAndPlayOnAwakeRestartsIt) {
    GameObject& beamEnd = t.scene().CreateObject("BeamEnd");
    // Inactive while the source is being set up, so that the clip, loop and playOnAwake are in
    // place when SetActive(true) wakes it.
    beamEnd.SetActive(false);
    auto& spray = beamEnd.AddComponent<AudioSource>();
    spray.clip = Clip("beamEnd", 0.4);
    spray.loop = true;
    spray.playOnAwake = true;
    EXPECT_EQ(out.PlayingCount(), 0);
    beamEnd.SetActive(true);
    EXPECT_TRUE(spray.isPlaying());
    // Adds a one-shot so that the deactivation below has two voices to stop, the source's own clip
    // and this one.
    spray.PlayOneShot(splash);
    beamEnd.SetActive(false);
    EXPECT_FALSE(spray.isPlaying());
    EXPECT_EQ(out.PlayingCount(), 0);
    beamEnd.SetActive(true);
    EXPECT_TRUE(spray.isPlaying());
    t.scene().Destroy(beamEnd);
    // The count is read after a frame, so the test does not demand that Destroy acts at once.
    t.Frames(1);
    EXPECT_EQ(out.PlayingCount(), 0);
    // A scene reload takes every source's sound with it.
    source.clip = Clip("music", 10);
    source.loop = true;
    source.Play();
    // From here on the test uses only `out`, which belongs to the runtime; `source` referred to an
    // object of the scene that was replaced.
    t.runtime.LoadSceneNow("Test");
    EXPECT_EQ(out.PlayingCount(), 0);
}

TEST_F(SourceFixture, AnInactiveSourceOrAMissingClipPlaysNothingAndSaysSo) {
    LogCapture log;
    // Four refused calls, one log line each and in this order. A missing clip is reported by the
    // source for Play but by the output for PlayOneShot, and an inactive source refuses before
    // anything reaches the output.
    source.Play();  // no clip
    source.PlayOneShot(nullptr);
    source.clip = splash;
    source.gameObject().SetActive(false);
    source.Play();
    source.PlayOneShot(splash);
    EXPECT_EQ(out.PlayingCount(), 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"audio source on \"AudioPlayer\" has no clip to play",
                                                   "audio: asked to play a missing clip",
                                                   "audio source on \"AudioPlayer\" is not active; nothing plays",
                                                   "audio source on \"AudioPlayer\" is not active; nothing plays"}));
}

TEST_F(SourceFixture, SoundKeepsTimeWhileTheGameStandsStill) {
    // The speaker does not stop when the time scale is 0 (an overlay covering the game).
    t.runtime.time().timeScale = 0;
    source.PlayOneShot(plink);
    // 11 frames are 0.183 s, just short of the plink's 0.2 s. Were voices timed by scaled game
    // time, the one-shot would never end here.
    t.Frames(11);
    EXPECT_EQ(source.oneShotsPlaying(), 1);
    t.Frames(1);  // 12 frames: 0.2 s of real time
    EXPECT_EQ(source.oneShotsPlaying(), 0);
}

TEST_F(SourceFixture, ReplacingTheOutputSilencesTheOldOne) {
    double now = 0;
    // Held by shared pointer so that the test can still ask the old output for its voices after
    // the runtime has changed over to the new one.
    auto old = std::make_shared<NullAudioOutput>([&now] { return now; });
    auto fresh = std::make_shared<NullAudioOutput>([&now] { return now; });
    InstallAudioOutput(t.runtime, old);
    source.clip = Clip("hum", 1);
    source.loop = true;
    source.Play();
    EXPECT_EQ(old->PlayingCount(), 1);
    // Installing an output must stop the voices of the one it replaces; the loop would otherwise
    // play on with no source able to reach it.
    InstallAudioOutput(t.runtime, fresh);
    EXPECT_EQ(old->PlayingCount(), 0);
    // The old voice id means nothing to the new output.
    EXPECT_FALSE(source.isPlaying());
    source.Play();
    EXPECT_EQ(fresh->PlayingCount(), 1);
}

// ---- The synthesiser ----

// Zero crossings per second of a signal, a rough measure of its pitch.
double Crossings(const synth::Signal& s) {
    int n = 0;
    // Adds 1 whenever the sign differs between neighbours, with zero counted as positive. A plain
    // tone crosses twice per cycle, so 441 Hz gives about 882 a second.
    for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n / synth::Seconds(s);
}

// Root mean square, the effective level of a signal. It needs at least one sample, since an empty
// signal would divide zero by zero; the sum is kept in double to hold its precision over long
// signals.
double Rms(const synth::Signal& s) {
    double sum = 0;
    for (float x : s) sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

TEST(Synth, OscillatorsHaveTheirPitchAndLevel) {
    using synth::Wave;
    // The levels that follow from the shapes at a peak of 1: 0.707 for a sine, 0.577 for a
    // triangle or saw, and 1 for a square, which is at full level throughout.
    const struct {
        Wave wave;
        double rms;
    } cases[] = {{Wave::Sine, std::sqrt(0.5)}, {Wave::Triangle, 1 / std::sqrt(3.0)},
                 {Wave::Square, 1.0}, {Wave::Saw, 1 / std::sqrt(3.0)}};
    for (const auto& c : cases) {
        synth::Signal s = synth::Tone(c.wave, synth::Hold(441), 1.0);
        // Twice 441 Hz is 882; the tolerance of 3 covers crossings gained or lost at the ends of
        // the one-second tone.
        EXPECT_NEAR(Crossings(s), 882, 3) << static_cast<int>(c.wave);
        EXPECT_NEAR(Rms(s), c.rms, 0.02) << static_cast<int>(c.wave);
        EXPECT_LE(synth::Peak(s), 1.1f) << static_cast<int>(c.wave);
    }
    // A sweep spends equal time on each octave: 220 -> 880 Hz averages ~476 Hz.
    synth::Signal up = synth::Tone(Wave::Sine, {220, 880}, 1.0);
    // A sweep with equal time per octave averages (f1 - f0) / ln(f1 / f0): 660 / ln 4 = 476 Hz, so
    // about 952 crossings. A linear sweep would average 550 Hz and give 1100.
    EXPECT_NEAR(Crossings(up), 2 * 660 / std::log(4.0), 6);
    // Halfway in time is halfway in octaves: 100 x 4^0.5 = 200, where a linear sweep would give
    // 250.
    EXPECT_DOUBLE_EQ(synth::Sweep({100, 400}).At(0.5), 200);
    EXPECT_NEAR(synth::MidiHz(69), 440, 1e-9);
    // Note 60 lies nine semitones below 69: 440 x 2^(-9/12) = 261.6256.
    EXPECT_NEAR(synth::MidiHz(60), 261.6256, 1e-3);
}

TEST(Synth, FiltersPassAndStopWhereTheySay) {
    using synth::FilterKind;
    // Gives the level left after filtering, in decibels against an untouched full-level sine: 0
    // means passed whole, -20 a tenth of the amplitude, -40 a hundredth.
    auto after = [](FilterKind kind, double toneHz, double cutoff) {
        synth::Signal s = synth::Tone(synth::Wave::Sine, synth::Hold(toneHz), 0.5);
        synth::Filter(s, kind, synth::Hold(cutoff));
        // Drops the first 45 ms, in which the filter is still responding to the sudden start of
        // the tone; about 20000 of the 22050 samples remain to be measured.
        s.erase(s.begin(), s.begin() + 2000);  // settle
        return 20 * std::log10(Rms(s) / std::sqrt(0.5));
    };
    EXPECT_GT(after(FilterKind::LowPass, 200, 2000), -0.5);
    // 16000 Hz is four octaves above the cutoff, and the 60 Hz tone in the high-pass check is
    // about four below, so both lie deep in the stopped range.
    EXPECT_LT(after(FilterKind::LowPass, 16000, 1000), -40);
    EXPECT_GT(after(FilterKind::HighPass, 8000, 1000), -0.5);
    EXPECT_LT(after(FilterKind::HighPass, 60, 1000), -40);
    EXPECT_GT(after(FilterKind::BandPass, 1000, 1000), -0.5);
    EXPECT_LT(after(FilterKind::BandPass, 100, 3000), -20);
}

TEST(Synth, EnvelopesLimiterAndLoopsDoWhatTheySay) {
    // A square wave stays at full level, so its peak over any stretch shows the envelope itself.
    synth::Signal s = synth::Tone(synth::Wave::Square, synth::Hold(300), 1.0);
    synth::ApplyEnvelope(s, {0.1, 0.1, 0.5f, 0.2});
    EXPECT_NEAR(s.front(), 0, 1e-6);
    EXPECT_NEAR(s.back(), 0, 1e-3);
    // Held at the sustain level between decay and release.
    synth::Signal held(s.begin() + synth::Samples(0.5), s.begin() + synth::Samples(0.7));
    EXPECT_NEAR(synth::Peak(held), 0.5, 0.02);

    synth::Signal loud = synth::Tone(synth::Wave::Saw, synth::Hold(150), 0.5);
    // A saw of level 1 scaled by 3 goes far beyond the limit of 0.8. The two checks below want the
    // peak at or under the limit but also above 0.79, so turning everything down too far fails as
    // well.
    synth::Scale(loud, 3);
    synth::Limit(loud, 0.8f);
    EXPECT_LE(synth::Peak(loud), 0.8f);
    EXPECT_GT(synth::Peak(loud), 0.79f);

    // Folding a noise loop leaves no step at the seam larger than within the noise.
    synth::Signal noise = synth::WhiteNoise(1.2, 5);
    // The low-pass makes neighbouring samples close to each other, so that a bad seam would stand
    // out against the steps within the noise.
    synth::Filter(noise, synth::FilterKind::LowPass, synth::Hold(500));
    synth::Signal folded = noise;
    synth::FoldLoop(folded, 0.2);
    // The 0.2 s that are folded in come off the length: 1.2 s of noise make a loop of 1.0 s.
    ASSERT_EQ(folded.size(), synth::Samples(1.0));
    float maxStep = 0;
    for (std::size_t i = 1; i < folded.size(); ++i) maxStep = std::max(maxStep, std::abs(folded[i] - folded[i - 1]));
    EXPECT_LE(std::abs(folded.front() - folded.back()), maxStep);

    // Noise is seeded: the same seed gives the same noise, another seed other noise.
    EXPECT_EQ(synth::WhiteNoise(0.1, 9), synth::WhiteNoise(0.1, 9));
    EXPECT_NE(synth::WhiteNoise(0.1, 9), synth::WhiteNoise(0.1, 10));
}

// ---- The game's clips ----

struct GameClipsFixture : ::testing::Test {
    static const GameClips& clips() {
        // Made on the first call and then shared by the tests of this fixture, so the synthesis is
        // not repeated for each one.
        static const GameClips c = MakeGameClips();
        return c;
    }
    static bool IsLoop(const ClipRef& c) {
        // Compares the refs, not the names, so it is meant for clips taken from clips() and not
        // for those of a second set.
        for (const ClipRef& l : clips().Loops())
            if (l == c) return true;
        return false;
    }
};

TEST_F(GameClipsFixture, EveryClipIsAudibleUnclippedAndOfASensibleLength) {
    // Where both bounds are equal the length is exact: the three short loops and the music must
    // keep theirs. The 1e-9 in the checks only absorbs floating-point error.
    const struct {
        const char* name;
        double minSeconds, maxSeconds;
    } lengths[] = {
        {"buttonClick1", 0.03, 0.15}, {"buttonClick2", 0.03, 0.15}, {"buttonClick3", 0.03, 0.15},
        {"toggleClick", 0.08, 0.25},  {"win", 1.2, 4.0},            {"lose", 1.2, 3.5},
        {"coinsSound", 0.3, 1.2},     {"failedAction", 0.25, 0.6},  {"successfulAction", 0.3, 1.5},
        {"positiveActionGeneral", 0.5, 2.5}, {"positiveCollectible", 0.2, 1.5}, {"missleLaunch", 0.3, 1.2},
        {"missleImpact", 0.3, 1.2},   {"enemyAttack", 0.3, 1.0},    {"transitionToFarm", 1.0, 3.5},
        {"gatePass", 0.4, 2.0},       {"gatePassMultiply", 0.5, 2.0}, {"blossom", 0.4, 2.0},
        {"waterCollected", 0.2, 1.0}, {"missleCharge", 2.0, 2.0},   {"hover", 1.0, 1.0},
        {"beamEnd", 2.0, 2.0},        {"music", 19.2, 19.2},
    };
    std::vector<ClipRef> all = clips().All();
    // Makes a newly added clip fail here until it has a row in the table.
    ASSERT_EQ(all.size(), std::size(lengths));
    for (const auto& l : lengths) {
        ClipRef c = clips().Find(l.name);
        ASSERT_TRUE(c) << l.name;
        EXPECT_EQ(c->sampleRate(), 44100);
        EXPECT_EQ(c->channels(), c == clips().music ? 2 : 1) << l.name;
        EXPECT_GE(c->length(), l.minSeconds - 1e-9) << l.name;
        EXPECT_LE(c->length(), l.maxSeconds + 1e-9) << l.name;
        ClipLevels lv = MeasureLevels(*c);
        EXPECT_EQ(lv.fullScale, 0u) << l.name;
        EXPECT_LE(lv.peak, 0.9) << l.name;
        EXPECT_GE(lv.peak, 0.5) << l.name;
        EXPECT_GT(lv.rms, 0.03) << l.name;  // above -30 dBFS over the whole clip
        // No flattened tops: a limiter that clips holds runs of samples at the peak.
        const auto& s = c->samples();
        // Turns the peak from the 0 to 1 scale back into sample units, e.g. 0.5 into 16384, to
        // compare it with raw samples.
        const int peak = static_cast<int>(std::lround(lv.peak * 32768));
        int run = 0, longest = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            bool atPeak = std::abs(s[i]) >= peak - 1;
            // Channels are interleaved, so the previous value of the same channel lies channels()
            // places back. The first frame has none, and the bound keeps the index from going
            // below zero.
            bool same = i >= static_cast<std::size_t>(c->channels()) && s[i] == s[i - c->channels()];
            // Counts repeats, not samples: in a mono clip a peak held for two samples scores 1 and
            // passes, one held for three scores 2 and fails.
            run = atPeak && same ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LE(longest, 1) << l.name;
    }
    ASSERT_EQ(clips().buttonClicks.size(), 3u);
    EXPECT_EQ(clips().Find("nothing"), nullptr);
}

TEST_F(GameClipsFixture, OneShotsStartAndEndQuietlyAndLoopsMeetAtTheSeam) {
    for (const ClipRef& c : clips().All()) {
        const auto& s = c->samples();
        const int ch = c->channels();
        if (!IsLoop(c)) {
            // 100 of 32768 is about 0.3 % of full scale. A one-shot starts from silence and ends
            // in it, so a larger first or last sample would be heard as a click.
            EXPECT_LE(std::abs(s.front()), 100) << c->name();
            EXPECT_LE(std::abs(s.back()), 100) << c->name();
            continue;
        }
        // The step from the last frame to the first, against the steps inside the clip.
        for (int k = 0; k < ch; ++k) {
            std::vector<int> steps;
            // Collects the steps of channel k alone, starting at its second frame. In stereo with
            // k = 1 this compares samples 3 and 1, then 5 and 3, and so on.
            for (std::size_t i = ch + k; i < s.size(); i += ch) steps.push_back(std::abs(s[i] - s[i - ch]));
            // Puts the 99th percentile in its place without sorting the rest. Measuring against it
            // rather than the largest step keeps a few sharp attacks in the clip from excusing an
            // audible seam.
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            const int p99 = steps[steps.size() * 99 / 100];
            // The sample of channel k in the first frame against the one in the last frame.
            const int seam = std::abs(s[k] - s[s.size() - ch + k]);
            EXPECT_LE(seam, p99) << c->name() << " channel " << k;
        }
    }
}

TEST_F(GameClipsFixture, AreTheSameOnEveryRun) {
    // A second full synthesis, compared with the shared set: any unseeded randomness or state left
    // over from the first run would show as a difference.
    GameClips again = MakeGameClips();
    std::vector<ClipRef> a = clips().All(), b = again.All();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->name(), b[i]->name());
        // Compared inside EXPECT_TRUE so that a failure prints the clip's name instead of its
        // samples, of which the music alone has about 1.7 million.
        EXPECT_TRUE(a[i]->samples() == b[i]->samples()) << a[i]->name();
    }
}

// Writes every clip as a WAV file, to $RAINWAND_SOUND_DIR when set (to listen to them
// or measure them), otherwise to a temporary folder that goes afterwards.
TEST_F(GameClipsFixture, WritesWavFilesThatReadBackExactly) {
    const char* keep = std::getenv("RAINWAND_SOUND_DIR");
    // The process id keeps test runs going on at the same time out of each other's folders.
    fs::path dir = keep ? fs::path(keep) : fs::temp_directory_path() / ("rw-sounds-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const ClipRef& c : clips().All()) {
        fs::path file = dir / (c->name() + ".wav");
        // WriteWav returns an empty string on success and otherwise the reason it failed.
        ASSERT_EQ(WriteWav(*c, file), "") << c->name();
        std::ifstream in(file, std::ios::binary);
        std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A 44-byte header followed by two bytes per sample and nothing else.
        ASSERT_EQ(b.size(), 44 + 2 * c->samples().size()) << c->name();
        // Puts the low byte first, as WAV stores numbers: bytes 0x44 0xAC read as 0xAC44 = 44100.
        // The shift binds tighter than the bitwise or, so only the second byte moves up.
        auto u16 = [&](std::size_t at) { return b[at] | b[at + 1] << 8; };
        auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(u16(20), 1);  // PCM
        EXPECT_EQ(u16(22), c->channels());
        EXPECT_EQ(u32(24), 44100u);
        EXPECT_EQ(u16(34), 16);
        EXPECT_EQ(u32(40), 2 * c->samples().size());
        // Samples the data to keep the number of checks low, about 1700 for the music. The odd
        // stride lands on left and right samples in turn in a stereo clip.
        for (std::size_t i = 0; i < c->samples().size(); i += 997)
            ASSERT_EQ(static_cast<std::int16_t>(u16(44 + 2 * i)), c->samples()[i]) << c->name() << " at " << i;
    }
    if (!keep) fs::remove_all(dir);
    std::string error = WriteWav(*clips().win, "/nonexistent-folder/win.wav");
    // Finding the text at position 0 means the message starts with it; the system's reason follows
    // and may differ between machines.
    EXPECT_EQ(error.rfind("cannot write \"/nonexistent-folder/win.wav\": ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// The game reads the clips the build wrote: the same names, lengths and samples as
// made here, the samples only when asked for; a bad file is one line and the clip is
// made instead.
TEST_F(GameClipsFixture, ReadFromTheirFilesOnFirstUseAndMadeWhenAFileIsBad) {
    const fs::path dir = fs::temp_directory_path() / ("rw-clips-" + std::to_string(::getpid()));
    ASSERT_EQ(WriteGameClips(clips(), dir), "");
    auto bytes = [&](const char* name) { return static_cast<std::size_t>(fs::file_size(dir / (std::string(name) + ".wav"))); };
    // Overwrites bytes of a clip's file from `at` on, then cuts the file to `keep` bytes. `with`
    // replaces as many bytes as it holds, so the contents do not shift, and an empty `with`
    // changes only the length.
    auto rewrite = [&](const char* name, std::size_t at, const std::string& with, std::size_t keep) {
        const fs::path f = dir / (std::string(name) + ".wav");
        std::ifstream in(f, std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The whole file is in memory by now and is closed before it is opened again for
        // truncation.
        in.close();
        b.replace(at, with.size(), with);
        b.resize(keep);
        // The temporary stream closes at the end of this statement, so the damaged file is fully
        // written when the next step reads it.
        std::ofstream(f, std::ios::binary | std::ios::trunc) << b;
    };
    // Five kinds of damage, each of which LoadGameClips should notice on its own: a missing file,
    // a wrong signature, lost data, a bad channel count and an incomplete header.
    fs::remove(dir / "toggleClick.wav");
    rewrite("win", 0, "RIFX", bytes("win"));               // not a WAV
    rewrite("lose", 0, "", bytes("lose") - 2);             // cut short
    // The length is given because the second byte is zero, at which a plain C string would end.
    // Offset 22 holds the channel count, low byte first.
    rewrite("hover", 22, std::string("\3\0", 2), bytes("hover"));  // three channels
    rewrite("blossom", 0, "", 20);                         // shorter than a header
    test::LogCapture log;
    GameClips read = LoadGameClips(dir);
    EXPECT_EQ(log.lines.size(), 5u);
    for (const char* bad : {"toggleClick", "win", "lose", "hover", "blossom"}) {
        EXPECT_TRUE(log.Has(std::string(bad) + ".wav")) << bad;
        // A clip whose file was refused is made during loading, so its samples are already there;
        // the music, with a good file, has had only its header read.
        EXPECT_TRUE(read.Find(bad)->loaded()) << bad;
    }
    for (const std::string& l : log.lines) EXPECT_EQ(l.find('\n'), std::string::npos) << l;
    EXPECT_FALSE(read.music->loaded());
    // A file that goes bad after its header was read: made when first played.
    rewrite("gatePass", 0, "", bytes("gatePass") / 2);
    std::vector<ClipRef> a = clips().All(), b = read.All();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->name(), b[i]->name());
        EXPECT_EQ(a[i]->channels(), b[i]->channels()) << a[i]->name();
        EXPECT_EQ(a[i]->frames(), b[i]->frames()) << a[i]->name();
        EXPECT_TRUE(a[i]->samples() == b[i]->samples()) << a[i]->name();
    }
    // The five lines from loading plus one for gatePass; the good files were read without adding
    // any.
    EXPECT_EQ(log.lines.size(), 6u);
    EXPECT_TRUE(log.Has("gatePass.wav"));
    // The folder can go now because the loop above has brought the samples of every clip into
    // memory.
    fs::remove_all(dir);
    LoadGameClips(dir);
    EXPECT_TRUE(log.Has("no folder"));
    const std::size_t lines = log.lines.size();
    EXPECT_TRUE(LoadGameClips("").music->loaded());  // a build without the files: made, quietly
    EXPECT_EQ(log.lines.size(), lines);
}

// A clip loaded on first use keeps the length it was given, whatever the loader gives.
TEST(AudioClip, OnFirstUseLoadsOnceAndKeepsItsLength) {
    int loads = 0;
    // Two channels and three frames promise six samples but the loader brings four, so the last
    // frame has to be filled with silence.
    ClipRef c = AudioClip::CreateOnFirstUse("c", 2, 3, [&] {
        ++loads;
        return std::vector<std::int16_t>{1, 2, 3, 4};
    });
    // The length is known from the arguments; asking for it must not run the loader.
    EXPECT_EQ(c->frames(), 3u);
    EXPECT_FALSE(c->loaded());
    EXPECT_EQ(loads, 0);
    test::LogCapture log;
    EXPECT_EQ(c->samples(), (std::vector<std::int16_t>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(c->samples().size(), 6u);
    // samples() was called twice above, yet the loader ran once.
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(c->loaded());
    EXPECT_TRUE(log.Has("4 samples loaded, 6 expected"));
    // A bad channel count is refused at creation, not put off until the loader runs.
    EXPECT_THROW(AudioClip::CreateOnFirstUse("c", 3, 1, [] { return std::vector<std::int16_t>{}; }), std::invalid_argument);
}

// ---- SDL2_mixer under the dummy driver ----

struct MixerFixture : ::testing::Test {
    std::string oldDriver;
    bool hadDriver = false;
    void SetUp() override {
        // Copies the value, since the pointer from getenv may not survive the setenv below. The
        // flag tells a variable that was not set from one set to nothing, so TearDown can restore
        // either.
        if (const char* d = std::getenv("SDL_AUDIODRIVER")) oldDriver = d, hadDriver = true;
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        if (hadDriver)
            ::setenv("SDL_AUDIODRIVER", oldDriver.c_str(), 1);
        else
            ::unsetenv("SDL_AUDIODRIVER");
    }
    // The channel playing at this volume (the test plays one voice at a time).
    static int OnlyPlayingChannel() {
        for (int ch = 0; ch < MixerAudioOutput::kChannels; ++ch)
            if (Mix_Playing(ch)) return ch;
        return -1;
    }
};

TEST_F(MixerFixture, OpensPlaysLoopsAndStopsWithoutARealDevice) {
    auto mixer = MixerAudioOutput::Open();
    ASSERT_TRUE(mixer) << mixer.error;
    EXPECT_EQ(mixer->deviceFrequency(), 44100);
    EXPECT_EQ(mixer->deviceChannels(), 2);
    // The device can be open only once in the process, so a second Open fails while the first
    // output is alive and says why.
    auto second = MixerAudioOutput::Open();
    EXPECT_FALSE(second);
    EXPECT_EQ(second.error, "the sound device is already open");

    ClipRef mono = Clip("mono", 5), stereo = Clip("stereo", 5, 2);
    VoiceId a = mixer->Play(mono, 0.5f, false);
    ASSERT_NE(a, 0u);
    EXPECT_TRUE(mixer->IsPlaying(a));
    // Passing -1 asks for the volume without changing it. SDL_mixer counts from 0 to 128, so 0.5
    // becomes 64 and 0.25 becomes 32.
    EXPECT_EQ(Mix_Volume(OnlyPlayingChannel(), -1), 64);
    mixer->SetVolume(a, 0.25f);
    EXPECT_EQ(Mix_Volume(OnlyPlayingChannel(), -1), 32);
    mixer->Stop(a);
    EXPECT_FALSE(mixer->IsPlaying(a));
    EXPECT_EQ(mixer->PlayingCount(), 0);

    // A loop takes a channel kept for loops and outlasts a flood of one-shots.
    VoiceId music = mixer->Play(stereo, 1, true);
    ASSERT_GE(OnlyPlayingChannel(), 0);
    EXPECT_LT(OnlyPlayingChannel(), MixerAudioOutput::kLoopChannels);
    std::vector<VoiceId> shots;
    // More shots than there are channels for them. Each still gets a voice, because the oldest
    // shot gives up its channel, while the loop's channel is left alone.
    for (int i = 0; i < 40; ++i) shots.push_back(mixer->Play(mono, 1, false));
    EXPECT_TRUE(std::all_of(shots.begin(), shots.end(), [](VoiceId v) { return v != 0; }));
    EXPECT_TRUE(mixer->IsPlaying(music));
    EXPECT_FALSE(mixer->IsPlaying(shots.front()));  // the oldest gave way
    EXPECT_TRUE(mixer->IsPlaying(shots.back()));
    // One loop plus a shot on every channel that is not kept for loops.
    EXPECT_EQ(mixer->PlayingCount(), 1 + MixerAudioOutput::kChannels - MixerAudioOutput::kLoopChannels);
    mixer->StopAll();
    EXPECT_EQ(mixer->PlayingCount(), 0);
    // One mono play, the loop and 40 shots. Neither losing a channel nor StopAll takes a name off
    // the list.
    EXPECT_EQ(mixer->played().size(), 42u);
}

TEST_F(MixerFixture, AShortClipEndsByItself) {
    auto mixer = MixerAudioOutput::Open();
    ASSERT_TRUE(mixer);
    VoiceId v = mixer->Play(Clip("tick", 0.05), 1, false);
    ASSERT_TRUE(mixer->IsPlaying(v));
    // The dummy device takes samples at the real rate; allow it plenty of time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mixer->IsPlaying(v) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(mixer->IsPlaying(v));
}

TEST_F(MixerFixture, SourcesPlayThroughTheMixer) {
    TestRuntime t([](Scene& s) { s.CreateObject("Character").AddComponent<AudioSource>(); });
    AudioOutput& out = InstallAudioOutput(t.runtime, OpenSoundDevice());
    // Makes sure the runtime really has the mixer, since the checks on channels below would mean
    // nothing with a silent output.
    ASSERT_NE(dynamic_cast<MixerAudioOutput*>(&out), nullptr);
    auto& hover = *t.scene().Find("Character")->GetComponent<AudioSource>();
    hover.clip = Clip("hover", 1);
    hover.loop = true;
    hover.Play();
    // Set after Play, so the new volume has to reach a voice that is already sounding: 0.5 x 128 =
    // 64.
    hover.SetVolume(0.5f);
    EXPECT_TRUE(hover.isPlaying());
    EXPECT_EQ(Mix_Volume(OnlyPlayingChannel(), -1), 64);
    hover.Stop();
    EXPECT_FALSE(hover.isPlaying());
    EXPECT_EQ(out.played(), std::vector<std::string>{"hover"});
}

// Until the device opens the voices are timed silently; at the opening every one still
// sounding goes over to it at its volume and loop, under the id it was given.
TEST_F(MixerFixture, VoicesStillSoundingGoOverToTheDeviceWhenItOpens) {
    double now = 0;
    DeferredAudioOutput out([&now] { return now; });
    const VoiceId music = out.Play(Clip("music", 2, 2), 0.5f, true);
    const VoiceId tick = out.Play(Clip("tick", 0.05), 1, false);
    // The tick lasts 0.05 s and so must not turn up on the device later, while the music loops and
    // the splash starts only now.
    now = 0.1;  // the tick is over, silently
    const VoiceId splash = out.Play(Clip("splash", 3), 0.25f, false);
    EXPECT_FALSE(out.IsPlaying(tick));
    EXPECT_EQ(out.PlayingCount(), 2);

    out.HandOver(nullptr);  // no device: still silent, nothing lost
    EXPECT_FALSE(out.handedOver());
    EXPECT_TRUE(out.IsPlaying(music));

    auto mixer = MixerAudioOutput::Open();
    ASSERT_TRUE(mixer) << mixer.error;
    // The deferred output takes over ownership and `mixer.object` is empty afterwards, so the
    // checks below ask SDL_mixer directly; Mix_Playing(-1) counts the channels in use.
    out.HandOver(std::move(mixer.object));
    ASSERT_TRUE(out.handedOver());
    EXPECT_EQ(Mix_Playing(-1), 2);
    EXPECT_EQ(out.PlayingCount(), 2);
    EXPECT_TRUE(out.IsPlaying(music));
    EXPECT_TRUE(out.IsPlaying(splash));
    EXPECT_FALSE(out.IsPlaying(tick));
    int loopChannel = -1, shotChannel = -1;
    // The conditional picks which of the two variables is assigned, so each ends up with its
    // channel or stays -1.
    for (int ch = 0; ch < MixerAudioOutput::kChannels; ++ch)
        if (Mix_Playing(ch)) (ch < MixerAudioOutput::kLoopChannels ? loopChannel : shotChannel) = ch;
    ASSERT_GE(loopChannel, 0) << "the music is on a channel kept for loops";
    ASSERT_GE(shotChannel, 0);
    // The volumes given before the device opened came along: 0.5 x 128 = 64 for the music and 0.25
    // x 128 = 32 for the splash.
    EXPECT_EQ(Mix_Volume(loopChannel, -1), 64);
    EXPECT_EQ(Mix_Volume(shotChannel, -1), 32);

    // The ids the sources hold still reach their voices.
    out.SetVolume(music, 1);
    EXPECT_EQ(Mix_Volume(loopChannel, -1), 128);
    EXPECT_EQ(Mix_Volume(shotChannel, -1), 32);
    out.Stop(splash);
    EXPECT_FALSE(out.IsPlaying(splash));
    EXPECT_EQ(Mix_Playing(-1), 1);
    const VoiceId win = out.Play(Clip("win", 1), 1, false);
    EXPECT_TRUE(out.IsPlaying(win));
    EXPECT_EQ(Mix_Playing(-1), 2);
    // Each start counted once, as it was asked for.
    EXPECT_EQ(out.played(), (std::vector<std::string>{"music", "tick", "splash", "win"}));
    out.StopAll();
    EXPECT_FALSE(out.IsPlaying(music));
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// A device is closed on a thread of its own after its output is gone; the next open
// waits for that close, so it opens afresh with the driver asked for then.
TEST_F(MixerFixture, ReopensAfterTheLastCloseHasFinished) {
    // The unknown driver comes right after a working one: if the earlier device were still open,
    // that Open could succeed. The last two rounds check that a failed open does not block the
    // next and that a device can be reopened at once.
    for (const char* driver : {"dummy", "no-such-driver", "dummy", "dummy"}) {
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        // Lives for one round only, so its device is given up, with the loop still playing, before
        // the next round sets the driver and opens again.
        auto mixer = MixerAudioOutput::Open();
        if (std::string(driver) != "dummy") {
            EXPECT_FALSE(mixer) << "a device of the driver before was still open";
            continue;
        }
        ASSERT_TRUE(mixer) << mixer.error;
        VoiceId v = mixer->Play(Clip("loop", 1), 1, true);
        EXPECT_TRUE(mixer->IsPlaying(v));
        EXPECT_EQ(mixer->PlayingCount(), 1);
    }
}

TEST_F(MixerFixture, NoDeviceFallsBackToSilenceWithOneLine) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    // Null means that there is no device, and the failure is told in a single line, not in the
    // library's own words as well.
    EXPECT_EQ(OpenSoundDevice(), nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{"no sound device: playing silently"});
}

TEST_F(MixerFixture, ASoundSystemWithoutACardAddsNoLinesOfItsOwn) {
    // Where ALSA is there but no card answers (as on a server, or a fresh container),
    // the library would write its own lines to stderr before the game's one.
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("ALSA_CARD", "no-such-card", 1);
    // Captures the process's stderr rather than using LogCapture, because a sound library writes
    // there directly. The game's own line lands there too, so the text can be compared as a whole.
    testing::internal::CaptureStderr();
    std::shared_ptr<AudioOutput> out = OpenSoundDevice();
    const std::string err = testing::internal::GetCapturedStderr();
    ::unsetenv("ALSA_CARD");
    // On a machine where a card does answer there is no failure to observe, so the test is skipped
    // rather than passed.
    if (dynamic_cast<MixerAudioOutput*>(out.get())) GTEST_SKIP() << "a sound card answered";
    EXPECT_EQ(err, "no sound device: playing silently\n");
}

}  // namespace
}  // namespace rw
