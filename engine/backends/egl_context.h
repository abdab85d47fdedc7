// An off-screen OpenGL ES 2.0 context of a given pixel size, made with EGL and no window: Mesa's
// surfaceless platform where there is one (drawing into a framebuffer object of that size), else
// a pbuffer surface of that size. For tests, the headless canvas and desktop JVM hosts; a phone
// host brings its own context.
#pragma once

#include <memory>
#include <string>

namespace eng::backends {

class EglContext {
public:
    // The context, current on the calling thread; nullptr (with *why set) when none can be made.
    static std::unique_ptr<EglContext> create(int width, int height, std::string* why);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // What to draw into: a framebuffer object of the context, or 0 (the pbuffer's own).
    unsigned framebuffer() const { return fbo_; }
    // "surfaceless" or "pbuffer".
    const char* kind() const { return fbo_ ? "surfaceless" : "pbuffer"; }
    // Makes the context current on the calling thread again (after another was).
    bool makeCurrent();

private:
    EglContext() = default;
    bool make(int width, int height, std::string* why);

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    unsigned fbo_ = 0, colour_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace eng::backends
