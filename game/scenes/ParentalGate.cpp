#include "game/scenes/ParentalGate.h"

#include <algorithm>
#include <utility>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/events.h"
#include "engine/label.h"
#include "engine/progress.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "game/app/layout_rows.h"
#include "game/app/layout.h"
#include "game/app/scene_frame.h"
#include "game/app/scene_idioms.h"

namespace {

constexpr const char* kPanelPicture = "ParentalGatePopup.png";
constexpr const char* kClosePicture = "ParentalGateClose.png";
constexpr const char* kHoldPicture = "ParentalGateHold.png";
constexpr const char* kRingBackPicture = "ParentalGateRing.png";
constexpr const char* kRingFillPicture = "ParentalGateRingFull.png";
constexpr const char* kAnswerPicture = "ParentalGateAnswer.png";
constexpr const char* kFont = "fonts/arial.ttf";

// Above everything a scene draws, its own popups included.
constexpr int kGateZ = 10000;

constexpr TextStyle kTitleStyle = Font(kFont, 40).Bold().Colour(120, 60, 30);
constexpr TextStyle kTaskStyle = Font(kFont, 30).Colour(60, 40, 30);
constexpr TextStyle kAnswerStyle = Font(kFont, 46).Bold().Colour(255, 255, 255).Shadow({0, 0, 0, 160}, {2.f, -2.f});

// Where the parts stand (design).
constexpr eng::Vec2 kPanelAt{384, 540};
constexpr eng::Vec2 kCloseAt{640, 780};
constexpr eng::Vec2 kTitleAt{384, 730};
constexpr eng::Vec2 kTaskAt{384, 660};
constexpr eng::Vec2 kHoldAt{384, 470};
constexpr float kAnswerXs[3] = {214, 384, 554};
constexpr float kAnswerY = 430;

// The factors a sum is drawn from: small enough to read, too large for a young child's tables.
constexpr int kLowestFactor = 3;
constexpr int kHighestFactor = 9;

const char* NumberWord(int n) {
    static constexpr const char* kWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    return n >= 0 && n <= 9 ? kWords[n] : "";
}

ParentalGate* gOpenGate = nullptr;

ParentalGateObserver& observer() {
    static ParentalGateObserver o;
    return o;
}

void Tell(const ParentalGateEvent& e) {
    if (observer()) observer()(e);
}

eng::Sprite* Picture(const char* file, eng::Vec2 at, eng::Node* parent) {
    eng::Sprite* s = eng::Sprite::create(file);
    s->setPosition(DesignPoint(at.x, at.y));
    s->setScale(UniformDesignScale());
    parent->addChild(s);
    return s;
}

eng::Label* Text(const std::string& text, const TextStyle& style, eng::Vec2 at, eng::Node* parent) {
    eng::Label* label = MakeLabelNode(text.c_str(), style);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

}  // namespace

void setParentalGateObserver(ParentalGateObserver o) { observer() = std::move(o); }

void ParentalGate::Ask(GameLayer* scene, const char* button, std::function<void()> pass) {
    const ParentalGateMode mode = appConfig().parentalGate;
    if (mode == ParentalGateMode::Off || !scene) {
        if (pass) pass();
        return;
    }
    if (gOpenGate) return;
    // Over the whole scene, not inside its (often squeezed) layer.
    eng::Node* root = scene;
    while (root->getParent()) root = root->getParent();
    ParentalGate* gate = eng::Node::make<ParentalGate>(mode, button ? button : "", scene->className(), std::move(pass));
    gate->Build();
    root->addChild(gate, kGateZ);
}

ParentalGate* ParentalGate::open() { return gOpenGate; }

void ParentalGate::CloseForBackground() {
    if (gOpenGate) gOpenGate->Refuse("background");
}

std::vector<std::string> ParentalGate::Pictures() {
    return {kPanelPicture, kClosePicture, kHoldPicture, kRingBackPicture, kRingFillPicture, kAnswerPicture};
}

ParentalGate::ParentalGate(ParentalGateMode mode, std::string button, std::string scene, std::function<void()> pass)
    : mode_(mode), button_(std::move(button)), scene_(std::move(scene)), pass_(std::move(pass)) {}

eng::Node* ParentalGate::getPanelLayer() const { return panelLayer; }

void ParentalGate::onEnter() {
    eng::Node::onEnter();
    gOpenGate = this;
    HoldSceneInput(this);
}

void ParentalGate::onExit() {
    if (gOpenGate == this) gOpenGate = nullptr;
    ReleaseSceneInput(this);
    eng::Node::onExit();
}

void ParentalGate::Build() {
    dim = CreatePopupDim();
    addChild(dim);
    panelLayer = eng::Layer::create();
    panelLayer->setScale(0.f);
    addChild(panelLayer);
    panel = Picture(kPanelPicture, kPanelAt, panelLayer);
    closeButton = Picture(kClosePicture, kCloseAt, panelLayer);
    titleLabel = Text("Ask a grown-up", kTitleStyle, DesignPoint(kTitleAt.x, kTitleAt.y), panelLayer);
    if (mode_ == ParentalGateMode::Hold) BuildHold();
    else BuildSum();
    panelLayer->runAction(eng::EaseElasticInOut::create(eng::ScaleTo::create(0.3f, 1.f), 0.3f));

    auto touches = eng::TouchListener::create();
    touches->onBegan = [this](const eng::Touch& t) { return TouchBegan(t); };
    touches->onEnded = [this](const eng::Touch& t) { TouchEnded(t); };
    touches->onCancelled = [this](const eng::Touch& t) { TouchEnded(t); };
    addTouchListener(touches);
    auto keys = eng::KeyListener::create();
    keys->onReleased = [this](eng::KeyCode key) {
        if (key == eng::KeyCode::Back) Refuse("back");
    };
    addKeyListener(keys);

    eng::audio().playEffect(kPopupOpenSound);
    Tell(Event(ParentalGateEvent::Kind::Shown));
}

void ParentalGate::BuildHold() {
    hintLabel = Text("Hold the button for 3 seconds", kTaskStyle, DesignPoint(kTaskAt.x, kTaskAt.y), panelLayer);
    ringBack = Picture(kRingBackPicture, kHoldAt, panelLayer);
    // The ring fills from the bottom up as the finger stays.
    ring = eng::ProgressTimer::create(kRingFillPicture);
    ring->setType(eng::ProgressTimer::Type::Bar);
    ring->setMidpoint({0.5f, 0.f});
    ring->setBarChangeRate({0.f, 1.f});
    ring->setPercentage(0.f);
    ring->setPosition(ringBack->getPosition());
    ring->setScale(UniformDesignScale());
    panelLayer->addChild(ring);
    holdButton = Picture(kHoldPicture, kHoldAt, panelLayer);
}

void ParentalGate::BuildSum() {
    DrawTask();
    questionLabel = Text(question, kTaskStyle, DesignPoint(kTaskAt.x, kTaskAt.y), panelLayer);
    for (size_t i = 0; i < answerButtons.size(); ++i) {
        answerButtons[i] = Picture(kAnswerPicture, {kAnswerXs[i], kAnswerY}, panelLayer);
        const eng::Size s = answerButtons[i]->getContentSize();
        Text(std::to_string(choices[i]), kAnswerStyle, {s.width / 2.f, s.height / 2.f}, answerButtons[i]);
    }
}

// Two factors, then the right product among two near misses, in an order drawn from the same engine.
void ParentalGate::DrawTask() {
    factorA = eng::randomInt(kLowestFactor, kHighestFactor);
    factorB = eng::randomInt(kLowestFactor, kHighestFactor);
    answer = factorA * factorB;
    question = std::string("What is ") + NumberWord(factorA) + " times " + NumberWord(factorB) + "?";
    std::vector<int> misses;
    for (int m : {answer + factorA, answer - factorB, answer + factorB, answer - factorA, answer + 1, answer - 1})
        if (m != answer && std::find(misses.begin(), misses.end(), m) == misses.end()) misses.push_back(m);
    choices[0] = answer;
    for (size_t i = 1; i < choices.size(); ++i) {
        const int k = eng::randomInt(0, static_cast<int>(misses.size()) - 1);
        choices[i] = misses[static_cast<size_t>(k)];
        misses.erase(misses.begin() + k);
    }
    for (int i = static_cast<int>(choices.size()) - 1; i > 0; --i)
        std::swap(choices[static_cast<size_t>(i)], choices[static_cast<size_t>(eng::randomInt(0, i))]);
}

// ---- input ---------------------------------------------------------------------------------------

bool ParentalGate::TouchBegan(const eng::Touch& touch) {
    if (closed_) return false;
    const eng::Vec2 p = panelLayer->convertToNodeSpace(touch.getLocation());
    if (HitTest(closeButton, p)) {
        Refuse("close");
        return false;
    }
    if (mode_ == ParentalGateMode::Hold) {
        // One finger holds; the others change nothing.
        if (holdingTouch >= 0 || !HitTest(holdButton, p)) return false;
        StartHolding(touch.id);
        return true;
    }
    for (size_t i = 0; i < answerButtons.size(); ++i) {
        if (!HitTest(answerButtons[i], p)) continue;
        if (choices[i] == answer) Pass();
        else Refuse("wrong");
        return false;
    }
    return false;
}

void ParentalGate::TouchEnded(const eng::Touch& touch) {
    if (closed_ || touch.id != holdingTouch) return;
    Refuse("released");
}

void ParentalGate::StartHolding(int touchId) {
    holdingTouch = touchId;
    holdButton->setScale(UniformDesignScale() * 0.9f);
    ring->runAction(eng::Sequence::create(eng::ProgressFromTo::create(kHoldSeconds, 0.f, 100.f), Then([this] { Pass(); })));
}

void ParentalGate::Pass() {
    if (closed_) return;
    Tell(Event(ParentalGateEvent::Kind::Passed));
    std::function<void()> pass = std::move(pass_);
    Close();
    if (pass) pass();
}

void ParentalGate::Refuse(const char* why) {
    if (closed_) return;
    ParentalGateEvent e = Event(ParentalGateEvent::Kind::Refused);
    e.why = why;
    Tell(e);
    // Leaving for the background is no tap: nothing to hear.
    if (e.why != "background") eng::audio().playEffect(kPopupCloseSound);
    Close();
}

void ParentalGate::Close() {
    closed_ = true;
    holdingTouch = -1;
    if (ring) ring->stopAllActions();
    // The pointers stay good until the frame ends; nothing here is touched after this.
    ReleaseSceneInput(this);
    if (gOpenGate == this) gOpenGate = nullptr;
    removeFromParent();
}

ParentalGateEvent ParentalGate::Event(ParentalGateEvent::Kind kind) const {
    ParentalGateEvent e;
    e.kind = kind;
    e.task = parentalGateModeName(mode_);
    e.button = button_;
    e.scene = scene_;
    if (mode_ == ParentalGateMode::Sum) {
        e.question = question;
        e.choices.assign(choices.begin(), choices.end());
        e.answer = answer;
    }
    return e;
}
