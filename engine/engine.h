// One engine: every service the engine keeps, made together and ended together. The autorelease
// pool, the running actions, the schedules, the event dispatcher, the picture cache, audio, the
// files' search paths, the store, the random sources, the opened links and the director live in
// one Engine; the free accessors (eng::audio(), eng::files(), Director::instance() ...) reach the
// current one.
//
//   eng::Engine engine;           // every service fresh; this engine is the current one
//   eng::Director::instance().createView("Velvetora", {768, 1024});
//   ...                           // frames
//   engine.reset();               // everything as freshly made again
//   // the end of `engine`: scenes, nodes, actions, schedules and listeners end, the sound backend
//   // shuts down and the picture worker is joined; the engine current before comes back
//
// The executable's session, the embedded library and the test fixtures each make one. A program
// that makes none gets one on first use, which lasts as long as the process. A new service is a
// member of Engine::Services (engine.cpp) with its accessor, and nothing else: making, resetting
// and ending follow from it.
//
// Process-wide, not per engine: the hand-over of work from other threads to the frame thread
// (main_thread.h: other threads post to it whatever engine runs; an engine's end drops what is
// queued) and the graphics services a window or canvas lends (graphics.h: they belong to it).
#pragma once

#include <memory>

namespace eng {

class ActionManager;
class AudioEngine;
class AutoreleasePool;
class Director;
class EventDispatcher;
class FileUtils;
class KeyValueStore;
class Scheduler;
class TextureCache;
struct LinkState;
struct RandomSources;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Ends every service and makes it afresh, as a new engine would be, with one exception: the
    // pictures decoded so far stay in the cache (they hold nothing but the files' pixels; a fresh
    // engine would decode the same). Pictures on their way from the worker are waited for.
    void reset();

    // The engine the accessors reach: the latest made that has not ended.
    static Engine& current();

    AutoreleasePool& pool();
    ActionManager& actions();
    Scheduler& scheduler();
    EventDispatcher& events();
    TextureCache& pictures() { return *pictures_; }
    AudioEngine& audio();
    FileUtils& files();
    KeyValueStore& store();
    RandomSources& random();
    LinkState& links();
    Director& director();

private:
    struct Services;
    void endServices();

    Engine* previous_ = nullptr;
    // Apart from the other services, so that reset() can keep the decoded pictures.
    std::unique_ptr<TextureCache> pictures_;
    Services* services_ = nullptr;
};

}  // namespace eng
