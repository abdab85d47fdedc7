#include "tests/harness/harness.h"

#include <atomic>
#include <cmath>
#include <unistd.h>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/links.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/store.h"
#ifdef VELVETORA_HARNESS_TEXT
#include "engine/backends/sdl_window.h"
#endif

namespace harness {

namespace {
// The process id keeps parallel test processes apart and the counter keeps calls within one
// process apart. Process ids get reused, so a leftover directory of the same name is emptied
// first.
std::filesystem::path makeTempDir() {
    static std::atomic<int> counter{0};
    auto base = std::filesystem::temp_directory_path() /
                ("velvetora-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    return base;
}

// Visits children with negative z, then the node, then the rest, which relies on getChildren()
// being sorted by z. Children at -1, 0 and 2 give: -1, the node, 0, 2.
void walk(const eng::Node* n, const std::function<void(const eng::Node*)>& f) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(kids[i], f);
    f(n);
    for (; i < kids.size(); ++i) walk(kids[i], f);
}
}  // namespace

Harness::Harness(Options opts) : dataDir_(makeTempDir()), clockStartMs_(opts.wallClockStartMs) {
    eng::files().setSearchPaths({VELVETORA_ASSET_DIR});
    eng::files().setWritablePath(dataDir_.string());
    eng::seedAllRandom(opts.seed);
    eng::csrand(opts.seed);
    eng::clearOpenedLinks();
    auto& d = director();
    d.createView("test", opts.frameSize);
    if (opts.setDesignResolution) {
        const bool landscape = opts.frameSize.width > opts.frameSize.height;
        d.setDesignResolutionSize(landscape ? 1024.f : 768.f, landscape ? 768.f : 1024.f,
                                  eng::ResolutionPolicy::ExactFit);
    }
    d.setWallClock([this] { return wallClockMs(); });
    auto backend = std::make_unique<eng::RecordingAudioBackend>();
    backend->setClock([] { return eng::Director::instance().gameTime(); });
    eng::audio().setBackend(std::move(backend));
#ifdef VELVETORA_HARNESS_TEXT
    eng::backends::installSdlGraphicsServices();
#endif
}

Harness::~Harness() {
    eng::Engine::current().reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

// Rounds total game time instead of adding up rounded frames, so no error builds up: three frames
// give 50 ms, not 3 x 17 = 51.
int64_t Harness::wallClockMs() const {
    return clockStartMs_ + static_cast<int64_t>(std::llround(eng::Director::instance().gameTime() * 1000.0)) +
           clockOffsetMs_;
}

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) director().stepFrame();
}

// Very short times can round to no frame: 0.008 s is 0.48 frames, so nothing runs.
void Harness::advance(double seconds) { frames(static_cast<int>(std::lround(seconds * 60.0))); }

void Harness::down(eng::Vec2 p, int id) { director().queueTouch(eng::TouchPhase::Began, id, p); }
void Harness::move(eng::Vec2 p, int id) { director().queueTouch(eng::TouchPhase::Moved, id, p); }
void Harness::up(eng::Vec2 p, int id) { director().queueTouch(eng::TouchPhase::Ended, id, p); }

void Harness::tap(eng::Vec2 p, int id) {
    down(p, id);
    frames(1);
    up(p, id);
    frames(1);
}

void Harness::drag(eng::Vec2 from, eng::Vec2 to, double seconds, int id) {
    // At least one step, so a drag of zero seconds still moves to the end point. For 0.05 s there
    // are 3 moves, at 1/3, 2/3 and 1, and 5 frames in all.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds * 60.0)));
    down(from, id);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * f, id);
        frames(1);
    }
    up(to, id);
    frames(1);
}

void Harness::releaseKey(eng::KeyCode k) {
    director().queueKey(false, k);
    frames(1);
}

void Harness::setLifecycleHooks(std::function<void()> toBackground, std::function<void()> toForeground) {
    toBackground_ = std::move(toBackground);
    toForeground_ = std::move(toForeground);
}

// A hook replaces the default, so it must stop the animation itself if that is wanted.
void Harness::background() {
    if (toBackground_) toBackground_();
    else director().stopAnimation();
}

void Harness::foreground() {
    if (toForeground_) toForeground_();
    else director().startAnimation();
}

void Harness::idle(double seconds) { director().passIdleTime(seconds); }

eng::Node* Harness::scene() const { return eng::Director::instance().getRunningScene(); }

eng::Vec2 Harness::centerOf(const eng::Node* n) { return n->getWorldBoundingBox().center(); }

// The search includes the root itself; with neither a root nor a running scene the result is
// empty.
std::vector<eng::Node*> Harness::findIf(const std::function<bool(const eng::Node*)>& pred,
                                        const eng::Node* root) const {
    std::vector<eng::Node*> out;
    const eng::Node* r = root ? root : scene();
    if (!r) return out;
    walk(r, [&](const eng::Node* n) {
        if (pred(n)) out.push_back(const_cast<eng::Node*>(n));
    });
    return out;
}

std::vector<eng::Node*> Harness::findByPicture(const std::string& picture, const eng::Node* root) const {
    return findIf(
        [&](const eng::Node* n) {
            auto* s = dynamic_cast<const eng::Sprite*>(n);
            return s && s->getTextureName() == picture;
        },
        root);
}

std::vector<eng::Node*> Harness::findByTag(int tag, const eng::Node* root) const {
    return findIf([&](const eng::Node* n) { return n->getTag() == tag; }, root);
}

std::vector<eng::Node*> Harness::findByKind(eng::NodeKind kind, const eng::Node* root) const {
    return findIf([&](const eng::Node* n) { return n->kind() == kind; }, root);
}

// First in draw order means the match drawn earliest, beneath later ones where they overlap.
eng::Node* Harness::firstByPicture(const std::string& picture, const eng::Node* root) const {
    auto v = findByPicture(picture, root);
    return v.empty() ? nullptr : v.front();
}

}  // namespace harness
