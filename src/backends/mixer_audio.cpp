#include "backends/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include "platform/log.h"

namespace rw {

namespace {
bool g_open = false;  // one device per process, as the channels' rules assume

// SDL closes a device only after two of its buffers have drained (46 ms) though every
// channel is halted by then: a thread closes it, so that a quit is not held up by
// silence. The next Open waits for that close and ends the audio subsystem's use on
// this thread (SDL counts those uses without a lock).
std::atomic<bool> g_closing{false};
bool g_subsystemToQuit = false;

void CloseDevice(SDL_AudioDeviceID device) {
#ifdef __EMSCRIPTEN__
    SDL_CloseAudioDevice(device);  // the browser's device has no thread to drain
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
#else
    g_closing = true;
    g_subsystemToQuit = true;
    std::thread([device] {
        SDL_CloseAudioDevice(device);
        g_closing = false;
    }).detach();
#endif
}

void FinishClosing() {
    while (g_closing) SDL_Delay(1);
    if (g_subsystemToQuit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_subsystemToQuit = false;
}

// Holds the device's lock for a scope: the device's thread reads the voices under it.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

int ToMixVolume(float v) { return static_cast<int>(std::lround(v * kMixMaxVolume)); }

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
void IgnoreAlsa(const char*, int, const char*, int, const char*, ...) {}

// With no card, ALSA writes a dozen lines of its own to stderr before SDL gives up on
// it; the game says in one line what that means. SDL loads the same library for its
// ALSA driver, so its quiet handler is set here first (when the library is there).
void QuietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // Left loaded: the handler must outlive every use of the library.
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsa);
}
#else
void QuietAlsa() {}
#endif
}  // namespace

void MixVoices(MixVoice* voices, int count, std::uint8_t* stream, int bytes, std::uint16_t format) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));  // signed 16-bit silence
    for (int ch = 0; ch < count; ++ch) {
        MixVoice& v = voices[ch];
        int done = 0;
        while (v.playing && done < bytes) {
            const std::size_t left = v.bytes - v.at;
            const int n = static_cast<int>(std::min<std::size_t>(left, static_cast<std::size_t>(bytes - done)));
            SDL_MixAudioFormat(stream + done, v.data + v.at, format, static_cast<Uint32>(n), v.volume);
            v.at += static_cast<std::size_t>(n);
            done += n;
            if (v.at == v.bytes) {
                v.at = 0;
                v.playing = v.loop;
            }
        }
    }
}

void MixerAudioOutput::Fill(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<MixerAudioOutput*>(self);
    MixVoices(out->voices_.data(), kChannels, stream, bytes, out->format_);
}

Made<MixerAudioOutput> MixerAudioOutput::Open() {
    auto fail = [](std::string why) { return Made<MixerAudioOutput>::Failed(std::move(why)); };
    if (g_open) return fail("the sound device is already open");
    FinishClosing();
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no sound: ") + SDL_GetError());
    // No format changes allowed: SDL converts for the device, and our clips stay
    // 44.1 kHz 16-bit stereo. The output is made before the device starts calling it.
    std::unique_ptr<MixerAudioOutput> out(new MixerAudioOutput(0, kAudioSampleRate, 2, AUDIO_S16SYS));
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &MixerAudioOutput::Fill;
    want.userdata = out.get();
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out->device_ == 0) {
        std::string why = std::string("no sound device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    out->frequency_ = have.freq;
    out->channels_ = have.channels;
    out->format_ = have.format;
    SDL_PauseAudioDevice(out->device_, 0);
    g_open = true;
    return {std::move(out), {}};
}

MixerAudioOutput::~MixerAudioOutput() {
    // Once paused the device's thread calls Fill no more, so nothing reads the voices
    // after this output is gone.
    SDL_PauseAudioDevice(device_, 1);
    CloseDevice(device_);
    g_open = false;
}

bool MixerAudioOutput::Playing(int channel) const { return voices_[channel].playing; }

void MixerAudioOutput::Halt(int channel) { voices_[channel] = MixVoice{}; }

int MixerAudioOutput::ChannelVolume(int channel) const {
    DeviceLock lock(device_);
    return Playing(channel) ? voices_[channel].volume : -1;
}

const MixerAudioOutput::Chunk* MixerAudioOutput::ChunkFor(const ClipRef& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
        if (it->second.clip.lock() == clip) return &it->second;
        chunks_.erase(it);  // a clip gone and another made at its address: convert afresh
    }
    // Forget chunks of clips that are gone; a channel holds its clip while it may
    // still play, so none of these is sounding.
    std::erase_if(chunks_, [](const auto& kv) { return kv.second.clip.expired(); });

    Chunk c;
    c.clip = clip;
    const auto& s = clip->samples();
    const int srcBytes = static_cast<int>(s.size() * sizeof(std::int16_t));
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels()), kAudioSampleRate,
                                  format_, static_cast<Uint8>(channels_), frequency_);
    if (built < 0) {
        log::Error(std::string("audio: cannot convert \"") + clip->name() + "\": " + SDL_GetError());
        return nullptr;
    }
    c.pcm.resize(static_cast<std::size_t>(srcBytes) * static_cast<std::size_t>(built ? cvt.len_mult : 1));
    std::memcpy(c.pcm.data(), s.data(), static_cast<std::size_t>(srcBytes));
    int bytes = srcBytes;
    if (built) {
        cvt.buf = c.pcm.data();
        cvt.len = srcBytes;
        if (SDL_ConvertAudio(&cvt) != 0) {
            log::Error(std::string("audio: cannot convert \"") + clip->name() + "\": " + SDL_GetError());
            return nullptr;
        }
        bytes = cvt.len_cvt;
    }
    c.pcm.resize(static_cast<std::size_t>(bytes));
    if (c.pcm.empty()) {
        log::Error(std::string("audio: cannot load \"") + clip->name() + "\": nothing is left after converting it");
        return nullptr;
    }
    // The vector's buffer does not move when the entry is moved into the map.
    return &chunks_.emplace(clip.get(), std::move(c)).first->second;
}

// With the device locked.
int MixerAudioOutput::FreeChannel(bool loop) {
    if (loop)
        for (int ch = 0; ch < kLoopChannels; ++ch)
            if (!Playing(ch)) return ch;
    for (int ch = kLoopChannels; ch < kChannels; ++ch)
        if (!Playing(ch)) return ch;
    // Every effect channel is busy: the oldest one-shot gives way (a loop only if
    // there is no one-shot to take).
    int oldest = -1;
    for (int pass = 0; pass < 2 && oldest < 0; ++pass)
        for (int ch = kLoopChannels; ch < kChannels; ++ch)
            if ((pass == 1 || !slots_[ch].loop) && (oldest < 0 || slots_[ch].started < slots_[oldest].started))
                oldest = ch;
    Halt(oldest);
    return oldest;
}

VoiceId MixerAudioOutput::Start(const ClipRef& clip, float volume, bool loop) {
    const Chunk* chunk = ChunkFor(clip);
    if (!chunk) return 0;
    DeviceLock lock(device_);
    const int ch = FreeChannel(loop);
    voices_[ch] = MixVoice{chunk->pcm.data(), chunk->pcm.size(), 0, ToMixVolume(volume), loop, true};
    Channel& slot = slots_[ch];
    slot.voice = NextVoiceId();
    slot.clip = clip;
    slot.loop = loop;
    slot.started = ++starts_;
    return slot.voice;
}

int MixerAudioOutput::ChannelOf(VoiceId voice) const {
    if (!voice) return -1;
    for (int ch = 0; ch < kChannels; ++ch)
        if (slots_[ch].voice == voice) return ch;
    return -1;
}

void MixerAudioOutput::SetVolume(VoiceId voice, float volume) {
    const int ch = ChannelOf(voice);
    if (ch < 0) return;
    DeviceLock lock(device_);
    if (Playing(ch)) voices_[ch].volume = ToMixVolume(ClampVolume(volume));
}

void MixerAudioOutput::Stop(VoiceId voice) {
    const int ch = ChannelOf(voice);
    if (ch < 0) return;
    DeviceLock lock(device_);
    Halt(ch);
    slots_[ch] = Channel{};
}

bool MixerAudioOutput::IsPlaying(VoiceId voice) const {
    const int ch = ChannelOf(voice);
    if (ch < 0) return false;
    DeviceLock lock(device_);
    return Playing(ch);
}

void MixerAudioOutput::StopAll() {
    DeviceLock lock(device_);
    voices_.fill(MixVoice{});
    slots_.fill(Channel{});
}

int MixerAudioOutput::PlayingCount() const {
    DeviceLock lock(device_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const MixVoice& v) { return v.playing; }));
}

std::shared_ptr<AudioOutput> OpenAudioOutput(NullAudioOutput::Clock clock) {
    // What the player needs to know, and no more: why the device failed is the sound
    // system's business.
    if (Made<MixerAudioOutput> mixer = MixerAudioOutput::Open()) return std::move(mixer.object);
    log::Info("no sound device: playing silently");
    return std::make_shared<NullAudioOutput>(std::move(clock));
}

}  // namespace rw
