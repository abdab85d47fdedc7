// The SDL2_mixer audio backend: each effect id owns a mixer channel while it plays.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/backends/sdl_window.h"
#include "engine/files.h"

namespace eng::backends {

namespace {

// Sounds and tunes are short; a bigger file is not one of ours.
constexpr std::uint64_t kLargestSound = std::uint64_t{64} << 20;

// An empty file counts as a failure even though the read succeeded, because SDL_RWFromConstMem
// refuses a size of zero. The limit of 64 MiB (67108864 bytes) also keeps the callers' casts of
// the size to int in range.
bool readSound(const std::string& path, std::string& bytes, std::string* why) {
    const FileRead r = readRegularFile(path, kLargestSound, bytes);
    if (r.result == ReadResult::Ok && bytes.empty()) {
        *why = "the file is empty";
        return false;
    }
    if (r.result == ReadResult::Ok) return true;
    *why = r.why;
    return false;
}

// MIX_MAX_VOLUME is 128, so 0.5 gives 64 and 1.5 gives 192, cut to 128. The lower bound matters
// too: Mix_Volume takes a negative level as a query and would leave the old one in place.
int mixLevel(float v) { return std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME); }

class SdlAudioBackend final : public AudioBackend {
public:
    // Asking for -1 channels changes nothing and returns the present count, so the mixer must be
    // open and its channels allocated before construction.
    SdlAudioBackend() { owner_.assign(static_cast<size_t>(Mix_AllocateChannels(-1)), 0); }
    ~SdlAudioBackend() override { shutdown(); }

    void playEffect(int id, const std::string& fullPath, bool loop, float /*pitch: the mixer plays at the
                    file's own rate*/, float pan, float gain, float effectsVolume) override {
        if (closed_) return;
        Mix_Chunk* chunk = chunkFor(fullPath);
        if (!chunk) return;
        effectsVolume_ = effectsVolume;
        const int ch = freeChannel();
        if (ch < 0) return;
        // Level and pan are in place before the first sample is mixed.
        Mix_Volume(ch, mixLevel(gain * effectsVolume_));
        const float p = std::clamp(pan, -1.f, 1.f);
        // Panning only lowers the far side: p = 0.5 gives left 128 and right 255, while p = 0
        // leaves both at 255.
        Mix_SetPanning(ch, static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f - p))),
                       static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f + p))));
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
            std::fprintf(stderr, "engine: cannot play \"%s\": %s\n", fullPath.c_str(), Mix_GetError());
            return;
        }
        // Recorded only once the channel plays; after a failure it stays unowned, as freeChannel()
        // left it.
        owner_[static_cast<size_t>(ch)] = id;
        effects_[id] = Voice{ch, gain};
    }

    void stopEffect(int id) override {
        if (closed_) return;
        auto it = effects_.find(id);
        if (it == effects_.end()) return;
        // The channel may have gone to another effect since this one ended, and halting it then
        // would cut off the wrong sound.
        if (owns(it->first, it->second.channel)) {
            Mix_HaltChannel(it->second.channel);
            owner_[static_cast<size_t>(it->second.channel)] = 0;
        }
        effects_.erase(it);
    }

    void stopAllEffects() override {
        if (closed_) return;
        Mix_HaltChannel(-1);
        std::fill(owner_.begin(), owner_.end(), 0);
        effects_.clear();
    }

    void setEffectsVolume(float volume) override {
        // Stored even after shutdown. Each voice is scaled from its own gain, so repeated changes
        // don't add up: gain 0.5 at volume 0.5 gives level 32, and back at volume 1 gives 64.
        effectsVolume_ = volume;
        if (closed_) return;
        for (auto& [id, v] : effects_)
            if (owns(id, v.channel)) Mix_Volume(v.channel, mixLevel(v.gain * effectsVolume_));
    }

    bool isEffectPlaying(int id) override {
        if (closed_) return false;
        auto it = effects_.find(id);
        if (it == effects_.end()) return false;
        if (owns(id, it->second.channel) && Mix_Playing(it->second.channel)) return true;
        // A finished effect is forgotten when someone asks about it, so this query also changes
        // effects_.
        effects_.erase(it);
        return false;
    }

    void playMusic(const std::string& fullPath, bool loop, float volume) override {
        if (closed_) return;
        stopMusic();
        std::string why;
        if (!readSound(fullPath, musicBytes_, &why)) {
            if (badTunes_.insert(fullPath).second)
                std::fprintf(stderr, "engine: cannot load tune \"%s\": %s\n", fullPath.c_str(), why.c_str());
            return;
        }
        // The mixer streams the tune from these bytes while it plays: they and the stream stay ours.
        musicStream_ = SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size()));
        music_ = musicStream_ ? Mix_LoadMUS_RW(musicStream_, 0) : nullptr;
        if (!music_) {
            if (badTunes_.insert(fullPath).second)
                std::fprintf(stderr, "engine: cannot load tune \"%s\": %s\n", fullPath.c_str(), Mix_GetError());
            stopMusic();
            return;
        }
        Mix_VolumeMusic(mixLevel(volume));
        if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0)
            std::fprintf(stderr, "engine: cannot play tune \"%s\": %s\n", fullPath.c_str(), Mix_GetError());
    }

    // Releases in order of dependence: the music reads from the stream and the stream reads from
    // musicBytes_, so the bytes go last.
    void stopMusic() override {
        if (closed_) return;
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        if (musicStream_) SDL_RWclose(musicStream_);
        musicStream_ = nullptr;
        musicBytes_.clear();
    }

    void setMusicVolume(float volume) override {
        if (!closed_) Mix_VolumeMusic(mixLevel(volume));
    }

    bool isMusicPlaying() override { return !closed_ && music_ && Mix_PlayingMusic(); }

    // Runs once, from the owner or the destructor. Channels halt before their chunks are freed,
    // and chunks and music go before the mixer closes. closed_ is set last because stopMusic()
    // does nothing once it is true.
    void shutdown() override {
        if (closed_) return;
        Mix_HaltChannel(-1);
        stopMusic();
        for (auto& [path, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        chunks_.clear();
        effects_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        closed_ = true;
    }

private:
    struct Voice {
        int channel = -1;
        // The effect's own gain, without the effects volume, so that setEffectsVolume() can work
        // out the level afresh.
        float gain = 1.f;
    };

    bool owns(int id, int ch) const {
        return ch >= 0 && static_cast<size_t>(ch) < owner_.size() && owner_[static_cast<size_t>(ch)] == id;
    }

    // Each path is read and decoded once, and its chunk stays until shutdown(), so a playing
    // channel keeps its samples.
    Mix_Chunk* chunkFor(const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        // Read here and handed over as bytes: the stream is always closed by us, so no error path of
        // the mixer's decoders (a file of a few bytes, say) can leave a file handle open.
        std::string bytes;
        std::string why;
        Mix_Chunk* c = nullptr;
        if (!readSound(path, bytes, &why)) {
            std::fprintf(stderr, "engine: cannot load sound \"%s\": %s\n", path.c_str(), why.c_str());
        } else {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
            c = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
            // The chunk holds decoded samples of its own, so the stream and the bytes can go now,
            // unlike those of a tune.
            if (rw) SDL_RWclose(rw);
            if (!c) std::fprintf(stderr, "engine: cannot load sound \"%s\": %s\n", path.c_str(), Mix_GetError());
        }
        // A failure is kept as null too: later plays of that path stay silent without another read
        // or message.
        chunks_[path] = c;
        return c;
    }

    // A channel that plays nothing; the mixer grows when all are busy.
    int freeChannel() {
        for (size_t i = 0; i < owner_.size(); ++i)
            if (!Mix_Playing(static_cast<int>(i))) {
                if (owner_[i]) effects_.erase(owner_[i]);
                // A sound that ran out by itself leaves its id here until the channel is reused.
                owner_[i] = 0;
                return static_cast<int>(i);
            }
        const size_t n = owner_.size();
        // Doubles the channels, with at least 8: from 16 it asks for 32 and returns 16, the first
        // new one. If the mixer didn't grow, the result is -1 and playEffect() drops the sound.
        const int got = Mix_AllocateChannels(static_cast<int>(std::max<size_t>(8, n * 2)));
        if (got <= static_cast<int>(n)) return -1;
        owner_.resize(static_cast<size_t>(got), 0);
        return static_cast<int>(n);
    }

    bool closed_ = false;
    float effectsVolume_ = 1.f;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> badTunes_;  // said once each, however often they are asked for
    std::map<int, Voice> effects_;
    std::vector<int> owner_;  // effect id per channel, 0 for none
    Mix_Music* music_ = nullptr;
    SDL_RWops* musicStream_ = nullptr;
    std::string musicBytes_;
};

}  // namespace

// Returns null when there is no audio device, after undoing the steps already taken.
std::unique_ptr<AudioBackend> makeSdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "engine: no sound: %s\n", SDL_GetError());
        return nullptr;
    }
    // The result isn't checked: a missing decoder shows up later, when a file of that kind fails
    // to load.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "engine: no sound: %s\n", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Must precede the constructor, which sizes owner_ from this count.
    Mix_AllocateChannels(16);
    return std::make_unique<SdlAudioBackend>();
}

}  // namespace eng::backends
