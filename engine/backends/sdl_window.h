// The SDL2 backends as the app sees them: a desktop window, an off-screen canvas, and sound.
//
// Both the window and the canvas draw with the same renderer (SDL2's renderer, every picture as
// textured triangles): the design rectangle is stretched onto the frame pixels, each axis on its
// own; the running scene is drawn first, then the director's overlay outside the scene's
// transform. Creating either one also installs the SDL text and off-screen services the engine's
// labels and render textures use (see installSdlGraphicsServices). No SDL type shows here.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/geometry.h"

namespace eng::backends {

// What a window reports while its events are pumped. Unset callbacks are skipped.
struct WindowEvents {
    // The single finger (mouse with its left button, or the first finger of a touch screen):
    // view coordinates, frame pixels with the origin top-left. id is always 0.
    std::function<void(TouchPhase phase, int id, Vec2 viewPoint)> onTouch;
    // Escape and Backspace arrive as KeyCode::Back; Enter, Space and Menu as themselves.
    std::function<void(bool pressed, KeyCode key)> onKey;
    // Minimised or hidden (losing focus alone is not), and shown again.
    std::function<void()> onBackground;
    std::function<void()> onForeground;
    // The window was closed (or the process was asked to quit).
    std::function<void()> onQuit;
    // New frame size in pixels.
    std::function<void(int width, int height)> onResize;
};

class SdlWindow {
public:
    SdlWindow();
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens a window of frameSize pixels titled `title`. False (with lastError()) when no video
    // device is there or the size is not positive.
    bool open(const std::string& title, Size frameSize, bool resizable = true);
    bool isOpen() const;
    // Handles every pending event; returns false once the window was asked to close.
    bool pumpEvents(WindowEvents& events);
    // Shows what the drawer drew.
    void present();
    // Draws the running scene and the overlay into the window; hand it to the director.
    FrameDrawer* drawer();
    // The current frame size in pixels (0 x 0 before open).
    Size frameSize() const;
    const std::string& lastError() const;

    // The largest size with the aspect aspectW : aspectH that fits the current display's usable
    // area; 0 x 0 when no display can be queried or the aspect is not positive.
    static Size largestFit(float aspectW, float aspectH);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An off-screen frame of a given pixel size; needs no window and no video driver.
class HeadlessCanvas {
public:
    explicit HeadlessCanvas(Size frame);
    ~HeadlessCanvas();
    HeadlessCanvas(const HeadlessCanvas&) = delete;
    HeadlessCanvas& operator=(const HeadlessCanvas&) = delete;

    // False when the frame could not be made (size not positive, out of memory).
    bool ok() const;
    FrameDrawer* drawer();
    Size frameSize() const;
    // Writes the last drawn frame as a PNG; false when it cannot be written.
    bool screenshot(const std::string& path);
    // The colour of a frame pixel (origin top-left); transparent black outside the frame.
    Color4B pixel(int x, int y);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The SDL2_mixer backend for the engine's audio, or nullptr when no audio device can be opened:
// the app then keeps the silent recording backend.
std::unique_ptr<AudioBackend> makeSdlAudioBackend();

// Installs SDL2_ttf text measuring and drawing, off-screen render targets and PNG writing as the
// engine's graphics services (engine/graphics.h). Safe to call more than once; the window and the
// canvas call it themselves. Tests that measure labels without a canvas call it directly.
void installSdlGraphicsServices();

}  // namespace eng::backends
