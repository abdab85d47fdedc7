// The desktop window on SDL's dummy video driver: events become touches, keys and life events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/backends/sdl_window.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "tests/harness/harness.h"

using eng::backends::SdlWindow;
using eng::backends::WindowEvents;

namespace {

// Feeds hand-made SDL events through a real window object on SDL's dummy driver and checks what
// comes out as callbacks. The helpers put events on SDL's queue, pumpEvents drains it, and the
// callbacks set up in SetUp append to the fixture's lists, which the tests then compare. Nothing
// is recorded until a test pumps, so a test pushes its whole sequence first. The later tests cover
// drawing through the window, refused opens and the choice of a window size.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already named in the environment. The variable has to
        // be set before the window opens, since SDL reads it when its video part starts.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_TRUE(window.open("Velvetora test", {300, 400}, true)) << window.lastError();
        ev.onTouch = [this](eng::TouchPhase p, int id, eng::Vec2 v) { touches.push_back({p, id, v}); };
        ev.onKey = [this](bool pressed, eng::KeyCode k) { keys.push_back({pressed, k}); };
        ev.onBackground = [this] { life += "B"; };
        ev.onForeground = [this] { life += "F"; };
        ev.onQuit = [this] { life += "Q"; };
        ev.onResize = [this](int w, int hgt) { sizes.push_back({float(w), float(hgt)}); };
        window.pumpEvents(ev);  // whatever opening the window reported
        // Start-up events would shift the counts and indexes the tests check: one early size
        // report, for example, would make sizes hold two entries where one is expected.
        touches.clear();
        keys.clear();
        life.clear();
        sizes.clear();
    }
    // SDL_PushEvent copies the event and returns 1 when it was queued, 0 when a filter dropped it
    // and a negative number on error. A failed ASSERT here leaves just this helper; the calling
    // test runs on.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // SDL_Event is a union, so the type decides which member is filled. The button mask of a
    // motion event stays 0, so a drag has to be recognised from the button press that came before
    // it.
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        push(e);
    }
    void key(Uint32 type, SDL_Keycode k, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.repeat = repeat;
        push(e);
    }
    // For a size change, a and b are the new width and height; the other window events here leave
    // them 0.
    void windowEvent(Uint8 what, int a = 0, int b = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = windowId();
        e.window.data1 = a;
        e.window.data2 = b;
        push(e);
    }
    // The one window this process opened.
    static Uint32 windowId() {
        // SDL numbers its windows from 1 and the number need not be 1 if others were opened
        // earlier, hence the search. 0 is no valid window number and stands for not found.
        for (Uint32 id = 1; id < 64; ++id)
            if (SDL_GetWindowFromID(id)) return id;
        return 0;
    }

    struct TouchSeen {
        eng::TouchPhase phase;
        int id;
        eng::Vec2 at;
    };
    struct KeySeen {
        bool pressed;
        eng::KeyCode key;
    };
    harness::Harness h;
    SdlWindow window;
    WindowEvents ev;
    std::vector<TouchSeen> touches;
    std::vector<KeySeen> keys;
    std::vector<eng::Size> sizes;
    // One letter per life event in order of arrival, so a single string comparison checks both
    // order and number.
    std::string life;
};

// Of the six events three become touches: the left press at (10, 20), the move to (15, 25) and the
// release at (30, 40). Window coordinates arrive unchanged, and the finger number is 0.
TEST_F(Window, TheMouseIsTheSingleFinger) {
    mouse(SDL_MOUSEMOTION, 5, 5);  // no button: no touch
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouse(SDL_MOUSEMOTION, 15, 25);
    mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT);  // other buttons do nothing
    mouse(SDL_MOUSEBUTTONUP, 30, 40);
    mouse(SDL_MOUSEBUTTONDOWN, 50, 60, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // made from a touch: the touch counts
    EXPECT_TRUE(window.pumpEvents(ev));
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].phase, eng::TouchPhase::Began);
    EXPECT_EQ(touches[0].at, (eng::Vec2{10, 20}));
    EXPECT_EQ(touches[1].phase, eng::TouchPhase::Moved);
    EXPECT_EQ(touches[1].at, (eng::Vec2{15, 25}));
    EXPECT_EQ(touches[2].phase, eng::TouchPhase::Ended);
    EXPECT_EQ(touches[2].at, (eng::Vec2{30, 40}));
    for (const TouchSeen& t : touches) EXPECT_EQ(t.id, 0);
}

// SDL gives finger positions as fractions of the window. In the 300 x 400 window (0.5, 0.25) is
// (150, 100) and (0.5, 0.5) is (150, 200). Finger 8 comes down while 7 is held, so neither its
// press nor its motion is reported.
TEST_F(Window, FirstFingerOfATouchScreenIsTheFingerToo) {
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    };
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);  // a second finger is ignored
    finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    window.pumpEvents(ev);
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].at, (eng::Vec2{150, 100}));
    EXPECT_EQ(touches[1].phase, eng::TouchPhase::Moved);
    EXPECT_EQ(touches[2].phase, eng::TouchPhase::Ended);
    EXPECT_EQ(touches[2].at, (eng::Vec2{150, 200}));
}

// The four reports left are Escape pressed, Escape released, Backspace released and Return
// released; the repeat and the A key add none.
TEST_F(Window, EscapeAndBackspaceAreTheBackKey) {
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_ESCAPE, 1);  // auto-repeat is not a new press
    key(SDL_KEYUP, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_BACKSPACE);
    key(SDL_KEYUP, SDLK_a);  // keys the game does not know
    key(SDL_KEYUP, SDLK_RETURN);
    window.pumpEvents(ev);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_TRUE(keys[0].pressed);
    EXPECT_EQ(keys[0].key, eng::KeyCode::Back);
    EXPECT_FALSE(keys[1].pressed);
    EXPECT_EQ(keys[1].key, eng::KeyCode::Back);
    EXPECT_EQ(keys[2].key, eng::KeyCode::Back);
    EXPECT_EQ(keys[3].key, eng::KeyCode::Enter);
}

// A letter is added just when the state changes: minimised gives B, restored F, the second hidden
// B and the last shown F. The size change goes to sizes and leaves life alone.
TEST_F(Window, MinimisingOrHidingIsTheBackgroundAndFocusAloneIsNot) {
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_HIDDEN);  // already in the background
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_SHOWN);  // already in the foreground
    windowEvent(SDL_WINDOWEVENT_HIDDEN);
    windowEvent(SDL_WINDOWEVENT_SHOWN);
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    EXPECT_TRUE(window.pumpEvents(ev));
    EXPECT_EQ(life, "BFBF");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], (eng::Size{640, 480}));
}

// Closing a window can yield both a close event and SDL_QUIT, so the two together must call onQuit
// once. The second pump finds no new event and still returns false: quitting is remembered.
TEST_F(Window, ClosingQuitsOnce) {
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    EXPECT_FALSE(window.pumpEvents(ev));
    EXPECT_EQ(life, "Q");
    EXPECT_FALSE(window.pumpEvents(ev));
}

TEST_F(Window, DrawsTheDirectorsFrame) {
    h.director().setFrameDrawer(window.drawer());
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create({255, 0, 0, 255}));
    h.director().runWithScene(scene);
    h.frames(1);
    window.present();
    EXPECT_EQ(window.frameSize(), (eng::Size{300, 400}));
    // Read what the renderer drew.
    SDL_Renderer* r = SDL_GetRenderer(SDL_GetWindowFromID(windowId()));
    ASSERT_NE(r, nullptr);
    h.frames(1);  // draw again: the presented picture may be gone
    Uint32 px = 0;
    // The middle pixel of the 300 x 400 window. The read below uses a pitch of 4 bytes, one
    // ARGB8888 pixel, with red in bits 16 to 23 and green in bits 8 to 15.
    SDL_Rect one{150, 200, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4), 0) << SDL_GetError();
    EXPECT_EQ((px >> 16) & 0xff, 255u);
    EXPECT_EQ((px >> 8) & 0xff, 0u);
    // The drawer came from the window, and members are destroyed in reverse order, the window
    // before the harness. Unhooking it here keeps the director from holding a drawer whose window
    // is gone.
    h.director().setFrameDrawer(nullptr);
}

// A refused open must leave the object usable: it reports an error, pumps false and has no drawer,
// yet a later open with a good size succeeds. Opening again while already open is refused.
TEST(WindowSetup, BadSizesAndASecondOpenAreRefused) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SdlWindow w;
    EXPECT_FALSE(w.open("x", {0, 100}));
    EXPECT_FALSE(w.lastError().empty());
    EXPECT_FALSE(w.isOpen());
    WindowEvents ev;
    EXPECT_FALSE(w.pumpEvents(ev));
    EXPECT_EQ(w.drawer(), nullptr);
    w.present();  // nothing to show, no crash
    ASSERT_TRUE(w.open("x", {100, 100}));
    EXPECT_FALSE(w.open("x", {100, 100}));
}

TEST(WindowSetup, LargestFitKeepsTheAspectWithinTheDisplay) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Display bounds can be asked for only while SDL's video part is running. SDL counts these
    // starts, so the matching quit below ends just this one.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    const eng::Size s = SdlWindow::largestFit(3, 4);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_GT(s.width, 0.f);
    EXPECT_LE(s.width, float(usable.w));
    EXPECT_LE(s.height, float(usable.h));
    EXPECT_NEAR(s.width / s.height, 0.75f, 0.01f);
    // It uses most of the display's height or width.
    EXPECT_GT(std::max(s.width / float(usable.w), s.height / float(usable.h)), 0.9f);
    EXPECT_EQ(SdlWindow::largestFit(0, 4), eng::Size{});
    EXPECT_EQ(SdlWindow::largestFit(3, std::nanf("")), eng::Size{});
}

}  // namespace
