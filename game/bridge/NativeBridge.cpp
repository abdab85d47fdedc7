#include "game/bridge/NativeBridge.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/store.h"
#include "game/app/globals.h"
#include "game/app/log.h"
#include "game/app/view_scale.h"
#include "host/host_interface.h"

NativeBridge* NativeBridge::getInstance() {
    // Created with new, not make<>: the pool never sees it, and it stays reachable from here for
    // the whole process (so the leak checker does not count it), exactly like the engine's own
    // singletons. Never destroyed: a host callback may arrive at any moment until the end.
    static NativeBridge* instance = new NativeBridge();
    return instance;
}

int64_t nowSeconds() { return eng::Director::instance().wallClockMillis() / 1000; }

int64_t secondsBeforeNow(int64_t seconds) { return nowSeconds() - seconds; }

// ---- store -----------------------------------------------------------------------------------

void NativeBridge::SetStoredInt(const std::string& key, int32_t value) {
    eng::store().setInt(key, value);
    eng::store().flush();
}

void NativeBridge::SetStoredBool(const std::string& key, bool value) {
    eng::store().setBool(key, value);
    eng::store().flush();
}

void NativeBridge::SetStoredFloat(const std::string& key, float value) {
    eng::store().setFloat(key, value);
    eng::store().flush();
}

void NativeBridge::SetStoredTime(const std::string& key, int64_t seconds) {
    eng::store().setInt64(key, seconds);
    eng::store().flush();
}

int64_t NativeBridge::GetStoredTime(const std::string& key) { return eng::store().getInt64(key, 0); }

int32_t NativeBridge::GetStoredInt(const std::string& key) { return eng::store().getInt(key, 0); }
bool NativeBridge::GetStoredBool(const std::string& key) { return eng::store().getBool(key, false); }
float NativeBridge::GetStoredFloat(const std::string& key) { return eng::store().getFloat(key, 0.f); }

// ---- clock -----------------------------------------------------------------------------------

int32_t NativeBridge::getDate() {
    const int64_t ms = getCurrentTime();
    // Whole seconds, rounded down also before 1970.
    const int64_t secs = ms / 1000 - ((ms % 1000 < 0) ? 1 : 0);
    std::tm local{};
    if constexpr (sizeof(std::time_t) < sizeof(int64_t)) {
        // A 32-bit time_t (32-bit phones) holds January 2038 at most and December 1901 at least:
        // beyond, the calendar is counted here, with the zone's offset from UTC at that end.
        constexpr int64_t kLatest = std::numeric_limits<std::time_t>::max();
        constexpr int64_t kEarliest = std::numeric_limits<std::time_t>::min();
        if (secs > kLatest || secs < kEarliest) {
            const std::time_t edge = static_cast<std::time_t>(secs > kLatest ? kLatest : kEarliest);
            if (!localtime_r(&edge, &local)) return 0;
            const int64_t localSecs = secs + static_cast<int64_t>(local.tm_gmtoff);
            const int64_t days = localSecs / 86400 - ((localSecs % 86400 < 0) ? 1 : 0);
            const std::chrono::year_month_day date{
                    std::chrono::sys_days{std::chrono::days{static_cast<std::chrono::days::rep>(days)}}};
            return static_cast<int32_t>(static_cast<unsigned>(date.day())) * 1000000 +
                   static_cast<int32_t>(static_cast<unsigned>(date.month())) * 10000 +
                   static_cast<int32_t>(date.year());
        }
    }
    const auto t = static_cast<std::time_t>(secs);
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_mday * 1000000 + (local.tm_mon + 1) * 10000 + (local.tm_year + 1900);
}

int64_t NativeBridge::getCurrentTime() { return eng::Director::instance().wallClockMillis(); }

// ---- banner suspension timer -------------------------------------------------------------------

namespace {
// hours x 60 x 60000 in single precision, truncated. Nonsense (NaN, negative) gives no suspension
// and a length beyond a thousand years is cut there, so that the end time cannot overflow.
int64_t suspensionMillis(float hours) {
    const float ms = hours * 60.f * 60000.f;
    constexpr float kLongest = 3.2e13f;  // about 1000 years
    if (!(ms > 0.f)) return 0;
    if (ms >= kLongest) return static_cast<int64_t>(kLongest);
    return static_cast<int64_t>(ms);
}
}  // namespace

void NativeBridge::startSpinTimer(float hours) {
    getInstance();
    isAdmobTimerStart = true;
    nextAdmobSeconds = suspensionMillis(hours);
    nextAdmobTime = getCurrentTime() + nextAdmobSeconds;
    eng::store().setString("nextAdmobSeconds", std::to_string(static_cast<long long>(nextAdmobSeconds)));
    eng::store().flush();
    eng::store().setString("nextAdmobTime", std::to_string(static_cast<long long>(nextAdmobTime)));
    eng::store().flush();
}

void NativeBridge::stopSpinTimer() {
    isAdmobTimerStart = false;
    nextAdmobSeconds = 0;
    nextAdmobTime = 0;
    eng::store().setString("nextAdmobSeconds", std::to_string(static_cast<long long>(nextAdmobSeconds)));
    eng::store().flush();
    eng::store().setString("nextAdmobTime", std::to_string(static_cast<long long>(nextAdmobTime)));
    eng::store().flush();
}

// ---- audio -----------------------------------------------------------------------------------

void NativeBridge::SoundOff() {
    eng::audio().setBackgroundMusicVolume(0.f);
    eng::audio().setEffectsVolume(0.f);
}

void NativeBridge::SoundOn() {
    if (isMusicOn) eng::audio().setBackgroundMusicVolume(MusicSound);
    if (isSoundOn) eng::audio().setEffectsVolume(SFXSound);
}

// ---- host activity ---------------------------------------------------------------------------

bool NativeBridge::isInternetConnected() { return host::callStaticBool("NetworkisConnected"); }

void NativeBridge::QuitGame() { host::callStaticMethod("QuitGame", "(I)V", {int32_t{0}}); }

void NativeBridge::openShareGameLink(const std::string& link) {
    host::callStaticMethod("ShareGameLink", "(Ljava/lang/String;)V", {link});
}

// ---- view scaling ----------------------------------------------------------------------------

void NativeBridge::GameAdsScaleSet(float scale, int32_t source) {
    const float current = GetStoredFloat("AdScale");
    gameLog(formatLine("Cur View Scale %f", static_cast<double>(current)));
    // A scale made from nonsense host values (a zero screen height, a banner taller than the
    // screen, NaN) would shrink the game to nothing or mirror it: such a value changes nothing,
    // and like an unchanged one it leaves only the first line in the log.
    if (!isUsableViewScale(scale)) return;
    if (current == scale) return;
    SetStoredFloat("AdScale", scale);
    gameLog(formatLine("set View Scale %f = %d", static_cast<double>(scale), source));
    getInstance();
    resetGameAdsScale();
}

void NativeBridge::resetGameAdsScale() { scaleRunningSceneToAdScale(1.0f); }
