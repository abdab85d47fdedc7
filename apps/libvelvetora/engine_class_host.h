// The engine class's static methods that the library calls: what a host provides besides its
// activity's methods.
//
//   static byte[] readAsset(String path)      an asset's bytes, null when it is not there; called on
//                                             the frame thread and on the picture worker's thread
//   static void openURL(String url)           a link the game opens; frame thread
//   static void log(int level, String line)   one log line (3 debug, 4 info, 5 warn, 6 error, as
//                                             Android's priorities); any thread
//
// Each is looked up once, when the library is loaded (the engine class is found with the loader
// that loaded the library); a method that is not there is simply not used: no reader, no link
// opener, and log lines on stderr. An exception a method throws is cleared and the call counts as
// failed (the asset as missing, the link as not opened, the line written to stderr instead).
#pragma once

#include <jni.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/asset_source.h"
#include "engine/log.h"

namespace embedded::jni {

class EngineClassHost {
public:
    // Finds the class with env (JNI_OnLoad's); a class that is not there has no methods.
    EngineClassHost(JavaVM* vm, JNIEnv* env, const std::string& dottedClass);
    ~EngineClassHost();
    EngineClassHost(const EngineClassHost&) = delete;
    EngineClassHost& operator=(const EngineClassHost&) = delete;

    bool hasReadAsset() const { return readAsset_ != nullptr; }
    bool hasOpenURL() const { return openURL_ != nullptr; }
    bool hasLog() const { return log_ != nullptr; }

    // readAsset's bytes (any thread: one without a Java environment is attached); false with the
    // reason when there are none.
    bool readAsset(const std::string& path, std::vector<std::uint8_t>& out, std::string& why) const;
    // False when the method is not there or threw.
    bool openURL(const std::string& url) const;
    bool log(eng::LogLevel level, const std::string& line) const;

    // The assets as the engine reads them, through readAsset; null without the method.
    std::shared_ptr<const eng::AssetSource> assetSource() const;

private:
    JavaVM* vm_ = nullptr;
    jclass class_ = nullptr;  // a global reference
    jmethodID readAsset_ = nullptr;
    jmethodID openURL_ = nullptr;
    jmethodID log_ = nullptr;
};

}  // namespace embedded::jni
