#include "game/app/process_state.h"

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/links.h"
#include "engine/random.h"
#include "engine/store.h"
#include "engine/texture.h"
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

    eng::textureCache().adoptPreloaded(true);  // no picture decode outlives the run that asked for it
    eng::Director::shutdown();
    eng::audio().resetForTests();
    eng::openStore("");
    eng::store().setWriteObserver(nullptr);
    eng::files().resetForTests();
    eng::seedAllRandom(std::mt19937::default_seed);
    eng::csrand(1);
    eng::clearOpenedLinks();
    resetSceneInputHold();
    setParentalGateObserver(nullptr);
}
