#include "engine/engine.h"

#include "engine/action_manager.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/links.h"
#include "engine/main_thread.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/scheduler.h"
#include "engine/store.h"
#include "engine/texture.h"

namespace eng {

// Made in this order and ended in the reverse: the director first (its scenes and overlay end and
// the pool drains while everything they report to is there), then the pool, the dispatcher, the
// actions and the schedules, then the media and the rest.
struct Engine::Services {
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

namespace {
Engine* gCurrent = nullptr;
}  // namespace

Engine::Engine() : previous_(gCurrent), pictures_(std::make_unique<TextureCache>()) {
    gCurrent = this;  // before the services: making them may reach the accessors
    services_ = new Services();
}

Engine::~Engine() {
    endServices();
    pictures_.reset();  // waits for the picture worker
    gCurrent = previous_;
}

void Engine::endServices() {
    Engine* const was = gCurrent;
    gCurrent = this;  // what the services do as they end reaches this engine's others
    delete services_;
    services_ = nullptr;
    clearQueuedWork();
    gCurrent = was;
}

void Engine::reset() {
    pictures_->adoptPreloaded(true);  // no picture decode outlives the run that asked for it
    endServices();
    pictures_->setByteLimit(TextureCache::kDefaultByteLimit);
    Engine* const was = gCurrent;
    gCurrent = this;
    services_ = new Services();
    gCurrent = was;
}

Engine& Engine::current() {
    // For programs and tests that make no engine of their own: it lasts as long as the process.
    if (!gCurrent) new Engine();
    return *gCurrent;
}

AutoreleasePool& Engine::pool() { return services_->pool; }
ActionManager& Engine::actions() { return services_->actions; }
Scheduler& Engine::scheduler() { return services_->scheduler; }
EventDispatcher& Engine::events() { return services_->events; }
AudioEngine& Engine::audio() { return services_->audio; }
FileUtils& Engine::files() { return services_->files; }
KeyValueStore& Engine::store() { return services_->store; }
RandomSources& Engine::random() { return services_->random; }
LinkState& Engine::links() { return services_->links; }
Director& Engine::director() { return services_->director; }

// ---- the free accessors ---------------------------------------------------------------------------

AutoreleasePool& pool() { return Engine::current().pool(); }
ActionManager& actionManager() { return Engine::current().actions(); }
Scheduler& scheduler() { return Engine::current().scheduler(); }
EventDispatcher& eventDispatcher() { return Engine::current().events(); }
TextureCache& textureCache() { return Engine::current().pictures(); }
AudioEngine& audio() { return Engine::current().audio(); }
FileUtils& FileUtils::instance() { return Engine::current().files(); }
KeyValueStore& store() { return Engine::current().store(); }
Director& Director::instance() { return Engine::current().director(); }

}  // namespace eng
