// The make-up tests' common ground: the running make-up scene taken hold of, however it was opened,
// and its bottom panel's pages, category tools and side-panel items tapped as a player does.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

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
        nextArrow = static_cast<eng::Sprite*>(h().findByPicture("Sv_Next.png").at(0));
        prevArrow = static_cast<eng::Sprite*>(h().findByPicture("Sv_Next.png").at(1));
    }

    // Nodes the scene must have (a test that cannot find one cannot go on).
    static eng::Sprite* must(eng::Sprite* s) {
        if (!s) std::abort();
        return s;
    }
    eng::Sprite* tool(int n) const { return must(view->getToolIcon(n)); }
    eng::Sprite* item(int entry, int n) const { return must(view->getSidePanelItem(entry, n)); }
    eng::Sprite* layer(int entry) const { return must(this->view->*MakeUpView::kCategories[entry - 1].layer); }

    // Arrow taps, each followed by the lock and the page's tools fading in.
    void goToPage(int page) {
        while (view->getPageIndex() < page) {
            tap(nextArrow);
            h().advance(MakeUpView::kTapLock + 0.05);
        }
        while (view->getPageIndex() > page) {
            tap(prevArrow);
            h().advance(MakeUpView::kTapLock + 0.05);
        }
    }
    // Chooses a category tool on its page and waits until the list has glided down to item 1.
    void chooseTool(int n) {
        goToPage(kPageOfTool[n]);
        tap(tool(n));
        h().advance(MakeUpView::kSlide + MakeUpView::kListGlide + 0.1);
    }
    // Taps item n (1 to 5 show once the list is down) and waits out the item lock.
    void tapItem(int entry, int n) {
        tap(item(entry, n));
        h().advance(MakeUpView::kItemLock + 0.05);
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
