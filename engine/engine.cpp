#include "engine/engine.h"

#include <memory>

#include "engine/main_thread.h"

namespace eng {

Engine::Engine() : previous_(current_), pictures_(std::make_unique<TextureCache>()) {
    current_ = this;  // before the services: making them may reach the accessors
    services_ = new Services();
}

Engine::~Engine() {
    endServices();
    pictures_.reset();  // waits for the picture worker
    current_ = previous_;
}

void Engine::endServices() {
    Engine* const was = current_;
    current_ = this;  // what the services do as they end reaches this engine's others
    delete services_;
    services_ = nullptr;
    clearQueuedWork();
    current_ = was;
}

void Engine::reset() {
    pictures_->adoptPreloaded(true);  // no picture decode outlives the run that asked for it
    Engine* const was = current_;
    current_ = this;
    // Ended and made again in the same place: a reference to a service (a Director& held across
    // the reset) reaches the fresh one.
    std::destroy_at(services_);
    clearQueuedWork();
    std::construct_at(services_);
    current_ = was;
    pictures_->setByteLimit(TextureCache::kDefaultByteLimit);
}

// For programs and tests that make no engine of their own: it lasts as long as the process.
Engine& Engine::madeOnFirstUse() { return *new Engine(); }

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
