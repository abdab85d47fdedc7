// The store file: any bytes either load (then saving and loading again gives the very same
// entries, and saving that gives the very same bytes) or are moved aside as corrupt, leaving an
// empty store; nothing in between, nothing lost.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/files.h"
#include "engine/store.h"

namespace {

namespace fs = std::filesystem;

// The run's own folder in the temporary directory, removed when the run ends (libFuzzer ends a
// run with exit, after its last input or at its time limit, and exit ends static objects).
struct RunFolder {
    fs::path dir = fs::temp_directory_path() / ("velvetora-fuzz-store-" + std::to_string(::getpid()));
    RunFolder() { fs::create_directories(dir); }
    ~RunFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
};

const fs::path& folder() {
    static const RunFolder run;
    return run.dir;
}

bool same(const eng::StoreValue& a, const eng::StoreValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* f = std::get_if<float>(&a)) return std::isnan(*f) ? std::isnan(std::get<float>(b)) : *f == std::get<float>(b);
    if (const auto* d = std::get_if<double>(&a)) return std::isnan(*d) ? std::isnan(std::get<double>(b)) : *d == std::get<double>(b);
    return a == b;
}

std::string readBack(const std::string& path) {
    std::string text;
    eng::readRegularFile(path, std::uint64_t{64} << 20, text);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fs::remove_all(folder());
    fs::create_directories(folder());
    const std::string path = (folder() / eng::kStoreFileName).string();
    std::string why;
    if (!eng::writeFileReplacing(path, std::string_view(reinterpret_cast<const char*>(data), size), &why)) return 0;

    eng::KeyValueStore first(path);
    if (!fs::exists(path)) {  // corrupt: moved aside whole, and the store is empty
        if (!first.entries().empty() || readBack(path + ".corrupt-1").size() != size) std::abort();
        return 0;
    }
    if (!first.flush()) std::abort();
    const std::string saved = readBack(path);
    const eng::KeyValueStore second(path);
    const auto a = first.entries(), b = second.entries();
    if (a.size() != b.size() || !fs::exists(path)) std::abort();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].type != b[i].type || !same(a[i].value, b[i].value)) std::abort();
    eng::KeyValueStore third(path);
    if (!third.flush() || readBack(path) != saved) std::abort();
    return 0;
}
