#include "game/scenes/MainScreen.h"

bool MainScreen::init() {
    const SceneFrame frame = SceneFrame::menu();
    beginFrame(frame);
    BuildContent();
    endFrame(frame);
    return true;
}

// The menu's content (background, buttons, music, quit popup) belongs to the main menu's own
// work; the frame around it is complete.
void MainScreen::BuildContent() {}

void MainScreen::onKeyReleased(eng::KeyCode) {}
