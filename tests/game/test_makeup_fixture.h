// The make-up tests' common ground: the running make-up scene taken hold of, however it was opened,
// and its bottom panel's pages, category tools and side-panel items tapped as a player does.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "game/activities/makeup/MakeUpView.h"
#include "tests/game/test_bedtime_teeth_fixture.h"

namespace makeuptest {

// The page of the bottom panel that shows each tool (1 the spray, 2 to 9 the category tools).
inline constexpr int kPageOfTool[MakeUpView::kToolCount + 1] = {-1, 0, 1, 1, 2, 3, 4, 5, 6, 6};

class MakeUpTest : public activitytest::ActivityTest {
protected:
    // Takes hold of a make-up scene and its two arrows (next, then previous).
    void attach(MakeUpView* running) {
        view = running;
        ASSERT_NE(view, nullptr);
        const std::vector<eng::Node*> arrows = h().findByPicture("Sv_Next.png");
        ASSERT_EQ(arrows.size(), 2u) << "the two arrows";
        nextArrow = static_cast<eng::Sprite*>(arrows[0]);
        prevArrow = static_cast<eng::Sprite*>(arrows[1]);
    }

    // Nodes the scene must have: a test that cannot find one stops there with a message (gtest
    // reports the exception as the test's failure), and the other tests go on.
    template <class N>
    static N* must(N* node, const std::string& what) {
        if (!node) throw std::runtime_error("the make-up scene has no " + what);
        return node;
    }
    eng::Sprite* tool(int n) const { return must(view->getToolIcon(n), "tool " + std::to_string(n)); }
    eng::Sprite* item(int entry, int n) const {
        return must(view->getSidePanelItem(entry, n), "item " + std::to_string(n) + " of entry " + std::to_string(entry));
    }
    eng::Sprite* layer(int entry) const {
        return must(this->view->*MakeUpView::kCategories[entry - 1].layer, "layer of entry " + std::to_string(entry));
    }
    // The activity fixture's look-ups, stopping the test when the node is missing.
    eng::Sprite* sprite(const std::string& picture) { return must(ActivityTest::sprite(picture), picture); }
    eng::ParticleSystem* emitter(const std::string& file) { return must(ActivityTest::emitter(file), file); }
    void tap(const eng::Node* n) { h().tapNode(must(n, "node to tap")); }

    // Arrow taps, each followed by the lock and the page's tools fading in.
    // Six taps at most reach any page; an arrow that pages on past the last page fails the test.
    void goToPage(int page) {
        for (int taps = 0; taps < 6 && view->getPageIndex() < page; ++taps) {
            tap(nextArrow);
            h().advance(1.05);  // the arrow's 1 s lock
        }
        for (int taps = 0; taps < 6 && view->getPageIndex() > page; ++taps) {
            tap(prevArrow);
            h().advance(1.05);
        }
        if (view->getPageIndex() != page)
            throw std::runtime_error("the arrows do not reach page " + std::to_string(page) + " (at page " +
                                     std::to_string(view->getPageIndex()) + ")");
    }
    // Chooses a category tool on its page and waits until the list has glided down to item 1.
    void chooseTool(int n) {
        goToPage(kPageOfTool[n]);
        tap(tool(n));
        h().advance(0.5 + 2.0 + 0.1);  // the panel's 0.5 s slide, the list's 2 s glide
    }
    // Taps item n (1 to 5 show once the list is down) and waits out the item lock.
    void tapItem(int entry, int n) {
        tap(item(entry, n));
        h().advance(0.45);  // the item's 0.4 s lock
    }
    void putOn(int entry, int n) {
        chooseTool(entry + 1);
        tapItem(entry, n);
    }

    MakeUpView* view = nullptr;
    eng::Sprite* nextArrow = nullptr;
    eng::Sprite* prevArrow = nullptr;
};

}  // namespace makeuptest
