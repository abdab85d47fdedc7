#include "engine/audio.h"
#include "engine/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/files.h"

namespace eng {

namespace {

// NaN has no order, so it must be replaced before std::clamp compares it. With limits -1 and 1 and
// a fallback of 0, a pan of 3 gives 1 and NaN gives 0.
float clampOr(float v, float lo, float hi, float ifNaN) {
    if (std::isnan(v)) return ifNaN;
    return std::clamp(v, lo, hi);
}

// Merges several lambdas into one callable, from which std::visit picks the overload for the type
// the event holds.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// std::visit needs an overload for each alternative, so a new event type without one here does not
// compile. Bools print as 0 or 1; a missing file gives "EffectPlayed file=a.mp3 id=3 loop=0
// missing".
std::string describeAudioEvent(const AudioEvent& event) {
    std::ostringstream out;
    std::visit(Overloaded{
                   [&](const EffectPlayed& e) {
                       out << "EffectPlayed file=" << e.file << " id=" << e.id << " loop=" << e.loop;
                       if (!e.found) out << " missing";
                   },
                   [&](const EffectStopped& e) { out << "EffectStopped id=" << e.id; },
                   [&](const AllEffectsStopped&) { out << "AllEffectsStopped"; },
                   [&](const MusicPlayed& e) {
                       out << "MusicPlayed file=" << e.file << " loop=" << e.loop;
                       if (!e.found) out << " missing";
                   },
                   [&](const MusicStopped&) { out << "MusicStopped"; },
                   [&](const VolumeChanged& e) { out << "VolumeChanged music=" << e.music << " effects=" << e.effects; },
               },
               event);
    return out.str();
}

// ---- AudioEngine ---------------------------------------------------------------------------------

AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingAudioBackend>()) {}

AudioEngine::~AudioEngine() {
    if (active()) backend_->shutdown();
}

// Ids and volumes carry over to the new backend; the live ids go, since their voices belonged to
// the old one. The volumes are not pushed here, as each play call hands over the one in force.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    if (active()) backend_->shutdown();
    backend_ = std::move(backend);
    ended_ = false;
    liveEffects_.clear();
}

void AudioEngine::notify(const AudioEvent& event) {
    if (!observer_) return;
    const Observer observer = observer_;  // a copy: the observer may replace itself
    observer(event);
}

// Keeps liveEffects_ from growing with effects that ended by themselves, which the backend does
// not report. It runs when a new effect is about to start.
void AudioEngine::forgetFinishedEffects() {
    for (auto it = liveEffects_.begin(); it != liveEffects_.end();) {
        if (backend_->isEffectPlaying(*it)) {
            ++it;
        } else {
            it = liveEffects_.erase(it);
        }
    }
}

int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const int id = nextId_++;
    if (!active()) return id;
    const std::string path = files().fullPathForFilename(file);
    if (path.empty()) {
        if (missingLogged_.insert(file).second)
            logFormat(LogLevel::Warn, "audio: cannot find the effect file \"%s\"", file.c_str());
        notify(EffectPlayed{file, id, loop, false});
        return id;
    }
    if (!(pitch > 0.f) || !std::isfinite(pitch)) pitch = 1.f;
    pan = clampOr(pan, -1.f, 1.f, 0.f);
    gain = clampOr(gain, 0.f, 1.f, 1.f);
    forgetFinishedEffects();
    backend_->playEffect(id, path, loop, pitch, pan, gain, effectsVolume_);
    liveEffects_.insert(id);
    notify(EffectPlayed{file, id, loop, true});
    return id;
}

void AudioEngine::stopEffect(int id) {
    if (!active()) return;
    const auto it = liveEffects_.find(id);
    if (it == liveEffects_.end()) return;
    // The id is forgotten even if the effect has run out meanwhile, but the backend and the
    // observer hear of a stop only if it was still playing.
    liveEffects_.erase(it);
    if (!backend_->isEffectPlaying(id)) return;
    backend_->stopEffect(id);
    notify(EffectStopped{id});
}

// Unlike stopEffect, this reaches the backend and the observer even when no effect is live.
void AudioEngine::stopAllEffects() {
    if (!active()) return;
    backend_->stopAllEffects();
    liveEffects_.clear();
    notify(AllEffectsStopped{});
}

void AudioEngine::setEffectsVolume(float volume) {
    if (std::isnan(volume)) return;
    volume = std::clamp(volume, 0.f, 1.f);
    if (volume == effectsVolume_) return;
    // Stored before the active() test, so a volume set after end() still applies to the plays of a
    // backend installed later.
    effectsVolume_ = volume;
    if (!active()) return;
    backend_->setEffectsVolume(volume);
    notify(VolumeChanged{musicVolume_, effectsVolume_});
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!active()) return;
    const std::string path = files().fullPathForFilename(file);
    if (path.empty()) {
        if (missingLogged_.insert(file).second)
            logFormat(LogLevel::Warn, "audio: cannot find the music file \"%s\"", file.c_str());
        backend_->stopMusic();
        notify(MusicPlayed{file, loop, false});
        return;
    }
    backend_->playMusic(path, loop, musicVolume_);
    notify(MusicPlayed{file, loop, true});
}

void AudioEngine::stopBackgroundMusic() {
    if (!active()) return;
    backend_->stopMusic();
    notify(MusicStopped{});
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    if (std::isnan(volume)) return;
    volume = std::clamp(volume, 0.f, 1.f);
    // Compared after clamping, so a call with 2 followed by one with 3 changes the volume once at
    // most: both mean 1.
    if (volume == musicVolume_) return;
    musicVolume_ = volume;
    if (!active()) return;
    backend_->setMusicVolume(volume);
    notify(VolumeChanged{musicVolume_, effectsVolume_});
}

bool AudioEngine::isBackgroundMusicPlaying() const { return active() && backend_->isMusicPlaying(); }

void AudioEngine::end() {
    if (!active()) return;
    backend_->shutdown();
    // Makes active() false, which also turns a second end() into a no-op. The backend object
    // itself stays reachable through backend() until it is replaced.
    ended_ = true;
    liveEffects_.clear();
}

// ---- RecordingAudioBackend -----------------------------------------------------------------------

RecordingAudioBackend::RecordingAudioBackend(Clock clock) : clock_(std::move(clock)) {}

// Zero is accepted and means that a non-looping effect is over at once. A change affects later
// plays only, because each voice copies its duration when it starts.
void RecordingAudioBackend::setEffectDuration(const std::string& pathOrName, double seconds) {
    if (pathOrName.empty() || !(seconds >= 0.0)) return;
    durations_[pathOrName] = seconds;
}

void RecordingAudioBackend::setDefaultEffectDuration(double seconds) {
    if (seconds >= 0.0) defaultDuration_ = seconds;
}

// A name matches the whole path or a tail that follows a slash. For "/a/sfx/pop.mp3", both
// "pop.mp3" (7 characters) and "sfx/pop.mp3" (11) match and the longer one wins, while "op.mp3"
// fails because a "p" stands before it.
double RecordingAudioBackend::durationOf(const std::string& fullPath) const {
    double best = defaultDuration_;
    size_t bestLength = 0;
    for (const auto& [name, seconds] : durations_) {
        const bool whole = name == fullPath;
        // The size test must come first: it keeps the subtractions from wrapping around and
        // ensures that there is a character before the tail to compare with the slash.
        const bool tail = name.size() < fullPath.size() && fullPath.compare(fullPath.size() - name.size(), name.size(), name) == 0 &&
                          fullPath[fullPath.size() - name.size() - 1] == '/';
        if ((whole || tail) && name.size() > bestLength) {
            best = seconds;
            bestLength = name.size();
        }
    }
    return best;
}

void RecordingAudioBackend::setRecordLimit(size_t limit) {
    // The minimum of 1 matters to record(), which would otherwise pop from an empty deque.
    recordLimit_ = std::max<size_t>(1, limit);
    for (; records_.size() > recordLimit_; ++droppedRecords_) records_.pop_front();
}

// Copies the volume fields as they stand, so callers must update them before they record.
void RecordingAudioBackend::record(Call kind, const std::string& file, int id, bool loop, float pitch, float pan,
                                   float gain) {
    if (records_.size() >= recordLimit_) {
        records_.pop_front();
        ++droppedRecords_;
    }
    records_.push_back(Record{now(), kind, file, id, loop, pitch, pan, gain, musicVolume_, effectsVolume_});
}

void RecordingAudioBackend::playEffect(int id, const std::string& fullPath, bool loop, float pitch, float pan,
                                       float gain, float effectsVolume) {
    effectsVolume_ = effectsVolume;
    effects_[id] = Voice{fullPath, loop, gain, now(), durationOf(fullPath)};
    record(Call::PlayEffect, fullPath, id, loop, pitch, pan, gain);
}

void RecordingAudioBackend::stopEffect(int id) {
    effects_.erase(id);
    record(Call::StopEffect, {}, id);
}

void RecordingAudioBackend::stopAllEffects() {
    effects_.clear();
    record(Call::StopAllEffects);
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    record(Call::SetEffectsVolume);
}

// A query also tidies up: a voice that has run out is erased. One that started at 5 and lasts 1
// second still plays at 5.9 but not at 6, as the comparison is strict.
bool RecordingAudioBackend::isEffectPlaying(int id) {
    const auto it = effects_.find(id);
    if (it == effects_.end()) return false;
    if (stillPlaying(it->second)) return true;
    effects_.erase(it);
    return false;
}

// Drops finished voices on the way and lists the rest by ascending id. The level is worked out
// from the current volume, so it follows changes made after the effect started.
std::vector<RecordingAudioBackend::PlayingEffect> RecordingAudioBackend::playingEffects() {
    std::vector<PlayingEffect> out;
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (!stillPlaying(it->second)) {
            it = effects_.erase(it);
            continue;
        }
        const Voice& v = it->second;
        out.push_back(PlayingEffect{it->first, v.file, v.loop, v.gain, v.gain * effectsVolume_, v.start});
        ++it;
    }
    return out;
}

void RecordingAudioBackend::playMusic(const std::string& fullPath, bool loop, float volume) {
    musicVolume_ = volume;
    musicOn_ = true;
    // Assigning the one voice replaces the previous tune. Music has no gain of its own, hence the
    // 1; its volume is kept in musicVolume_.
    music_ = Voice{fullPath, loop, 1.f, now(), durationOf(fullPath)};
    record(Call::PlayMusic, fullPath, 0, loop);
}

void RecordingAudioBackend::stopMusic() {
    // music_ keeps the old file and times, so readers must test musicOn_ before they use it.
    musicOn_ = false;
    record(Call::StopMusic);
}

void RecordingAudioBackend::setMusicVolume(float volume) {
    musicVolume_ = volume;
    record(Call::SetMusicVolume);
}

// A tune that runs out leaves musicOn_ set; the time test alone turns the answer false.
bool RecordingAudioBackend::isMusicPlaying() { return musicOn_ && stillPlaying(music_); }

// The log and the volumes survive, so the records can still be read afterwards, with the shutdown
// itself among them.
void RecordingAudioBackend::shutdown() {
    effects_.clear();
    musicOn_ = false;
    shutDown_ = true;
    record(Call::Shutdown);
}

}  // namespace eng
