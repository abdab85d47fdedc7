// The audio engine: sound effects with ids, one background tune, two volumes.
//
// AudioEngine holds the rules; an AudioBackend makes the sound. Files are asset names resolved
// through files().fullPathForFilename; the backend only ever sees its locations (full paths, or the
// names a host's asset source located: engine/asset_source.h).
//
// Effects: playEffect returns a fresh non-zero id (1, 2, 3, ... never reused, not even across a
// backend change), also when the file is missing: then nothing plays and the first miss of each
// file is logged with one line on stderr. Stopping id 0, an unknown id or an effect that has
// finished does nothing; a looping effect lasts until it is stopped. stopAllEffects leaves the
// music playing. Pitch must be positive and finite (else 1), pan is clamped to -1..1 (NaN gives
// 0) and gain to 0..1 (NaN gives 1).
//
// Volumes start at 1 and are clamped to 0..1; a NaN is ignored. The effects volume applies to the
// effects already playing and to later ones; the heard level of an effect is gain x volume.
//
// Music: one tune at a time; playing another replaces it (a missing file just stops the old one).
//
// Observer: told of every effect played (with found = false for a missing file), every effect
// actually stopped, every stop-all, music played or stopped, and of the volumes after each call that
// changed either of them.
//
// end() shuts the backend down; afterwards the engine stays silent (plays still return fresh ids,
// nothing reaches the backend or the observer) until setBackend installs a new backend.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace eng {

// What makes the sound. Ids are the engine's: a backend maps them to its own channels or voices.
// Volumes, gains and pans arrive already checked (0..1, -1..1) and pitch is positive.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts effect `id` at level gain x effectsVolume (effectsVolume is the volume in force now).
    virtual void playEffect(int id, const std::string& fullPath, bool loop, float pitch, float pan, float gain,
                            float effectsVolume) = 0;
    // Only called for an effect the backend reported playing.
    virtual void stopEffect(int id) = 0;
    virtual void stopAllEffects() = 0;
    // Applies at once to every playing effect (each at its own gain x volume) and to later ones.
    virtual void setEffectsVolume(float volume) = 0;
    // False once a non-looping effect has played to its end, or after it was stopped.
    virtual bool isEffectPlaying(int id) = 0;

    // Replaces any tune that is playing.
    virtual void playMusic(const std::string& fullPath, bool loop, float volume) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual bool isMusicPlaying() = 0;

    // Stops everything and frees the device; no other call follows.
    virtual void shutdown() = 0;
};

// ---- Observer events -----------------------------------------------------------------------------

struct EffectPlayed {
    std::string file;  // the asset name as asked for
    int id = 0;
    bool loop = false;
    bool found = true;
    bool operator==(const EffectPlayed&) const = default;
};
struct EffectStopped {
    int id = 0;
    bool operator==(const EffectStopped&) const = default;
};
struct AllEffectsStopped {
    bool operator==(const AllEffectsStopped&) const = default;
};
struct MusicPlayed {
    std::string file;
    bool loop = false;
    bool found = true;
    bool operator==(const MusicPlayed&) const = default;
};
struct MusicStopped {
    bool operator==(const MusicStopped&) const = default;
};
struct VolumeChanged {
    float music = 1.f;
    float effects = 1.f;
    bool operator==(const VolumeChanged&) const = default;
};
using AudioEvent = std::variant<EffectPlayed, EffectStopped, AllEffectsStopped, MusicPlayed, MusicStopped, VolumeChanged>;

// One line of text for traces and test messages, e.g. "EffectPlayed file=pop.mp3 id=3 loop=0".
std::string describeAudioEvent(const AudioEvent& event);

// ---- The engine ----------------------------------------------------------------------------------

class AudioEngine {
public:
    using Observer = std::function<void(const AudioEvent&)>;

    // Starts with a RecordingAudioBackend.
    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Shuts the current backend down (unless end() already did) and uses the new one; effects that
    // were playing are forgotten. A null backend is ignored.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }

    int playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f, float gain = 1.f);
    void stopEffect(int id);
    void stopAllEffects();
    void setEffectsVolume(float volume);
    float effectsVolume() const { return effectsVolume_; }

    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic();
    void setBackgroundMusicVolume(float volume);
    float backgroundMusicVolume() const { return musicVolume_; }
    bool isBackgroundMusicPlaying() const;

    void end();
    bool isEnded() const { return ended_; }

    void setObserver(Observer observer) { observer_ = std::move(observer); }

private:
    void notify(const AudioEvent& event);
    void forgetFinishedEffects();
    bool active() const { return backend_ && !ended_; }

    std::unique_ptr<AudioBackend> backend_;
    bool ended_ = false;
    int nextId_ = 1;
    std::set<int> liveEffects_;  // ids handed to the backend and not yet known to be over
    float effectsVolume_ = 1.f;
    float musicVolume_ = 1.f;
    std::set<std::string> missingLogged_;
    Observer observer_;
};

// The current engine's audio (engine.h).
AudioEngine& audio();

// ---- The default backend: records instead of playing ---------------------------------------------

// Keeps a log of the most recent calls (a bounded window: kDefaultRecordLimit unless set; the oldest
// records go first) with the time (from an injectable clock; default always 0) and the volumes in
// force after the call. A non-looping effect or tune counts as playing for its duration (per file,
// default 1 s) on that clock; a looping one until stopped.
class RecordingAudioBackend : public AudioBackend {
public:
    using Clock = std::function<double()>;

    enum class Call { PlayEffect, StopEffect, StopAllEffects, SetEffectsVolume, PlayMusic, StopMusic, SetMusicVolume, Shutdown };

    struct Record {
        double time = 0.0;
        Call kind = Call::PlayEffect;
        std::string file;  // full path (play calls)
        int id = 0;        // effect calls
        bool loop = false;
        float pitch = 1.f;
        float pan = 0.f;
        float gain = 1.f;
        float musicVolume = 1.f;
        float effectsVolume = 1.f;
    };

    struct PlayingEffect {
        int id = 0;
        std::string file;
        bool loop = false;
        float gain = 1.f;
        float level = 1.f;  // gain x effects volume: what is heard now
        double startTime = 0.0;
    };

    explicit RecordingAudioBackend(Clock clock = nullptr);

    void setClock(Clock clock) { clock_ = std::move(clock); }
    // Duration of a file, by full path or by a trailing part of it ("bubble pop.mp3",
    // "sfx/pop.mp3"); the longest match wins. Negative or NaN durations are ignored.
    void setEffectDuration(const std::string& pathOrName, double seconds);
    void setDefaultEffectDuration(double seconds);

    static constexpr size_t kDefaultRecordLimit = 1024;
    // Oldest first; at most recordLimit() of them.
    const std::deque<Record>& records() const { return records_; }
    void clearRecords() { records_.clear(); }
    // At least 1; a smaller window drops the oldest records at once.
    void setRecordLimit(size_t limit);
    size_t recordLimit() const { return recordLimit_; }
    // Records that left the window since the backend was made.
    size_t droppedRecords() const { return droppedRecords_; }

    // Effects playing now, by id.
    std::vector<PlayingEffect> playingEffects();
    // The tune playing now, or "".
    std::string musicFile() const { return musicOn_ && stillPlaying(music_) ? music_.file : std::string(); }
    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }
    bool isShutDown() const { return shutDown_; }

    void playEffect(int id, const std::string& fullPath, bool loop, float pitch, float pan, float gain,
                    float effectsVolume) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    bool isEffectPlaying(int id) override;
    void playMusic(const std::string& fullPath, bool loop, float volume) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() override;
    void shutdown() override;

private:
    struct Voice {
        std::string file;
        bool loop = false;
        float gain = 1.f;
        double start = 0.0;
        double duration = 1.0;
    };

    double now() const { return clock_ ? clock_() : 0.0; }
    double durationOf(const std::string& fullPath) const;
    bool stillPlaying(const Voice& v) const { return v.loop || now() - v.start < v.duration; }
    void record(Call kind, const std::string& file = {}, int id = 0, bool loop = false, float pitch = 1.f,
                float pan = 0.f, float gain = 1.f);

    Clock clock_;
    std::map<std::string, double> durations_;
    double defaultDuration_ = 1.0;
    std::map<int, Voice> effects_;
    bool musicOn_ = false;
    Voice music_;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    bool shutDown_ = false;
    std::deque<Record> records_;
    size_t recordLimit_ = kDefaultRecordLimit;
    size_t droppedRecords_ = 0;
};

}  // namespace eng
