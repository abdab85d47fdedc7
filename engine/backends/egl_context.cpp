#include "engine/backends/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>

#include "engine/backends/gles2_renderer.h"

namespace eng::backends {

namespace {

bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

std::string eglError(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

}  // namespace

std::unique_ptr<EglContext> EglContext::create(int width, int height, std::string* why) {
    std::unique_ptr<EglContext> c(new EglContext());
    std::string reason;
    if (!c->make(width, height, &reason)) {
        if (why) *why = reason;
        return nullptr;
    }
    return c;
}

bool EglContext::make(int width, int height, std::string* why) {
    if (width <= 0 || height <= 0) {
        *why = "the frame size must be positive";
        return false;
    }
    const GlDriverCalls calls;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    bool surfaceless = false;
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        surfaceless = display != EGL_NO_DISPLAY;
    }
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) {
        *why = eglError("no EGL display");
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        *why = eglError("EGL cannot be initialised");
        return false;
    }
    display_ = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        *why = eglError("EGL has no OpenGL ES");
        return false;
    }
    surfaceless = surfaceless && hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                 EGL_SURFACE_TYPE,    surfaceless ? 0 : EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE,        8,
                                 EGL_GREEN_SIZE,      8,
                                 EGL_BLUE_SIZE,       8,
                                 EGL_ALPHA_SIZE,      8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &found) || found < 1) {
        *why = eglError("EGL has no RGBA8 OpenGL ES 2 configuration");
        return false;
    }
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    if (context_ == EGL_NO_CONTEXT) {
        context_ = nullptr;
        *why = eglError("no OpenGL ES 2 context");
        return false;
    }
    if (!surfaceless) {
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display, config, size);
        if (surface_ == EGL_NO_SURFACE) {
            surface_ = nullptr;
            *why = eglError("no pbuffer of that size");
            return false;
        }
    }
    width_ = width;
    height_ = height;
    if (!makeCurrent()) {
        *why = eglError("the context cannot be made current");
        return false;
    }
    if (surfaceless) {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
        if (width > largest || height > largest) {
            *why = "the frame is larger than the GPU's largest picture";
            return false;
        }
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            *why = "no framebuffer of that size";
            return false;
        }
    }
    return true;
}

bool EglContext::makeCurrent() {
    const GlDriverCalls calls;
    return display_ && context_ &&
           eglMakeCurrent(display_, surface_ ? surface_ : EGL_NO_SURFACE, surface_ ? surface_ : EGL_NO_SURFACE,
                          context_) == EGL_TRUE;
}

EglContext::~EglContext() {
    const GlDriverCalls calls;
    if (!display_) return;
    if (context_ && eglGetCurrentContext() == context_) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (colour_) glDeleteTextures(1, &colour_);
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    // The display is shared by every context of the process (EGL counts no references): it stays
    // initialised, as Mesa would otherwise tear down what other contexts still use.
}

}  // namespace eng::backends
