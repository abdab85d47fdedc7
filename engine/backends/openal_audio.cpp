#include "engine/backends/openal_audio.h"
#include "engine/log.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/backends/sound_decoder.h"
#include "engine/files.h"

namespace eng::backends {

namespace {

// Sounds and tunes are short; a bigger file is not one of ours.
constexpr std::uint64_t kLargestSound = std::uint64_t{64} << 20;
// An effect decodes to at most ten minutes at 48 kHz.
constexpr size_t kLongestEffectFrames = size_t{48000} * 600;
// The music queue: this many buffers of this many frames each (about 0.56 s at 44.1 kHz ahead).
constexpr size_t kMusicBuffers = 6;
constexpr size_t kMusicBufferFrames = 4096;
// How often the device's streaming thread looks at the queue while a tune plays.
constexpr auto kStreamPeriod = std::chrono::milliseconds(25);
// render() mixes in slices of this many frames, refilling the music between them.
constexpr size_t kRenderSlice = 1024;
constexpr float kPi = 3.14159265358979f;

bool readSound(const std::string& path, std::string& bytes, std::string* why) {
    if (!path.empty() && path.front() != '/') {
        // Not a file of the disk: an asset the host's reader located.
        std::vector<std::uint8_t> got;
        if (!files().assetSource()->read(path, got, *why)) {
            if (why->empty()) *why = "the host gives nothing";
            return false;
        }
        if (got.empty()) {
            *why = "the file is empty";
            return false;
        }
        bytes.assign(got.begin(), got.end());
        return true;
    }
    const FileRead r = readRegularFile(path, kLargestSound, bytes);
    if (r.result == ReadResult::Ok && bytes.empty()) {
        *why = "the file is empty";
        return false;
    }
    if (r.result == ReadResult::Ok) return true;
    *why = r.why;
    return false;
}

ALenum formatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// Makes a context current on this thread for a scope, and puts back the one that was.
class ContextScope {
public:
    explicit ContextScope(ALCcontext* c) : previous_(alcGetThreadContext()) { alcSetThreadContext(c); }
    ~ContextScope() { alcSetThreadContext(previous_); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ALCcontext* previous_;
};

struct Registry {
    std::mutex mutex;
    std::set<OpenAlAudioBackend::Impl*> live;
    bool muted = false;
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: backends may end after static destruction began
    return *r;
}

}  // namespace

struct OpenAlAudioBackend::Impl {
    std::mutex mutex;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool closed = false;
    bool muted = false;

    float effectsVolume = 1.f;
    struct Sound {
        ALuint buffer = 0;  // 0: the file could not be played (said once)
        int channels = 1;
    };
    std::map<std::string, Sound> sounds;
    std::set<std::string> badTunes;  // said once each, however often they are asked for
    struct Voice {
        ALuint source = 0;
        float gain = 1.f;
    };
    std::map<int, Voice> voices;
    std::vector<ALuint> idleSources;

    ALuint musicSource = 0;
    std::array<ALuint, kMusicBuffers> musicBuffers{};
    std::vector<ALuint> freeMusicBuffers;
    std::string musicBytes;
    SoundStream musicStream;
    bool musicOn = false;    // a tune was started and has not ended or been stopped
    bool musicLoop = false;
    bool musicDrained = false;  // a tune that does not loop has no more samples to queue
    std::vector<int16_t> scratch;

    std::thread streamer;
    std::condition_variable wake;
    bool stopStreamer = false;

    ~Impl() { close(); }

    bool start() {
        ContextScope scope(context);
        alGetError();
        alGenSources(1, &musicSource);
        alGenBuffers(static_cast<ALsizei>(musicBuffers.size()), musicBuffers.data());
        if (alGetError() != AL_NO_ERROR) return false;
        freeMusicBuffers.assign(musicBuffers.begin(), musicBuffers.end());
        alSourcei(musicSource, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(musicSource, AL_ROLLOFF_FACTOR, 0.f);
        alSource3f(musicSource, AL_POSITION, 0.f, 0.f, -1.f);
        alSourcei(musicSource, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);  // a stereo tune plays as it is
        if (!loopback) streamer = std::thread([this] { streamLoop(); });
        return true;
    }

    void applyMute(bool on) {
        if (closed || on == muted) return;
        muted = on;
        {
            ContextScope scope(context);
            alListenerf(AL_GAIN, on ? 0.f : 1.f);
        }
        // On a sound device the mixing stops too, so nothing already mixed plays on.
        if (!loopback) {
            if (on) alcDevicePauseSOFT(device);
            else alcDeviceResumeSOFT(device);
        }
    }

    void close() {
        if (closed) return;
        {
            Registry& r = registry();
            std::lock_guard<std::mutex> lock(r.mutex);
            r.live.erase(this);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopStreamer = true;
        }
        wake.notify_all();
        if (streamer.joinable()) streamer.join();
        std::lock_guard<std::mutex> lock(mutex);
        if (context) {
            ContextScope scope(context);
            for (auto& [id, v] : voices) idleSources.push_back(v.source);
            voices.clear();
            for (ALuint s : idleSources) {
                alSourceStop(s);
                alSourcei(s, AL_BUFFER, 0);
                alDeleteSources(1, &s);
            }
            idleSources.clear();
            if (musicSource) {
                alSourceStop(musicSource);
                alSourcei(musicSource, AL_BUFFER, 0);
                alDeleteSources(1, &musicSource);
                alDeleteBuffers(static_cast<ALsizei>(musicBuffers.size()), musicBuffers.data());
            }
            for (auto& [path, s] : sounds)
                if (s.buffer) alDeleteBuffers(1, &s.buffer);
            sounds.clear();
        }
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        musicOn = false;
        closed = true;
    }

    // ---- effects ----

    const Sound& soundFor(const std::string& path) {
        auto it = sounds.find(path);
        if (it != sounds.end()) return it->second;
        Sound s;
        std::string bytes;
        std::string why;
        DecodedSound pcm;
        if (!readSound(path, bytes, &why) || !decodeSound(bytes, &pcm, &why, kLongestEffectFrames)) {
            logFormat(LogLevel::Warn, "engine: cannot load sound \"%s\": %s", path.c_str(), why.c_str());
        } else {
            alGetError();  // only this buffer's errors count below
            alGenBuffers(1, &s.buffer);
            alBufferData(s.buffer, formatOf(pcm.channels), pcm.samples.data(),
                         static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)), pcm.rate);
            if (alGetError() != AL_NO_ERROR) {
                logFormat(LogLevel::Warn, "engine: cannot load sound \"%s\": OpenAL refused its samples", path.c_str());
                if (s.buffer) alDeleteBuffers(1, &s.buffer);
                s.buffer = 0;
            }
            s.channels = pcm.channels;
        }
        return sounds.emplace(path, s).first->second;
    }

    static bool sourcePlaying(ALuint source) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
    }

    void release(std::map<int, Voice>::iterator it) {
        alSourceStop(it->second.source);
        alSourcei(it->second.source, AL_BUFFER, 0);
        idleSources.push_back(it->second.source);
        voices.erase(it);
    }

    // A source for a new effect: an idle one, one whose effect has ended, or a new one.
    ALuint takeSource() {
        if (idleSources.empty())
            for (auto it = voices.begin(); it != voices.end();) {
                auto next = std::next(it);
                if (!sourcePlaying(it->second.source)) release(it);
                it = next;
            }
        if (!idleSources.empty()) {
            const ALuint s = idleSources.back();
            idleSources.pop_back();
            return s;
        }
        ALuint s = 0;
        alGetError();
        alGenSources(1, &s);
        return alGetError() == AL_NO_ERROR ? s : 0;
    }

    void playEffect(int id, const std::string& path, bool loop, float pitch, float pan, float gain) {
        ContextScope scope(context);
        const Sound& sound = soundFor(path);
        if (!sound.buffer) return;
        if (auto old = voices.find(id); old != voices.end()) release(old);
        const ALuint source = takeSource();
        if (!source) return;  // every source OpenAL has is busy: this effect is not heard
        pan = std::clamp(pan, -1.f, 1.f);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(sound.buffer));
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(source, AL_PITCH, pitch);
        alSourcef(source, AL_GAIN, gain * effectsVolume);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.f);
        alSource3f(source, AL_POSITION, pan, 0.f, -std::sqrt(std::max(0.f, 1.f - pan * pan)));
        if (sound.channels == 2) {
            // The left channel on the left speaker and the right on the right; a pan swings the far
            // one across to the near side, where both meet at -1 or 1.
            ALfloat angles[2] = {kPi / 2.f, -kPi / 2.f};
            if (pan < 0.f) angles[1] = -kPi / 2.f - pan * kPi;
            if (pan > 0.f) angles[0] = kPi / 2.f - pan * kPi;
            alSourcefv(source, AL_STEREO_ANGLES, angles);
        }
        alSourcePlay(source);
        voices[id] = Voice{source, gain};
    }

    // ---- music ----

    void stopMusicLocked() {
        ContextScope scope(context);
        alSourceStop(musicSource);
        alSourcei(musicSource, AL_BUFFER, 0);  // unqueues every buffer
        freeMusicBuffers.assign(musicBuffers.begin(), musicBuffers.end());
        musicOn = false;
        musicDrained = false;
        musicStream.close();
        musicBytes.clear();
    }

    // Fills one buffer from the tune (from its start again where it loops); false when there is
    // nothing more to queue.
    bool fillMusicBuffer(ALuint buffer) {
        const size_t ch = static_cast<size_t>(musicStream.channels());
        scratch.resize(kMusicBufferFrames * ch);
        size_t got = 0;
        for (int rewinds = 0; got < kMusicBufferFrames;) {
            const size_t n = musicStream.read(scratch.data() + got * ch, kMusicBufferFrames - got);
            got += n;
            if (got == kMusicBufferFrames) break;
            // The end of the tune: a looping one goes on from its first sample in the same buffer.
            if (!musicLoop || (n == 0 && ++rewinds > 1) || !musicStream.rewind()) {
                musicDrained = true;
                break;
            }
            if (n) rewinds = 0;
        }
        if (!got) return false;
        alBufferData(buffer, formatOf(musicStream.channels()), scratch.data(),
                     static_cast<ALsizei>(got * ch * sizeof(int16_t)), musicStream.rate());
        alSourceQueueBuffers(musicSource, 1, &buffer);
        return true;
    }

    // Takes back the buffers that have played, queues fresh samples in them, and restarts the
    // source if it ran dry; notes the end of a tune that does not loop.
    void feedMusic() {
        if (closed || !musicOn) return;
        ContextScope scope(context);
        ALint processed = 0;
        alGetSourcei(musicSource, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint b = 0;
            alSourceUnqueueBuffers(musicSource, 1, &b);
            freeMusicBuffers.push_back(b);
        }
        while (!musicDrained && !freeMusicBuffers.empty()) {
            if (!fillMusicBuffer(freeMusicBuffers.back())) break;
            freeMusicBuffers.pop_back();
        }
        ALint queued = 0;
        alGetSourcei(musicSource, AL_BUFFERS_QUEUED, &queued);
        ALint state = AL_STOPPED;
        alGetSourcei(musicSource, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && queued > 0) alSourcePlay(musicSource);
        else if (state != AL_PLAYING) musicOn = false;  // played to its end
    }

    void playMusic(const std::string& path, bool loop, float volume) {
        stopMusicLocked();
        std::string why;
        if (!readSound(path, musicBytes, &why) || !musicStream.open(musicBytes, &why)) {
            if (badTunes.insert(path).second)
                logFormat(LogLevel::Warn, "engine: cannot load tune \"%s\": %s", path.c_str(), why.c_str());
            stopMusicLocked();
            return;
        }
        ContextScope scope(context);
        musicLoop = loop;
        alSourcef(musicSource, AL_GAIN, volume);
        while (!musicDrained && !freeMusicBuffers.empty() && fillMusicBuffer(freeMusicBuffers.back()))
            freeMusicBuffers.pop_back();
        if (freeMusicBuffers.size() == musicBuffers.size()) {
            if (badTunes.insert(path).second)
                logFormat(LogLevel::Warn, "engine: cannot load tune \"%s\": the file holds no sound", path.c_str());
            stopMusicLocked();
            return;
        }
        alSourcePlay(musicSource);
        musicOn = true;
        wake.notify_all();
    }

    void streamLoop() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopStreamer) {
            if (musicOn) wake.wait_for(lock, kStreamPeriod);
            else wake.wait(lock, [this] { return stopStreamer || musicOn; });
            if (!stopStreamer) feedMusic();
        }
    }
};

OpenAlAudioBackend::OpenAlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenAlAudioBackend::~OpenAlAudioBackend() { impl_->close(); }

namespace {

std::unique_ptr<OpenAlAudioBackend::Impl> startOn(ALCdevice* device, const ALCint* attributes, bool loopback) {
    auto impl = std::make_unique<OpenAlAudioBackend::Impl>();
    impl->device = device;
    impl->loopback = loopback;
    impl->context = alcCreateContext(device, attributes);
    if (!impl->context || !impl->start()) {
        if (!impl->context) {
            alcCloseDevice(device);
            impl->device = nullptr;
        }
        impl->close();
        return nullptr;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    {
        std::lock_guard<std::mutex> own(impl->mutex);
        impl->applyMute(r.muted);
    }
    r.live.insert(impl.get());
    return impl;
}

}  // namespace

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::openDevice() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        logFormat(LogLevel::Warn, "engine: no sound device; the game plays silently");
        return nullptr;
    }
    // Plain stereo panning, never a headphone filter: pan -1 is the left speaker only.
    const ALCint attributes[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
    auto impl = startOn(device, attributes, false);
    if (!impl) {
        logFormat(LogLevel::Warn, "engine: the sound device cannot play; the game plays silently");
        return nullptr;
    }
    return std::unique_ptr<OpenAlAudioBackend>(new OpenAlAudioBackend(std::move(impl)));
}

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::openLoopback(int sampleRate) {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) return nullptr;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    auto impl = startOn(device, attributes, true);
    if (!impl) return nullptr;
    return std::unique_ptr<OpenAlAudioBackend>(new OpenAlAudioBackend(std::move(impl)));
}

void OpenAlAudioBackend::render(float* out, size_t frames) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->closed || !impl_->loopback) return;
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(kRenderSlice, frames - done);
        impl_->feedMusic();
        alcRenderSamplesSOFT(impl_->device, out + done * 2, static_cast<ALCsizei>(n));
        done += n;
    }
    impl_->feedMusic();
}

void OpenAlAudioBackend::playEffect(int id, const std::string& fullPath, bool loop, float pitch, float pan, float gain,
                                    float effectsVolume) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->closed) return;
    impl_->effectsVolume = effectsVolume;
    impl_->playEffect(id, fullPath, loop, pitch, pan, gain);
}

void OpenAlAudioBackend::stopEffect(int id) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->closed) return;
    auto it = impl_->voices.find(id);
    if (it == impl_->voices.end()) return;
    ContextScope scope(impl_->context);
    impl_->release(it);
}

void OpenAlAudioBackend::stopAllEffects() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->closed) return;
    ContextScope scope(impl_->context);
    while (!impl_->voices.empty()) impl_->release(impl_->voices.begin());
}

void OpenAlAudioBackend::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->effectsVolume = volume;
    if (impl_->closed) return;
    ContextScope scope(impl_->context);
    for (auto& [id, v] : impl_->voices) alSourcef(v.source, AL_GAIN, v.gain * volume);
}

bool OpenAlAudioBackend::isEffectPlaying(int id) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->closed) return false;
    auto it = impl_->voices.find(id);
    if (it == impl_->voices.end()) return false;
    ContextScope scope(impl_->context);
    if (Impl::sourcePlaying(it->second.source)) return true;
    impl_->release(it);
    return false;
}

void OpenAlAudioBackend::playMusic(const std::string& fullPath, bool loop, float volume) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->closed) impl_->playMusic(fullPath, loop, volume);
}

void OpenAlAudioBackend::stopMusic() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->closed) impl_->stopMusicLocked();
}

void OpenAlAudioBackend::setMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->closed) return;
    ContextScope scope(impl_->context);
    alSourcef(impl_->musicSource, AL_GAIN, volume);
}

bool OpenAlAudioBackend::isMusicPlaying() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->closed) return false;
    impl_->feedMusic();
    return impl_->musicOn;
}

void OpenAlAudioBackend::shutdown() { impl_->close(); }

std::unique_ptr<AudioBackend> makeOpenAlAudioBackend() { return OpenAlAudioBackend::openDevice(); }

void setSoundMuted(bool muted) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.muted = muted;
    for (OpenAlAudioBackend::Impl* impl : r.live) {
        std::lock_guard<std::mutex> own(impl->mutex);
        impl->applyMute(muted);
    }
}

bool soundMuted() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.muted;
}

}  // namespace eng::backends
