// The application delegate: what the engine calls at the four moments of the app's life.
//
// The app (or a test) prepares the engine first: the writable folder, the store opened on
// <writable folder>/UserDefault.xml (eng::openStore), the host activity (host::setActivity),
// the view with the device's frame size if it has one, and appConfig(). Then it calls
// surfaceAttributes() for the drawing surface and applicationDidFinishLaunching() once; after that
// applicationDidEnterBackground() and applicationWillEnterForeground() alternate.
#pragma once

#include "engine/director.h"
#include "engine/geometry.h"

class AppDelegate {
public:
    AppDelegate() = default;
    // Shuts the audio engine down.
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // 8 bits each of red, green, blue and alpha, 24-bit depth, 8-bit stencil, no multisampling.
    eng::SurfaceAttributes surfaceAttributes() const;

    // Fixes the design space, seeds and loads the settings, restores the ad pacing and the banner
    // suspension, and runs the splash screen. Returns true.
    bool applicationDidFinishLaunching();
    // Stops the frame loop and silences the audio.
    void applicationDidEnterBackground();
    // Restarts the frame loop, may ask for an app-open ad, and restores the audio.
    void applicationWillEnterForeground();

    // The device's frame is frame pixels now (a surface resized, a window dragged): the view and the
    // frame the launch read (CurscreenSize, Win_SizeX, Win_SizeY, which the banner's view scale
    // divides by) follow, as a launch at that size would have them. The design space stays the one
    // the launch chose (the scenes are built in it). A size that is not positive is ignored.
    void frameSizeChanged(eng::Size frame);

    // The view made when the app did not make one before launching.
    static constexpr const char* kViewName = "Velvetora";
    static constexpr eng::Size kDefaultFrameSize{768.f, 1024.f};
};
