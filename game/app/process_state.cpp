#include "game/app/process_state.h"

#include "engine/engine.h"
#include "game/app/config.h"
#include "game/app/globals.h"
#include "game/app/log.h"
#include "game/app/scene_frame.h"
#include "game/bridge/AdNetwork.h"
#include "game/scenes/ParentalGate.h"
#include "host/host_interface.h"

void ResetToProcessStart() {
    ResetGlobals();
    appConfig() = AppConfig();
    AdNetwork::getInstance()->setBannerHeight(0.f);
    setGameLogSink(nullptr);
    host::setActivity(nullptr);
    eng::Engine::current().reset();
    ResetSceneInputHold();
    setParentalGateObserver(nullptr);
}
