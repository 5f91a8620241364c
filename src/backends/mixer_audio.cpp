#include "backends/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include "platform/log.h"

namespace rw {

namespace {
// The functions of SDL2_mixer the output uses. The desktop game loads the library as
// it opens the device, after the first frame is shown: it brings a dozen decoder
// libraries the game never uses, whose loading at exec held up the window. The
// browser's is linked in.
// One list serves the table, the linked functions and the look-ups by name.
#define RW_MIXER_FUNCTIONS(X) \
    X(OpenAudioDevice) X(QuerySpec) X(AllocateChannels) X(CloseAudio) X(QuickLoad_RAW) X(FreeChunk) \
    X(PlayChannel) X(HaltChannel) X(Playing) X(Volume)

struct MixerLibrary {
#define RW_MIXER_FIELD(name) decltype(&Mix_##name) name;
    RW_MIXER_FUNCTIONS(RW_MIXER_FIELD)
#undef RW_MIXER_FIELD
};

#ifdef __EMSCRIPTEN__
const MixerLibrary* LoadMixer(std::string&) {
#define RW_MIXER_LINKED(name) &Mix_##name,
    static const MixerLibrary mix{RW_MIXER_FUNCTIONS(RW_MIXER_LINKED)};
#undef RW_MIXER_LINKED
    return &mix;
}
#else
constexpr const char* kMixerSoname = "libSDL2_mixer-2.0.so.0";

// Loaded once and kept: a device closing on its thread still calls into it at exit.
const MixerLibrary* LoadMixer(std::string& why) {
    static MixerLibrary mix{};
    static std::string failed;
    static void* lib = nullptr;
    if (lib) return &mix;
    if (!failed.empty()) {
        why = failed;
        return nullptr;
    }
    // Lazily bound, as at exec: the decoders it brings are never called.
    void* handle = dlopen(kMixerSoname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        why = failed = std::string("cannot load ") + kMixerSoname + ": " + (e ? e : "unknown error");
        return nullptr;
    }
    bool ok = true;
    auto find = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
        if (!fn && ok) {
            ok = false;
            failed = std::string(kMixerSoname) + " has no " + name;
        }
    };
#define RW_MIXER_FIND(name) find(mix.name, "Mix_" #name);
    RW_MIXER_FUNCTIONS(RW_MIXER_FIND)
#undef RW_MIXER_FIND
    if (!ok) {
        dlclose(handle);
        why = failed;
        return nullptr;
    }
    lib = handle;
    return &mix;
}
#endif

const MixerLibrary* g_mix = nullptr;  // set by the first Open that loads it; an output exists only after one
bool g_open = false;                  // SDL_mixer has one device per process

// SDL closes a device only after two of its buffers have drained (46 ms) though every
// channel is halted by then: a thread closes it, so that a quit is not held up by
// silence. The next Open waits for that close and ends the audio subsystem's use on
// this thread (SDL counts those uses without a lock).
std::atomic<bool> g_closing{false};
bool g_subsystemToQuit = false;

void CloseDevice() {
#ifdef __EMSCRIPTEN__
    g_mix->CloseAudio();  // the browser's device has no thread to drain
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
#else
    g_closing = true;
    g_subsystemToQuit = true;
    std::thread([] {
        g_mix->CloseAudio();
        g_closing = false;
    }).detach();
#endif
}

void FinishClosing() {
    while (g_closing) SDL_Delay(1);
    if (g_subsystemToQuit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_subsystemToQuit = false;
}

int ToMixVolume(float v) { return static_cast<int>(std::lround(v * MIX_MAX_VOLUME)); }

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

Made<MixerAudioOutput> MixerAudioOutput::Open() {
    auto fail = [](std::string why) { return Made<MixerAudioOutput>::Failed(std::move(why)); };
    if (g_open) return fail("the sound device is already open");
    std::string why;
    if (!(g_mix = LoadMixer(why))) return fail("no sound library: " + why);
    FinishClosing();
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no sound: ") + SDL_GetError());
    // No format changes allowed: SDL converts for the device, and our chunks stay
    // 44.1 kHz 16-bit stereo.
    if (g_mix->OpenAudioDevice(kAudioSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        std::string why = std::string("no sound device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    g_mix->QuerySpec(&frequency, &format, &channels);
    g_mix->AllocateChannels(kChannels);
    g_open = true;
    return {std::unique_ptr<MixerAudioOutput>(new MixerAudioOutput(frequency, channels, format)), {}};
}

MixerAudioOutput::~MixerAudioOutput() {
    g_mix->HaltChannel(-1);
    for (auto& [key, c] : chunks_) g_mix->FreeChunk(c.chunk);
    chunks_.clear();
    CloseDevice();
    g_open = false;
}

Mix_Chunk* MixerAudioOutput::ChunkFor(const ClipRef& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
        if (it->second.clip.lock() == clip) return it->second.chunk;
        // A clip gone and another made at its address: convert afresh.
        g_mix->FreeChunk(it->second.chunk);
        chunks_.erase(it);
    }
    // Forget chunks of clips that are gone; a channel holds its clip while it may
    // still play, so none of these is sounding.
    for (auto i = chunks_.begin(); i != chunks_.end();) {
        if (i->second.clip.expired()) {
            g_mix->FreeChunk(i->second.chunk);
            i = chunks_.erase(i);
        } else {
            ++i;
        }
    }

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
    const Uint8* pcm = reinterpret_cast<const Uint8*>(s.data());
    Uint32 bytes = static_cast<Uint32>(srcBytes);
    if (built) {
        c.pcm.resize(static_cast<std::size_t>(srcBytes) * static_cast<std::size_t>(cvt.len_mult));
        std::memcpy(c.pcm.data(), s.data(), static_cast<std::size_t>(srcBytes));
        cvt.buf = c.pcm.data();
        cvt.len = srcBytes;
        if (SDL_ConvertAudio(&cvt) != 0) {
            log::Error(std::string("audio: cannot convert \"") + clip->name() + "\": " + SDL_GetError());
            return nullptr;
        }
        c.pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
        pcm = c.pcm.data();
        bytes = static_cast<Uint32>(c.pcm.size());
    }
    // Already in the device's format (the music, megabytes), the chunk plays the clip's
    // own samples: a channel holds the clip while it may play.
    c.chunk = g_mix->QuickLoad_RAW(const_cast<Uint8*>(pcm), bytes);
    if (!c.chunk) {
        log::Error(std::string("audio: cannot load \"") + clip->name() + "\": " + Mix_GetError());
        return nullptr;
    }
    // The vector's buffer does not move when the entry is moved into the map.
    Mix_Chunk* chunk = c.chunk;
    chunks_.emplace(clip.get(), std::move(c));
    return chunk;
}

int MixerAudioOutput::FreeChannel(bool loop) {
    if (loop)
        for (int ch = 0; ch < kLoopChannels; ++ch)
            if (!g_mix->Playing(ch)) return ch;
    for (int ch = kLoopChannels; ch < kChannels; ++ch)
        if (!g_mix->Playing(ch)) return ch;
    // Every effect channel is busy: the oldest one-shot gives way (a loop only if
    // there is no one-shot to take).
    int oldest = -1;
    for (int pass = 0; pass < 2 && oldest < 0; ++pass)
        for (int ch = kLoopChannels; ch < kChannels; ++ch)
            if ((pass == 1 || !slots_[ch].loop) && (oldest < 0 || slots_[ch].started < slots_[oldest].started))
                oldest = ch;
    g_mix->HaltChannel(oldest);
    return oldest;
}

VoiceId MixerAudioOutput::Start(const ClipRef& clip, float volume, bool loop) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return 0;
    const int ch = FreeChannel(loop);
    g_mix->Volume(ch, ToMixVolume(volume));
    if (g_mix->PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        log::Error(std::string("audio: cannot play \"") + clip->name() + "\": " + Mix_GetError());
        return 0;
    }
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
    if (ch >= 0 && g_mix->Playing(ch)) g_mix->Volume(ch, ToMixVolume(ClampVolume(volume)));
}

void MixerAudioOutput::Stop(VoiceId voice) {
    const int ch = ChannelOf(voice);
    if (ch < 0) return;
    g_mix->HaltChannel(ch);
    slots_[ch] = Channel{};
}

bool MixerAudioOutput::IsPlaying(VoiceId voice) const {
    const int ch = ChannelOf(voice);
    return ch >= 0 && g_mix->Playing(ch);
}

void MixerAudioOutput::StopAll() {
    g_mix->HaltChannel(-1);
    slots_.fill(Channel{});
}

int MixerAudioOutput::PlayingCount() const { return g_mix->Playing(-1); }

std::shared_ptr<AudioOutput> OpenSoundDevice() {
    // What the player needs to know, and no more: why the device failed is the sound
    // system's business; a missing library is the installation's.
    std::string why;
    if (!LoadMixer(why)) {
        log::Info("no sound (" + why + "): playing silently");
        return nullptr;
    }
    if (Made<MixerAudioOutput> mixer = MixerAudioOutput::Open()) return std::move(mixer.object);
    log::Info("no sound device: playing silently");
    return nullptr;
}

}  // namespace rw
