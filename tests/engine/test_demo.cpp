// A small demo scene played through the harness: a button that, when tapped, slides a card
// across, pops it and counts; taps while the card is busy are refused, as the game's scenes do.
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/events.h"
#include "engine/sprite.h"
#include "tests/harness/harness.h"

namespace {

class DemoScene {
public:
    explicit DemoScene(eng::Director& d) : scene_(eng::Scene::create()) {
        button_ = eng::Node::create();
        button_->setContentSize({120, 80});
        button_->setAnchorPoint({0.5f, 0.5f});
        button_->setPosition(384, 200);
        scene_->addChild(button_);

        card_ = eng::Node::create();
        card_->setContentSize({100, 140});
        card_->setAnchorPoint({0.5f, 0.5f});
        card_->setPosition(100, 600);
        scene_->addChild(card_);

        auto l = eng::TouchListener::create();
        l->onBegan = [this](const eng::Touch& t) {
            const eng::Vec2 p = scene_->convertToNodeSpace(t.location);
            if (!button_->getBoundingBox().containsPoint(p)) return false;
            if (card_->getNumberOfRunningActions() != 0) return true;  // busy: refused
            eng::audio().playEffect("click.mp3");
            card_->runAction(eng::Sequence::create(
                eng::EaseOut::create(eng::MoveBy::create(0.5f, {200, 0}), 2.f),
                eng::ScaleTo::create(0.25f, 1.2f), eng::CallFunc::create([this] { ++slides; })));
            return true;
        };
        scene_->addTouchListener(l);
        d.runWithScene(scene_);
    }

    eng::Scene* scene_;
    eng::Node* button_;
    eng::Node* card_;
    int slides = 0;
};

TEST(Demo, TapsDriveTimedActionsAndBusyCardsRefuseTaps) {
    harness::Harness h;
    DemoScene demo(h.director());
    size_t clicks = 0;
    eng::audio().setObserver([&](const eng::AudioEvent& e) {
        if (auto* p = std::get_if<eng::EffectPlayed>(&e); p && p->file == "click.mp3") ++clicks;
    });

    h.tapNode(demo.button_);
    EXPECT_EQ(demo.card_->getNumberOfRunningActions(), 1);
    h.tap({384, 200});  // while the card slides: refused, no second click
    h.advance(1.0);
    EXPECT_EQ(demo.slides, 1);
    EXPECT_NEAR(demo.card_->getPositionX(), 300.f, 1e-3f);
    EXPECT_NEAR(demo.card_->getScale(), 1.2f, 1e-5f);
    EXPECT_EQ(demo.card_->getNumberOfRunningActions(), 0);

    h.tap({10, 10});  // off the button
    h.tap({384 + 59, 200 - 39});  // the button's corner still counts
    h.advance(1.0);
    EXPECT_EQ(demo.slides, 2);
    EXPECT_NEAR(demo.card_->getPositionX(), 500.f, 1e-3f);
    EXPECT_EQ(clicks, 2u);
    eng::audio().setObserver(nullptr);
}

}  // namespace
