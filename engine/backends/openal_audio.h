// The engine's sound on OpenAL Soft: one backend for the desktop executable and the shared library.
//
// Effects are decoded once per file (MP3 or WAV, read whole by the engine's bounded read and
// decoded from memory) into a buffer that every play of the file shares; each playing effect id
// owns a source. Pitch is the source's playback rate (2 plays twice as fast, an octave up), gain x
// the effects volume its level, and pan its place: a mono sound sits on a half circle in front of
// the listener, -1 fully left, 0 ahead, 1 fully right (pan p at x = p); a stereo sound plays its
// left channel on the left and its right on the right, and a pan swings the far channel across to
// the near side, so at -1 both are fully left.
// Music is streamed: a few buffers are decoded ahead and queued, refilled as they play (by a thread
// of the backend on a device, by render() on a loopback device); a looping tune runs on from its
// last sample to its first with no gap.
//
// Every call is safe from any thread. setSoundMuted silences every backend of the process at once
// (the host's pause, from its own thread) without waiting for a frame.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/audio.h"

namespace eng::backends {

class OpenAlAudioBackend final : public AudioBackend {
public:
    // The system's default sound device, or nullptr (with one line of the log, log.h) when none opens.
    static std::unique_ptr<OpenAlAudioBackend> openDevice();
    // A device that plays to no sound card: the caller mixes its output with render(), as fast as it
    // likes. Stereo float samples at `sampleRate`; nullptr when OpenAL cannot make one.
    static std::unique_ptr<OpenAlAudioBackend> openLoopback(int sampleRate = 44100);

    ~OpenAlAudioBackend() override;
    OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
    OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;

    // Loopback devices only: mixes the next `frames` frames into `out` (left, right, left, ...),
    // feeding the music as it goes. Nothing happens on a sound device or after shutdown.
    void render(float* out, size_t frames);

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

    struct Impl;

private:
    explicit OpenAlAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The sound backend of the desktop window and of the shared library: OpenAL on the default device,
// or nullptr (one log line, at once) when there is no device; the caller then stays silent.
std::unique_ptr<AudioBackend> makeOpenAlAudioBackend();

// Silences every OpenAL backend at once, from any thread, or lets them be heard again. Effects and
// music keep their state; a backend opened while muted starts muted.
void setSoundMuted(bool muted);
bool soundMuted();

}  // namespace eng::backends
