// The SDL2 backends as the app sees them: a desktop window, an off-screen canvas, and sound.
//
// Both the window and the canvas draw with the same renderer code on top of one of SDL2's
// renderers (every picture as textured triangles): GLES2 or desktop GL on the GPU, or SDL's software
// rasteriser (see RendererChoice). The design rectangle is stretched onto the frame pixels, each axis on its
// own; the running scene is drawn first, then the director's overlay outside the scene's
// transform. Creating either one also installs the SDL text and off-screen services the engine's
// labels and render textures use (see installSdlGraphicsServices). No SDL type shows here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/draw.h"
#include "engine/events.h"
#include "engine/geometry.h"

namespace eng::backends {

// Which renderer draws. Gles2 is our own renderer (gles2_renderer.h) in a GLES2 context (the
// window's, or headless an off-screen EGL context); Gl is SDL's desktop-GL renderer; Software is
// SDL's software rasteriser. Auto takes GLES2 where it runs on a GPU, and software where there is
// none or GLES2 would run on a CPU rasteriser (Mesa's llvmpipe, softpipe, swrast: software is the
// faster there); a named one is that one or nothing.
enum class RendererChoice { Auto, Gles2, Gl, Software };
// "auto", "gles2", "gl", "software".
const char* rendererChoiceName(RendererChoice choice);
// False when the text is none of those names.
bool parseRendererChoice(const std::string& text, RendererChoice* out);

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
    bool open(const std::string& title, Size frameSize, bool resizable = true,
              RendererChoice renderer = RendererChoice::Auto);
    // The renderer that draws ("gles2", "gl", "software"; SDL's own name for any other), "" before
    // open; and, when auto had to settle for less than GLES2, why.
    std::string rendererName() const;
    const std::string& fallbackReason() const;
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

// An off-screen frame of a given pixel size. The software renderer needs no window and no video
// driver; the GPU ones read their pixels back from the GPU when asked for them.
class HeadlessCanvas {
public:
    explicit HeadlessCanvas(Size frame, RendererChoice renderer = RendererChoice::Software);
    ~HeadlessCanvas();
    HeadlessCanvas(const HeadlessCanvas&) = delete;
    HeadlessCanvas& operator=(const HeadlessCanvas&) = delete;

    // False when the frame could not be made (size not positive, out of memory, the renderer asked
    // for is not there: fallbackReason() says why).
    bool ok() const;
    // "gles2", "gl" or "software"; "" when not ok.
    std::string rendererName() const;
    // Why auto settled for less than GLES2, or why a named one could not be made; "" otherwise.
    const std::string& fallbackReason() const;
    // On by default: quads wholly outside the frame are left out, those crossing its edge cut to it.
    void setGeometryClipping(bool on);
    // Vertices handed to SDL for the last frame drawn.
    size_t lastFrameVertices() const;
    // Corners of the last frame drawn whose position or texture coordinate is not a number (or
    // infinite): none reach SDL from a sound scene.
    size_t lastFrameNonFiniteVertices() const;
    FrameDrawer* drawer();
    Size frameSize() const;
    // Writes the last drawn frame as a PNG; false when it cannot be written.
    bool screenshot(const std::string& path);
    // The colour of a frame pixel (origin top-left); transparent black outside the frame.
    Color4B pixel(int x, int y);
    // Returns once the frame drawn so far is finished, reading back nothing of it (GPU drawing
    // runs on after the draw calls return): what a benchmark waits for.
    void waitUntilDrawn();

    // The GLES2 renderer only (zero or "" otherwise): GL_RENDERER of its context, and the draw
    // calls and texture binds of the last frame drawn.
    std::string glRenderer() const;
    size_t lastFrameDrawCalls() const;
    size_t lastFrameTextureBinds() const;
    // The GLES2 renderer only: the GL context is destroyed and a new one made, as a phone does
    // when the app is paused; every picture is made again from its pixels when next drawn. False
    // when there is no GLES2 context or no new one can be made (then the canvas is not ok).
    bool recreateContext();
    // Frames that change nothing. The drawer compares each frame with the last one: one that
    // changes nothing is not drawn (the frame, and a screenshot, keep the last picture); on the
    // software renderer one that changes little redraws only its damaged tiles. On by default.
    void setChangeTracking(bool on);
    // The damage check, for tests: every frame is also drawn whole into a second frame and the
    // two compared pixel by pixel.
    void setDamageCheck(bool on);
    struct FrameStats {
        uint64_t frames = 0;     // frames ended
        uint64_t unchanged = 0;  // of them not drawn
        uint64_t partial = 0;    // of them redrawn in part (where that cost less than the whole)
        double redrawnShare = 1.0;  // the last drawn frame's share of tiles redrawn
        // The share of tiles damaged over every frame drawn (1 for one without damage: the first,
        // a new size, a scene of its own): median and p90.
        double medianShare = 0.0;
        double p90Share = 0.0;
        // The damage check: frames compared, those that differed, the first of them (1-based;
        // 0: none) and the largest difference of a channel seen.
        uint64_t checked = 0;
        uint64_t differing = 0;
        uint64_t firstDiffering = 0;
        int largestDifference = 0;
    };
    FrameStats frameStats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Installs FreeType text measuring and drawing (freetype_text.h), off-screen render targets and PNG writing as the
// engine's graphics services (engine/graphics.h). Safe to call more than once; the window and the
// canvas call it themselves. Tests that measure labels without a canvas call it directly.
void installSdlGraphicsServices();

}  // namespace eng::backends
