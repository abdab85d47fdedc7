#include "engine/backends/sdl_png_file.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/files.h"

namespace eng::backends {

namespace {

// An SDL stream into a growing buffer.
struct MemoryOut {
    std::vector<char> bytes;
    size_t at = 0;
};

MemoryOut* outOf(SDL_RWops* rw) { return static_cast<MemoryOut*>(rw->hidden.unknown.data1); }

Sint64 memorySize(SDL_RWops* rw) { return static_cast<Sint64>(outOf(rw)->bytes.size()); }

Sint64 memorySeek(SDL_RWops* rw, Sint64 offset, int whence) {
    MemoryOut* m = outOf(rw);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(m->at)
                                                                          : static_cast<Sint64>(m->bytes.size());
    const Sint64 to = base + offset;
    if (to < 0) return -1;
    m->at = static_cast<size_t>(to);
    return to;
}

size_t memoryRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t memoryWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    MemoryOut* m = outOf(rw);
    const size_t n = size * count;
    if (m->bytes.size() < m->at + n) m->bytes.resize(m->at + n);
    std::memcpy(m->bytes.data() + m->at, data, n);
    m->at += n;
    return count;
}

int memoryClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

bool savePngFile(SDL_Surface* surface, const std::string& path, std::string* why) {
    MemoryOut out;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        if (why) *why = SDL_GetError();
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = memorySize;
    rw->seek = memorySeek;
    rw->read = memoryRead;
    rw->write = memoryWrite;
    rw->close = memoryClose;
    if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
        if (why) *why = std::string("cannot encode the picture: ") + SDL_GetError();
        return false;
    }
    return writeFileReplacing(path, std::string_view(out.bytes.data(), out.bytes.size()), why);
}

}  // namespace eng::backends
