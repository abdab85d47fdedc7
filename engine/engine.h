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
// member of Engine::Services below with its accessor, and nothing else: making, resetting
// and ending follow from it.
//
// Process-wide, not per engine: the hand-over of work from other threads to the frame thread
// (main_thread.h: other threads post to it whatever engine runs; an engine's end drops what is
// queued) and the graphics services a window or canvas lends (graphics.h: they belong to it).
#pragma once

#include <memory>

#include "engine/action_manager.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/links.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/scheduler.h"
#include "engine/store.h"
#include "engine/texture.h"

namespace eng {

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Ends every service and makes it afresh, as a new engine would be, with one exception: the
    // pictures decoded so far stay in the cache (they hold nothing but the files' pixels; a fresh
    // engine would decode the same). Pictures on their way from the worker are waited for. Each
    // service is made again where it was, so references to them (Director::instance() kept in a
    // variable) stay good and reach the fresh one.
    void reset();

    // The engine the accessors reach: the latest made that has not ended.
    static Engine& current() { return current_ ? *current_ : madeOnFirstUse(); }

    AutoreleasePool& pool() { return services_->pool; }
    ActionManager& actions() { return services_->actions; }
    Scheduler& scheduler() { return services_->scheduler; }
    EventDispatcher& events() { return services_->events; }
    TextureCache& pictures() { return *pictures_; }
    AudioEngine& audio() { return services_->audio; }
    FileUtils& files() { return services_->files; }
    KeyValueStore& store() { return services_->store; }
    RandomSources& random() { return services_->random; }
    LinkState& links() { return services_->links; }
    Director& director() { return services_->director; }

private:
    // Made in this order and ended in the reverse: the director first (its scenes and overlay end
    // and the pool drains while everything they report to is there), then the pool, the
    // dispatcher, the actions and the schedules, then the media and the rest.
    struct Services {
        FileUtils files;
        RandomSources random;
        LinkState links;
        KeyValueStore store;
        AudioEngine audio;
        Scheduler scheduler;
        ActionManager actions;
        EventDispatcher events;
        AutoreleasePool pool;
        Director director;
    };
    static Engine& madeOnFirstUse();
    void endServices();

    static inline Engine* current_ = nullptr;
    Engine* previous_ = nullptr;
    // Apart from the other services, so that reset() can keep the decoded pictures.
    std::unique_ptr<TextureCache> pictures_;
    Services* services_ = nullptr;
};

}  // namespace eng
