#include "game/app/eye_blink.h"

#include "engine/action.h"
#include "engine/node.h"

namespace {
// One endless loop: wait, `during` for the blink, wait 0.3 s, `after` the blink, wait.
void RunBlinkLoop(eng::Node* eyes, eng::FiniteTimeAction* during, eng::FiniteTimeAction* after) {
    eyes->runAction(eng::Repeat::create(
        eng::Sequence::create(eng::DelayTime::create(kBlinkWaitBefore), during, eng::DelayTime::create(kBlinkShut), after,
                              eng::DelayTime::create(kBlinkWaitAfter)),
        eng::kRepeatForever));
}
}  // namespace

void Char_EyeBlink(eng::Node* closedEyes, eng::Node* openEyes) {
    if (!closedEyes || !openEyes) return;
    closedEyes->setVisible(false);
    openEyes->setVisible(true);
    // This ends every action on the node, not just a blink, so calling again restarts the loops
    // instead of stacking them.
    closedEyes->stopAllActions();
    openEyes->stopAllActions();
    RunBlinkLoop(closedEyes, eng::Show::create(), eng::Hide::create());
    RunBlinkLoop(openEyes, eng::Hide::create(), eng::Show::create());
}

void Char_StopEyeBlink(eng::Node* closedEyes, eng::Node* openEyes) {
    if (!closedEyes || !openEyes) return;
    closedEyes->stopAllActions();
    openEyes->stopAllActions();
    // Set after the loops end, because a loop stopped mid-cycle leaves the eyes in whichever state
    // it had reached.
    closedEyes->setVisible(true);
    openEyes->setVisible(false);
}
