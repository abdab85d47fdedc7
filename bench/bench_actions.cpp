// One frame of the action manager with 10,000 nodes in the running scene, each running an eased
// action made of a move, a scale and a fade. Target: at most 100 ns per running action.
//
// ns_per_action is the time of one actionManager().update(1/60) divided by the number of running
// actions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "engine/action.h"
#include "engine/action_manager.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/ref.h"
#include "engine/sprite.h"

namespace {

constexpr int kNodes = 10000;
constexpr float kLong = 1.0e6f;  // no step ends however many iterations the benchmark runs
constexpr float kDt = 1.f / 60.f;

void runFrames(benchmark::State& state, const std::function<eng::Action*()>& make) {
    eng::Director& director = eng::Director::instance();
    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);
    for (int i = 0; i < kNodes; ++i) {
        eng::Node* n = eng::Node::create();
        n->setPosition(static_cast<float>(i % 768), static_cast<float>(i / 768));
        scene->addChild(n);
        n->runAction(make());
    }
    eng::pool().drain();
    eng::ActionManager& actions = eng::actionManager();
    if (actions.size() != static_cast<size_t>(kNodes)) state.SkipWithError("not every action is running");
    actions.update(kDt);  // warm-up frame

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        actions.update(kDt);
        benchmark::ClobberMemory();
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();

    if (actions.size() != static_cast<size_t>(kNodes)) state.SkipWithError("an action ended during the run");
    // Wall time of the timed loop over (iterations x running actions); the same figure as the
    // benchmark's own time per iteration divided by 10,000, as a plain number of nanoseconds.
    state.counters["ns_per_action"] =
        ns / (static_cast<double>(state.iterations()) * static_cast<double>(kNodes));
    state.counters["actions"] = kNodes;
    eng::Engine::current().reset();
}

// The eased move is the sequence's running step.
void BM_SequenceOfEasedMoveScaleFade(benchmark::State& state) {
    runFrames(state, [] {
        return eng::Sequence::create(eng::EaseOut::create(eng::MoveBy::create(kLong, {300, 200}), 2.f),
                                     eng::ScaleTo::create(kLong, 2.f), eng::FadeTo::create(kLong, 0));
    });
}
BENCHMARK(BM_SequenceOfEasedMoveScaleFade)->Unit(benchmark::kMicrosecond);

// The whole sequence eased: the curve is computed once and split between the steps.
void BM_EasedSequenceOfMoveScaleFade(benchmark::State& state) {
    runFrames(state, [] {
        return eng::EaseInOut::create(eng::Sequence::create(eng::MoveBy::create(kLong, {300, 200}),
                                                            eng::ScaleTo::create(kLong, 2.f),
                                                            eng::FadeTo::create(kLong, 0)),
                                      2.f);
    });
}
BENCHMARK(BM_EasedSequenceOfMoveScaleFade)->Unit(benchmark::kMicrosecond);

// Heavier: move, scale and fade all at once every frame.
void BM_EasedSpawnOfMoveScaleFade(benchmark::State& state) {
    runFrames(state, [] {
        return eng::EaseOut::create(eng::Spawn::create(eng::MoveBy::create(kLong, {300, 200}),
                                                       eng::ScaleTo::create(kLong, 2.f), eng::FadeTo::create(kLong, 0)),
                                    2.f);
    });
}
BENCHMARK(BM_EasedSpawnOfMoveScaleFade)->Unit(benchmark::kMicrosecond);

}  // namespace
