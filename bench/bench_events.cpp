// One touch delivered through 1,000 touch listeners in a running scene: the walk in scene-graph
// order, every began callback, and the claimers' end.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/director.h"
#include "engine/engine.h"
#include "engine/events.h"
#include "engine/sprite.h"

namespace {

void BM_TouchThroughListeners(benchmark::State& state) {
    const int listeners = static_cast<int>(state.range(0));
    auto& d = eng::Director::instance();
    d.createView("bench", {768, 1024});
    d.setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ExactFit);
    eng::Scene* scene = eng::Scene::create();
    d.runWithScene(scene);
    long began = 0;
    for (int i = 0; i < listeners; ++i) {
        eng::Node* n = eng::Node::create();
        n->setContentSize({40, 40});
        n->setPosition(static_cast<float>(i % 19) * 40.f, static_cast<float>(i / 19) * 19.f);
        scene->addChild(n, i % 7);
        auto l = eng::TouchListener::create();
        // A hit test like the scenes' own; one in ten claims the touch.
        l->onBegan = [n, i, &began](const eng::Touch& t) {
            ++began;
            return i % 10 == 0 && n->getBoundingBox().containsPoint(t.location);
        };
        l->onEnded = [](const eng::Touch&) {};
        n->addTouchListener(l);
    }
    const std::vector<eng::Node*> roots{scene};
    for (auto _ : state) {
        eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Began, 0, {100, 100}, roots);
        eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Ended, 0, {100, 100}, roots);
    }
    benchmark::DoNotOptimize(began);
    state.counters["ns_per_listener"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * listeners,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    eng::Engine::current().reset();
}
BENCHMARK(BM_TouchThroughListeners)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
