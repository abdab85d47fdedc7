// The node tree and the scheduler at 1,000, 10,000 and 100,000 nodes. Target: the cost per node
// (ns_per_node) stays flat, within 1.5x from 1k to 100k, in every case.
//
// - Timers: every node already holds a timer; each iteration schedules a second one on every node,
//   unschedules it again, and runs one frame of the scheduler.
// - PerFrameUpdates: each iteration turns every node's per-frame update on, runs one frame of the
//   scheduler (every update runs) and turns them off again. UpdateCallsAlone is its floor.
// - ChildRemoval: removes every child of a running layer one by one, first-added first.
// - SceneReplacement: replaces a running scene whose nodes each hold a timer and a per-frame update
//   and run an action; the frame that swaps and deletes the old scene is timed.
// - ActionChurn: every node runs a one-frame move; the frame that ends them all and the pool that
//   deletes them are timed with the starts (ns_per_action).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/ref.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr float kLong = 1.0e6f;  // no timer fires however long the benchmark runs

// A node with an update that does a little work, as a scene's own update does.
struct Ticking : eng::Node {
    int ticks = 0;
    void update(float) override { ++ticks; }
};

void perNode(benchmark::State& state, int nodes, const char* name = "ns_per_node") {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * nodes,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["nodes"] = nodes;
}

// A running scene with one layer holding `count` nodes of type T, in five z levels.
template <class T = eng::Node>
std::vector<T*> runningNodes(int count) {
    eng::Director& d = eng::Director::instance();
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    d.runWithScene(scene);
    d.stepFrame();  // the scene has been entered: later children enter as they are added
    std::vector<T*> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        out.push_back(eng::Node::make<T>());
        layer->addChild(out.back(), i % 5);
    }
    layer->getChildren();  // in draw order, as after the first drawn frame
    return out;
}

void BM_Timers(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<eng::Node*> nodes = runningNodes(count);
    for (eng::Node* n : nodes) n->schedule([](float) {}, kLong, "tick");
    for (auto _ : state) {
        for (eng::Node* n : nodes) n->scheduleOnce([](float) {}, kLong, "hint");
        for (eng::Node* n : nodes) n->unschedule("hint");
        eng::scheduler().update(kDt);
    }
    if (eng::scheduler().size() != static_cast<size_t>(count)) state.SkipWithError("a timer went missing");
    perNode(state, count);
    eng::Engine::current().reset();
}
BENCHMARK(BM_Timers)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

void BM_PerFrameUpdates(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<Ticking*> nodes = runningNodes<Ticking>(count);
    for (auto _ : state) {
        for (Ticking* n : nodes) n->scheduleUpdate();
        eng::scheduler().update(kDt);
        for (Ticking* n : nodes) n->unscheduleUpdate();
    }
    if (nodes.front()->ticks != static_cast<int>(state.iterations())) state.SkipWithError("an update did not run");
    perNode(state, count);
    eng::Engine::current().reset();
}
BENCHMARK(BM_PerFrameUpdates)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

// The floor under the per-frame updates: every node's update called straight from a list, no
// scheduler. What it loses from 1k to 100k nodes is the memory the nodes take, not the engine.
void BM_UpdateCallsAlone(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<Ticking*> nodes = runningNodes<Ticking>(count);
    for (auto _ : state) {
        for (Ticking* n : nodes) static_cast<eng::Node*>(n)->update(kDt);
        benchmark::ClobberMemory();
    }
    perNode(state, count);
    eng::Engine::current().reset();
}
BENCHMARK(BM_UpdateCallsAlone)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

void BM_ChildRemoval(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<eng::Node*> nodes = runningNodes(count);
        state.ResumeTiming();
        for (eng::Node* n : nodes) n->removeFromParent();
        state.PauseTiming();
        eng::Engine::current().reset();
        state.ResumeTiming();
    }
    perNode(state, count);
}
BENCHMARK(BM_ChildRemoval)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

void BM_SceneReplacement(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    eng::Director& d = eng::Director::instance();
    for (auto _ : state) {
        state.PauseTiming();
        for (Ticking* n : runningNodes<Ticking>(count)) {
            n->schedule([](float) {}, kLong, "tick");
            n->scheduleUpdate();
            n->runAction(eng::DelayTime::create(kLong));
        }
        d.stepFrame();
        d.replaceScene(eng::Scene::create());
        state.ResumeTiming();
        d.stepFrame();  // swaps; the old scene and its nodes are deleted at the frame's end
        state.PauseTiming();
        if (eng::scheduler().size() != 0 || eng::actionManager().size() != 0)
            state.SkipWithError("the old scene's schedules or actions outlived it");
        eng::Engine::current().reset();
        state.ResumeTiming();
    }
    perNode(state, count);
}
BENCHMARK(BM_SceneReplacement)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

void BM_ActionChurn(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<eng::Node*> nodes = runningNodes(count);
    eng::Director& d = eng::Director::instance();
    for (auto _ : state) {
        for (eng::Node* n : nodes) n->runAction(eng::MoveBy::create(kDt, {1.f, 0.f}));
        d.stepFrame();  // each move ends in its first update and is deleted with the pool
    }
    if (eng::actionManager().size() != 0) state.SkipWithError("an action outlived its one frame");
    perNode(state, count, "ns_per_action");
    eng::Engine::current().reset();
}
BENCHMARK(BM_ActionChurn)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

}  // namespace
