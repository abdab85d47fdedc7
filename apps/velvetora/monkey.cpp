#include "apps/velvetora/monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "apps/velvetora/dump.h"
#include "apps/velvetora/json.h"
#include "apps/velvetora/session.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/sprite.h"
#include "game/app/globals.h"
#include "game/bridge/native_callbacks.h"
#include "game/scenes/LevelScreen.h"

namespace app {

namespace {

// The area taps are aimed at, in the coordinates of the script commands; shownNodeCentres also
// uses it to drop pictures whose centre lies outside.
constexpr float kWidth = 768.f;
constexpr float kHeight = 1024.f;
constexpr int64_t kFramesPerSecond = 60;
// Scenes that leave by their own timers, with the longest they may take (seconds of the foreground).
struct SelfLeaving {
    // Compared with the name sceneClass returns, so it must match the class name the scene or its
    // layer reports.
    const char* scene;
    double seconds;
};
// Together with kStuckSlack these give the limits in checkFrame: (6 + 10) * 60 = 960 frames for
// the first and (4 + 10) * 60 = 840 for the second.
constexpr SelfLeaving kSelfLeaving[] = {{"SplashScreen", 6.0}, {"LoadingScreen", 4.0}};
// Slack on top: an ad covering the game, the first frame after a return.
constexpr double kStuckSlack = 10.0;
// Input switched off by a scene on its way out comes back with the next scene.
constexpr double kLongestInputOff = 20.0;

const std::set<std::string>& knownEvents() {
    static const std::set<std::string> names = {"renderer", "scene",  "host",  "callback", "sound", "sound_stop",
                                                "sound_stop_all", "music", "volume", "store", "link",  "log", "gate"};
    return names;
}

// Host arguments nobody sensible would send, and a few sensible ones.
constexpr const char* kHostileInts[] = {"0", "1", "2", "3", "-1", "-2147483648", "2147483647", "137"};
// The extremes reach different float edges: 1e-45 rounds to the smallest positive float, and 1e30
// is finite but overflows to infinity once squared as a float.
constexpr const char* kHostileFloats[] = {"0",  "1",    "2",     "3",   "-1",  "nan", "inf",
                                          "-inf", "1e30", "-1e30", "137", "0.5", "2340", "1e-45"};

std::string num(double v) { return scriptNumber(v); }
std::string at(eng::Vec2 p) { return num(p.x) + " " + num(p.y); }

// Visits a node before its children. Null is accepted because callers pass the running scene and
// the overlay without testing them.
void walk(const eng::Node* n, const std::function<void(const eng::Node*)>& f) {
    if (!n) return;
    f(n);
    for (const eng::Node* c : n->getChildren()) walk(c, f);
}

std::string describe(const eng::Node* n) {
    std::string d = eng::nodeKindName(n->kind());
    if (const auto* s = dynamic_cast<const eng::Sprite*>(n)) d += " \"" + s->getTextureName() + "\"";
    if (!n->className().empty()) d += " " + n->className();
    return d;
}

}  // namespace

// The observer keeps a pointer to this object, so the Monkey must stay at one address for as long
// as it is registered.
Monkey::Monkey(Session& session, uint32_t seed, int64_t events)
    : session_(session), seed_(seed), events_(events), rng_(seed) {
    session_.trace().setLineObserver([this](const std::string& line) { checkTraceLine(line); });
}

// Without this the trace would go on calling into an object that no longer exists.
Monkey::~Monkey() { session_.trace().setLineObserver(nullptr); }

// Gives 0 to n - 1, as the distribution includes both bounds; n must be at least 1, so callers
// rule out empty lists first. The standard leaves the distributions' algorithms to the library, so
// another standard library may turn the same seed into other events.
int Monkey::pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
double Monkey::uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
bool Monkey::chance(double p) { return uniform(0.0, 1.0) < p; }

// ---- the events ----------------------------------------------------------------------------------

eng::Vec2 Monkey::pointOnScreen() {
    // Whole coordinates, both edges included. The braces fix the order of evaluation, so x is
    // always drawn before y.
    return {static_cast<float>(std::round(uniform(0, kWidth))), static_cast<float>(std::round(uniform(0, kHeight)))};
}

// Mostly on the screen; now and then just past an edge or very far away.
eng::Vec2 Monkey::pointAnywhere() {
    if (chance(0.8)) return pointOnScreen();
    // Reached in one call out of five, and half of those come here: 10% fall in the screen widened
    // by 40 on each side, the remaining 10% in a range of 1e5 or 1e9.
    if (chance(0.5)) return {static_cast<float>(uniform(-40, kWidth + 40)), static_cast<float>(uniform(-40, kHeight + 40))};
    const double far = chance(0.5) ? 1e9 : 1e5;
    return {static_cast<float>(uniform(-far, far)), static_cast<float>(uniform(-far, far))};
}

// Where visible pictures are: buttons, tools and items are among them.
std::vector<eng::Vec2> Monkey::shownNodeCentres() const {
    std::vector<eng::Vec2> out;
    eng::Director& d = eng::Director::instance();
    // The overlay is searched as well as the scene, so pictures shown on top of the game can be
    // tapped too.
    for (const eng::Node* root : {static_cast<const eng::Node*>(d.getRunningScene()), static_cast<const eng::Node*>(d.overlay())}) {
        walk(root, [&](const eng::Node* n) {
            if (!n->isVisible() || n->getOpacity() == 0 || !dynamic_cast<const eng::Sprite*>(n)) return;
            const eng::Rect box = n->getWorldBoundingBox();
            const eng::Vec2 c = box.center();
            // Leaves out empty boxes and centres off the screen. A centre that is not a number
            // fails these comparisons too, so it never ends up in a script command.
            if (box.size.width > 0 && box.size.height > 0 && c.x >= 0 && c.x <= kWidth && c.y >= 0 && c.y <= kHeight)
                out.push_back(c);
        });
    }
    return out;
}

std::string Monkey::tapOnNode() {
    const std::vector<eng::Vec2> centres = shownNodeCentres();
    // Also keeps pick from being called with 0.
    if (centres.empty()) return "tap " + at(pointOnScreen());
    return "tap " + at(centres[static_cast<size_t>(pick(static_cast<int>(centres.size())))]);
}

// On the level map: the picture or the marker of a level, whichever levels the map has; mostly one
// not played yet.
std::string Monkey::tapOnLevel() {
    eng::Scene* s = eng::Director::instance().getRunningScene();
    // The map is looked for as the scene's first child only; with anything else there the cast
    // gives null and an ordinary tap is made.
    auto* map = (s && !s->getChildren().empty()) ? dynamic_cast<LevelScreen*>(s->getChildren().front()) : nullptr;
    if (!map) return tapOnNode();
    // Mostly a level not played yet, so that every level is reached within a short run.
    std::vector<int> unplayed;
    for (int l = 1; l <= LevelScreen::kLevelCount; ++l)
        if (LevelScreen::isLevelBuilt(l) && !levelsStarted_.count(l)) unplayed.push_back(l);
    // When unplayed levels remain, three taps in four go to one of them. The rest choose from all
    // numbers, 1 to kLevelCount, including levels that are not built.
    const int level = !unplayed.empty() && chance(0.75) ? unplayed[static_cast<size_t>(pick(static_cast<int>(unplayed.size())))]
                                                        : 1 + pick(LevelScreen::kLevelCount);
    const eng::Node* target = chance(0.5) ? static_cast<const eng::Node*>(map->getLevelPicture(level))
                                          : static_cast<const eng::Node*>(map->getMarker(level));
    return "tap " + at(target->getWorldBoundingBox().center());
}

std::string Monkey::dragSomewhere() {
    const std::vector<eng::Vec2> centres = shownNodeCentres();
    const eng::Vec2 from = centres.empty() || chance(0.3) ? pointAnywhere()
                                                          : centres[static_cast<size_t>(pick(static_cast<int>(centres.size())))];
    // The last number is the length of the drag, a whole number of frames from 0 to 90, so 0 to
    // 1.5 seconds.
    return "drag " + at(from) + " " + at(pointAnywhere()) + " " + num(std::round(uniform(0, 90)) / 60.0);
}

// Two or three fingers down at once, moving in turn, lifted in any order; now and then a finger
// that lifts twice or moves without ever being down.
std::string Monkey::severalFingers() {
    const int fingers = 2 + pick(2);
    std::vector<int> ids;
    // Finger 0 gets id 0, 3 or 6, finger 1 gets 1, 4 or 7, and finger 2 gets 2, 5 or 8. The ids
    // therefore differ but need not be consecutive or start at 0.
    for (int i = 0; i < fingers; ++i) ids.push_back(i + pick(3) * 3);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::string out;
    std::vector<eng::Vec2> where;
    for (int id : ids) {
        where.push_back(pointAnywhere());
        // The wait is 1/60 s, one frame step, so the fingers go down in successive frames rather
        // than all in one.
        out += "down " + at(where.back()) + " " + std::to_string(id) + "\nwait 0.0166666666666666667\n";
    }
    for (int step = 0, steps = 1 + pick(8); step < steps; ++step) {
        // The moves of all fingers come before a single wait, so they are queued for the same
        // frame.
        for (size_t i = 0; i < ids.size(); ++i) {
            where[i] = where[i] + eng::Vec2(static_cast<float>(uniform(-30, 30)), static_cast<float>(uniform(-30, 30)));
            out += "move " + at(where[i]) + " " + std::to_string(ids[i]) + "\n";
        }
        out += "wait 0.0166666666666666667\n";
    }
    // Only ids is shuffled, so where[i] no longer belongs to ids[i] from here on. The lifts below
    // use fresh points instead.
    std::shuffle(ids.begin(), ids.end(), rng_);
    for (size_t i = 0; i < ids.size(); ++i) out += "up " + at(pointAnywhere()) + " " + std::to_string(ids[i]) + "\n";
    if (chance(0.1)) out += "up " + at(pointAnywhere()) + " " + std::to_string(ids.front()) + "\n";
    // Ids above run from 0 to 8, so 999 is a finger that was never put down.
    if (chance(0.1)) out += "move " + at(pointAnywhere()) + " 999\n";
    return out + "wait 0.0166666666666666667";
}

std::string Monkey::hostCallback() {
    const std::vector<NativeCallbackInfo>& all = nativeCallbacks();
    const NativeCallbackInfo& cb = all[static_cast<size_t>(pick(static_cast<int>(all.size())))];
    std::string out = "host " + cb.name;
    // The number and kinds of arguments follow the callback's own table entry; only the values are
    // unusual. Any kind other than Int gets a float text.
    for (CallbackArg a : cb.args) {
        if (a == CallbackArg::Int) out += std::string(" ") + kHostileInts[pick(static_cast<int>(std::size(kHostileInts)))];
        else out += std::string(" ") + kHostileFloats[pick(static_cast<int>(std::size(kHostileFloats)))];
    }
    return out;
}

// Forward only, and never past the bound of --clock.
std::string Monkey::clockJump() {
    const double seconds = chance(0.8) ? std::round(uniform(1, 400)) : std::round(uniform(1000, 1e6));
    // The space left before the limit, in seconds, less one hour kept back for the time that
    // ordinary steps add. With 5,000,000 ms left, room is 5000 - 3600 = 1400, so a jump of 1400 s
    // or more becomes a short wait.
    const double room = static_cast<double>(kClockLimitMs - session_.wallClockMs()) / 1000.0 - 3600.0;
    if (seconds >= room) return "wait 0.5";
    return "clock +" + num(seconds);
}

std::string Monkey::nextEvent() {
    struct Kind {
        int weight;
        std::function<std::string()> make;
    };
    // Decided anew for each event, because the previous one may have changed the scene.
    eng::Scene* s = eng::Director::instance().getRunningScene();
    const bool onMap = s && !s->getChildren().empty() && dynamic_cast<LevelScreen*>(s->getChildren().front());
    // Weights are relative. Off the map the first row weighs 0 and cannot be drawn, and the total
    // is 77; on the map the total is 117, so about a third of the events tap a level.
    const Kind kinds[] = {
        {onMap ? 40 : 0, [this] { return tapOnLevel(); }},
        {34, [this] { return tapOnNode(); }},
        {10, [this] { return "tap " + at(pointAnywhere()); }},
        {9, [this] { return dragSomewhere(); }},
        {5, [this] { return severalFingers(); }},
        {8, [this] { return "wait " + num(std::round(uniform(1, 240)) / 60.0); }},
        {3, [] { return std::string("key back"); }},
        {3, [this] { return "background\nwait " + num(std::round(uniform(0, 600)) / 60.0) + "\nforeground"; }},
        {4, [this] { return hostCallback(); }},
        {1, [this] { return clockJump(); }},
    };
    int total = 0;
    for (const Kind& k : kinds) total += k.weight;
    // Walks the rows, taking off each weight until the roll falls inside one. Off the map a roll
    // of 40 passes the row of 0, leaves 6 after the row of 34, and lands in the row of 10: a tap
    // anywhere.
    int roll = pick(total);
    for (const Kind& k : kinds) {
        if (roll < k.weight) return k.make();
        roll -= k.weight;
    }
    return "wait 0.1";
}

// ---- the checks ----------------------------------------------------------------------------------

void Monkey::problem(const std::string& what) {
    // The first problem is kept, since later ones may be mere consequences of it. A non-empty text
    // also serves as the stop signal for playEvent and run.
    if (problem_.empty()) problem_ = what;
}

void Monkey::checkTraceLine(const std::string& line) {
    ++traceLines_;
    const std::string_view body(line.data(), line.empty() || line.back() != '\n' ? line.size() : line.size() - 1);
    size_t errorAt = 0;
    if (!isValidJson(body, &errorAt)) {
        problem("trace line is not valid JSON (at byte " + std::to_string(errorAt) + "): " + std::string(body));
        return;
    }
    // The writer puts "t", "frame" and "ev" first, in that order.
    double t = -1;
    long long frame = -1;
    char ev[64] = {0};
    if (std::sscanf(line.c_str(), "{\"t\":%lf,\"frame\":%lld,\"ev\":\"%63[a-z_]\"", &t, &frame, ev) != 3) {
        problem("trace line does not start with t, frame and ev: " + std::string(body));
        return;
    }
    if (!knownEvents().count(ev)) problem("trace line of an unknown event: " + std::string(body));
    if (t < lastTraceTime_ || frame < lastTraceFrame_) problem("trace line goes back in time: " + std::string(body));
    lastTraceTime_ = t;
    lastTraceFrame_ = frame;
    if (std::string_view(ev) == "gate") {
        const char* states[] = {"\"state\":\"shown\"", "\"state\":\"passed\"", "\"state\":\"refused\""};
        bool known = false;
        for (size_t i = 0; i < 3; ++i) {
            if (body.find(states[i]) == std::string_view::npos) continue;
            ++gates_[i];
            known = true;
        }
        if (!known) problem("a gate line that is neither shown, passed nor refused: " + std::string(body));
        // A gate closes before the next opens.
        if (gates_[0] < gates_[1] + gates_[2] || gates_[0] > gates_[1] + gates_[2] + 1)
            problem("a parental gate that closed without opening, or opened over another: " + std::string(body));
    }
}

void Monkey::checkNodes() {
    eng::Director& d = eng::Director::instance();
    for (const eng::Node* root : {static_cast<const eng::Node*>(d.getRunningScene()), static_cast<const eng::Node*>(d.overlay())}) {
        walk(root, [&](const eng::Node* n) {
            ++nodesChecked_;
            const float values[] = {n->getPositionX(), n->getPositionY(), n->getScaleX(), n->getScaleY(), n->getRotation()};
            for (float v : values) {
                // One NaN or infinity is enough to report the node. The return leaves only this
                // visit, so the walk goes on, but problem keeps the first finding.
                if (!std::isfinite(v)) {
                    problem(describe(n) + " has a position, scale or rotation that is not finite: (" +
                            num(n->getPositionX()) + ", " + num(n->getPositionY()) + ") scale " + num(n->getScaleX()) +
                            "x" + num(n->getScaleY()) + " rotation " + num(n->getRotation()));
                    return;
                }
            }
        });
    }
}

void Monkey::noteScene() {
    eng::Director& d = eng::Director::instance();
    const eng::Scene* s = d.getRunningScene();
    // Scenes are told apart by address, so a new scene of the same class counts as another visit
    // and restarts the frame count.
    if (s == scene_) return;
    const std::string name = sceneClass(s);
    // Must run before sceneName_ is overwritten, because it needs the scene being left. Going from
    // the map to anything but the main screen counts as starting the level WhichLevel holds at
    // that moment; tapOnLevel then favours the others.
    if (sceneName_ == "LevelScreen" && name != "LevelScreen" && name != "MainScreen") levelsStarted_.insert(WhichLevel);
    scene_ = s;
    sceneName_ = name;
    sceneFrames_ = 0;
    ++sceneVisits_[name];
}

void Monkey::checkFrame() {
    ++framesChecked_;
    noteScene();
    eng::Director& d = eng::Director::instance();
    if (!d.isAnimating()) return;  // the background: no frame ran, no timer moved
    ++sceneFrames_;
    for (const SelfLeaving& s : kSelfLeaving)
        if (sceneName_ == s.scene && sceneFrames_ > static_cast<int64_t>((s.seconds + kStuckSlack) * kFramesPerSecond))
            problem(sceneName_ + " is stuck: it has run " + num(static_cast<double>(sceneFrames_) / 60.0) +
                    " s of the foreground, and leaves by itself after " + num(s.seconds) + " s");
    inputOffFrames_ = eng::eventDispatcher().isEnabled() ? 0 : inputOffFrames_ + 1;
    if (inputOffFrames_ > static_cast<int64_t>(kLongestInputOff * kFramesPerSecond))
        problem("input has been switched off for " + num(static_cast<double>(inputOffFrames_) / 60.0) + " s in " + sceneName_);
    if (framesChecked_ % 10 == 0) checkNodes();
    if (framesChecked_ % kDrawEvery == 0) checkDrawing();
}

void Monkey::checkDrawing() {
    // In turn the whole frame (the popups and the host's banners are in the overlay) and the
    // scene alone, whose colours no banner can hide.
    const bool withOverlay = framesDrawn_ % 2 == 0;
    const Session::DrawnFrame f = session_.drawForChecks(withOverlay);
    if (!f.drawn) return;
    ++framesDrawn_;
    if (f.nonFiniteVertices > 0)
        problem(std::to_string(f.nonFiniteVertices) + " corners that are not numbers reached the renderer in " + sceneName_);
    // The splash may open on a plain colour; every later scene shows pictures.
    if (!withOverlay && f.oneColour && sceneName_ != "SplashScreen")
        problem("the frame is all one colour (" + std::to_string(f.colour.r) + ", " + std::to_string(f.colour.g) + ", " +
                std::to_string(f.colour.b) + ", " + std::to_string(f.colour.a) + ") in " + sceneName_);
}

// Records the event, then plays it frame by frame with the checks; false at a problem.
bool Monkey::playEvent(const std::string& text) {
    const std::string label = "monkey event " + std::to_string(event_);
    Script script;
    std::string error;
    // Parsing comes before recording, so the record receives only events that the script reader
    // accepts.
    if (!parseScript(label, text, &script, &error)) {
        problem("made an event the script reader refuses (" + error + ")");
        return false;
    }
    // The recorder is given one line at a time, while an event may hold several. They are recorded
    // before the event is played, so the one that causes a problem is in the replay file as well.
    size_t start = 0;
    while (start <= text.size()) {
        const size_t nl = text.find('\n', start);
        session_.recorder().line(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    ScriptPlayer& player = session_.player();
    player.append(label, std::move(script.commands));
    while (problem_.empty()) {
        const ScriptPlayer::Next n = player.advance();
        // Anything but Frame means that the player has no more frames to run for this event, or
        // was told to stop.
        if (n != ScriptPlayer::Next::Frame) break;
        session_.step();
        checkFrame();
    }
    if (problem_.empty()) checkNodes();
    return problem_.empty();
}

bool Monkey::run() {
    noteScene();
    for (event_ = 1; event_ <= events_; ++event_)
        if (!playEvent(nextEvent())) break;
    // Input the last event queued is still delivered.
    if (problem_.empty() && eng::Director::instance().queuedEvents() > 0) {
        session_.step();
        checkFrame();
    }
    const Options& o = session_.options();
    if (!problem_.empty()) {
        std::fprintf(stderr,
                     "velvetora: monkey seed %u: problem at event %lld (game time %.3f s, frame %llu): %s\n"
                     "velvetora: the events up to it are in %s; replay them with\n"
                     "  velvetora --headless --script %s --clock %lld --seed %u --host %s --ignore-quit%s\n",
                     seed_, static_cast<long long>(std::min(event_, events_)), session_.gameSeconds(),
                     static_cast<unsigned long long>(eng::Director::instance().framesRun()), problem_.c_str(),
                     o.recordFile.c_str(), o.recordFile.c_str(), static_cast<long long>(session_.clockStartMs()), o.seed,
                     o.hostMode == HostMode::Manual ? "manual" : "auto", settingFlags(o).c_str());
        return false;
    }
    report();
    return true;
}

void Monkey::report() const {
    std::string scenes;
    for (const auto& [name, visits] : sceneVisits_)
        scenes += (scenes.empty() ? "" : ", ") + (name.empty() ? std::string("(none)") : name) + " x" + std::to_string(visits);
    std::string started, offered;
    for (int l : levelsStarted_) started += (started.empty() ? "" : " ") + std::to_string(l);
    for (int l = 1; l <= LevelScreen::kLevelCount; ++l)
        if (LevelScreen::isLevelBuilt(l)) offered += (offered.empty() ? "" : " ") + std::to_string(l);
    std::printf("velvetora: monkey seed %u: %lld events, %llu frames (%.0f s of game time), no problem\n"
                "  checked: %llu node positions, scales and rotations finite; no scene past its own timers and\n"
                "  input never off for long; %llu trace lines valid JSON with t and frame in order;\n"
                "  %llu frames drawn, no corner not a number, none of one colour after the splash\n"
                "  scenes reached: %s\n"
                "  levels started: %s (the map offers %s)\n",
                seed_, static_cast<long long>(events_), static_cast<unsigned long long>(framesChecked_),
                session_.gameSeconds(), static_cast<unsigned long long>(nodesChecked_),
                static_cast<unsigned long long>(traceLines_), static_cast<unsigned long long>(framesDrawn_), scenes.c_str(), started.empty() ? "none" : started.c_str(),
                offered.c_str());
    if (gates_[0] > 0)
        std::printf("  parental gates: %llu shown, %llu passed, %llu refused\n", static_cast<unsigned long long>(gates_[0]),
                    static_cast<unsigned long long>(gates_[1]), static_cast<unsigned long long>(gates_[2]));
    std::fflush(stdout);
}

}  // namespace app
