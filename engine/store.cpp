#include "engine/store.h"
#include "engine/log.h"

#include "engine/files.h"
#include "engine/numbers.h"

#include <pugixml.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace eng {

namespace fs = std::filesystem;

// A plain cast of the variant's index, so reordering the enum or the variant alone would mislabel
// values in memory and in the file.
ValueType valueTypeOf(const StoreValue& v) { return static_cast<ValueType>(v.index()); }

// parseValue compares against these same words as literals; change a name in both places or saved
// files stop loading.
const char* valueTypeName(ValueType t) {
    switch (t) {
        case ValueType::Bool: return "bool";
        case ValueType::Int: return "int";
        case ValueType::Float: return "float";
        case ValueType::Double: return "double";
        case ValueType::String: return "string";
        case ValueType::Int64: return "int64";
    }
    return "string";
}

namespace {

constexpr const char* kRootName = "store";
constexpr const char* kEntryName = "entry";
// Written on the root element and required by parseStore. Raising it makes existing files count as
// corrupt, so they are moved aside and the store starts empty, unless parseStore learns to read
// both.
constexpr int kFormatVersion = 1;

// ---- Text escaping -------------------------------------------------------------------------------

// Length of the well-formed UTF-8 sequence at s[i] (its code point in cp), or 0 if there is none.
size_t decodeUtf8(std::string_view s, size_t i, std::uint32_t& cp) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    size_t len = 0;
    // The smallest code point that needs this many bytes; anything below it is an overlong form,
    // rejected at the end.
    std::uint32_t lowest = 0;
    if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1Fu, lowest = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0Fu, lowest = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07u, lowest = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to s[i + len - 1]; a sequence cut off by the end
    // of the text counts as invalid.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: for C3 A9 the lead byte leaves 3, and 3 << 6 |
        // 0x29 is 0xE9.
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    // C0 80, for example, decodes to 0, below its lowest value 0x80. Surrogates and values past
    // the Unicode range are refused too, so their bytes get escaped one by one.
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool isPrintable(std::uint32_t cp) {
    return cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F) && cp != 0xFFFE && cp != 0xFFFF;
}

void appendHexEscape(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// The result never contains a NUL or other control byte, which lets serializeStore pass it on as a
// C string without losing its tail.
std::string escapeText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        std::uint32_t cp = 0;
        const size_t len = decodeUtf8(s, i, cp);
        if (len == 0) {
            appendHexEscape(out, static_cast<unsigned char>(s[i]));
            // Steps over one byte only, so valid text right after a bad byte is kept: E2 41
            // becomes \xE2A, which reads back as E2 and the letter A because an escape takes
            // exactly two digits.
            ++i;
            continue;
        }
        if (cp == '\\') {
            // Without doubling, the four characters \x41 typed as text would read back as the
            // single letter A.
            out += "\\\\";
        } else if (!isPrintable(cp)) {
            // Escapes the whole sequence, not just its first byte: U+0085 is C2 85 and becomes
            // \xC2\x85.
            for (size_t k = 0; k < len; ++k) appendHexEscape(out, static_cast<unsigned char>(s[i + k]));
        } else {
            out.append(s.substr(i, len));
        }
        i += len;
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The inverse of escapeText. A lone backslash at the end, an unknown escape or a missing hex digit
// gives nullopt, so a damaged text is reported instead of being half decoded.
std::optional<std::string> unescapeText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '\\') {
            out += '\\';
            i += 1;
        } else if (i + 3 < s.size() && s[i + 1] == 'x' && hexDigit(s[i + 2]) >= 0 && hexDigit(s[i + 3]) >= 0) {
            out += static_cast<char>(hexDigit(s[i + 2]) * 16 + hexDigit(s[i + 3]));
            // Three here and one from the loop's own step pass the four characters of the escape;
            // \x41 gave 4 * 16 + 1 = 65, the letter A.
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// ---- Values as text ------------------------------------------------------------------------------

template <class T>
std::string formatNumber(T v) {
    // Long enough for the shortest form of any double and for every 64-bit integer, so the error
    // code needs no check.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class T>
bool parseNumber(std::string_view s, T& out) {
    if constexpr (std::is_floating_point_v<T>)
        return parseDecimal(s, out);
    else
        return parseWhole(s, out);
}

std::string formatValue(const StoreValue& v) {
    switch (valueTypeOf(v)) {
        case ValueType::Bool: return std::get<bool>(v) ? "true" : "false";
        case ValueType::Int: return formatNumber(std::get<std::int32_t>(v));
        case ValueType::Float: return formatNumber(std::get<float>(v));
        case ValueType::Double: return formatNumber(std::get<double>(v));
        case ValueType::String: return escapeText(std::get<std::string>(v));
        case ValueType::Int64: return formatNumber(std::get<std::int64_t>(v));
    }
    return {};
}

// The inverse of formatValue. An unknown type name and a text that does not fit its type both give
// nullopt; no other type is tried, so a value cannot silently change type on loading.
std::optional<StoreValue> parseValue(std::string_view type, std::string_view text) {
    if (type == "bool") {
        if (text == "true") return StoreValue(true);
        if (text == "false") return StoreValue(false);
        return std::nullopt;
    }
    if (type == "int") {
        std::int32_t v = 0;
        if (parseNumber(text, v)) return StoreValue(v);
        return std::nullopt;
    }
    if (type == "int64") {
        std::int64_t v = 0;
        if (parseNumber(text, v)) return StoreValue(v);
        return std::nullopt;
    }
    if (type == "float") {
        float v = 0.f;
        if (parseNumber(text, v)) return StoreValue(v);
        return std::nullopt;
    }
    if (type == "double") {
        double v = 0.0;
        if (parseNumber(text, v)) return StoreValue(v);
        return std::nullopt;
    }
    if (type == "string") {
        if (auto s = unescapeText(text)) return StoreValue(std::move(*s));
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- Files ---------------------------------------------------------------------------------------

enum class ReadStatus { Ok, Missing, Unreadable };

// A store file larger than this is not one the game wrote (it keeps a few dozen short values):
// it is treated as corrupt rather than read into memory.
constexpr std::uint64_t kLargestStoreFile = std::uint64_t{16} << 20;

// Sets why only for Unreadable. Missing is kept apart because load() must not try to move aside a
// file that is not there.
ReadStatus readWholeFile(const std::string& path, std::string& out, std::string& why) {
    const FileRead r = readRegularFile(path, kLargestStoreFile, out);
    if (r.result == ReadResult::Ok) return ReadStatus::Ok;
    if (r.result == ReadResult::Missing) return ReadStatus::Missing;
    why = r.why;
    return ReadStatus::Unreadable;
}

// Parses the file's text into values; returns the reason on failure.
// The first NUL the text holds, as a byte or as an XML character reference (&#0;, &#x00;), which the
// XML reader would turn into the end of the key or value it sits in.
std::optional<size_t> findNul(std::string_view text) {
    if (const size_t byte = text.find('\0'); byte != std::string_view::npos) return byte;
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        size_t i = at + 2;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex) ++i;
        const size_t digits = i;
        while (i < text.size() && text[i] == '0') ++i;
        if (i > digits && i < text.size() && text[i] == ';') return at;
    }
    return std::nullopt;
}

// Returns nullopt on success and the reason on failure. Entries are added as they are read, so
// after a failure the map may be partly filled and the caller must discard it.
std::optional<std::string> parseStore(const std::string& text, std::map<std::string, StoreValue>& values) {
    if (const std::optional<size_t> nul = findNul(text))
        return "a NUL character at byte " + std::to_string(*nul) + " would cut a key or value short";
    pugi::xml_document doc;
    // parse_declaration keeps the <?xml ...?> line as a node, which is why the loop below has to
    // skip it.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    if (!parsed) return std::string("XML error at byte ") + std::to_string(parsed.offset) + ": " + parsed.description();

    pugi::xml_node root;
    for (pugi::xml_node n : doc.children()) {
        if (n.type() == pugi::node_declaration) continue;
        // root is already set when a second top-level element turns up, so that is refused as
        // well.
        if (n.type() != pugi::node_element || root) return std::string("unexpected content at top level");
        root = n;
    }
    if (!root || std::string_view(root.name()) != kRootName) return std::string("no <store> element");
    // A missing version attribute reads as -1 and fails the comparison like a wrong number.
    if (root.attribute("version").as_int(-1) != kFormatVersion) return std::string("unknown format version");

    for (pugi::xml_node n : root.children()) {
        if (n.type() == pugi::node_comment) continue;
        if (n.type() != pugi::node_element || std::string_view(n.name()) != kEntryName)
            return std::string("unexpected content in <store>");
        const pugi::xml_attribute keyAttr = n.attribute("key");
        const pugi::xml_attribute typeAttr = n.attribute("type");
        const pugi::xml_attribute valueAttr = n.attribute("value");
        if (!keyAttr || !typeAttr || !valueAttr) return std::string("entry without key, type or value");
        std::optional<std::string> key = unescapeText(keyAttr.value());
        if (!key) return std::string("bad escape in a key");
        std::optional<StoreValue> value = parseValue(typeAttr.value(), valueAttr.value());
        if (!value) return "bad " + std::string(typeAttr.value()) + " value for key \"" + keyAttr.value() + "\"";
        // emplace refuses a key that is already there. Keys are compared after unescaping, so "A"
        // and "\x41" clash; the message uses the attribute's text because key has been moved from
        // by then.
        if (!values.emplace(std::move(*key), std::move(*value)).second)
            return "key \"" + std::string(keyAttr.value()) + "\" appears twice";
    }
    return std::nullopt;
}

// Walks the map in key order, so equal contents give equal text whatever order the keys were set
// in.
std::string serializeStore(const std::map<std::string, StoreValue>& values) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(kRootName);
    root.append_attribute("version") = kFormatVersion;
    for (const auto& [key, value] : values) {
        pugi::xml_node e = root.append_child(kEntryName);
        e.append_attribute("key") = escapeText(key).c_str();
        e.append_attribute("type") = valueTypeName(valueTypeOf(value));
        e.append_attribute("value") = formatValue(value).c_str();
    }
    // pugixml hands over its output in pieces; they are joined here so the file is written from
    // one complete string.
    struct StringWriter : pugi::xml_writer {
        std::string text;
        void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    return writer.text;
}

}  // namespace

// ---- KeyValueStore -------------------------------------------------------------------------------

KeyValueStore::KeyValueStore(std::string filePath) : path_(std::move(filePath)) {
    if (!path_.empty()) load();
}

void KeyValueStore::load() {
    std::string text;
    std::string why;
    switch (readWholeFile(path_, text, why)) {
        case ReadStatus::Missing: return;
        case ReadStatus::Unreadable: moveAsideBadFile("cannot be read (" + why + ")"); return;
        case ReadStatus::Ok: break;
    }
    // Parsed into a local map so that a failure halfway leaves values_ empty, not holding the
    // entries before the bad one.
    std::map<std::string, StoreValue> parsed;
    if (std::optional<std::string> error = parseStore(text, parsed)) {
        moveAsideBadFile("is corrupt (" + *error + ")");
        return;
    }
    // changed_ stays false: memory and file now agree, so a flush straight after loading writes
    // nothing.
    values_ = std::move(parsed);
}

bool KeyValueStore::moveAsideBadFile(const std::string& reason) {
    std::error_code ec;
    for (int n = 1; n < 1000000; ++n) {
        const std::string aside = path_ + ".corrupt-" + std::to_string(n);
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            badFilePending_ = false;
            logFormat(LogLevel::Warn, "store: %s %s; moved it to %s and started empty", path_.c_str(), reason.c_str(),
                         aside.c_str());
            return true;
        }
        const int err = errno;
        badFilePending_ = true;
        logFormat(LogLevel::Warn, "store: %s %s and could not be moved aside (%s); it will not be overwritten",
                     path_.c_str(), reason.c_str(), std::strerror(err));
        return false;
    }
    badFilePending_ = true;
    logFormat(LogLevel::Warn, "store: %s %s and no free name to move it to", path_.c_str(), reason.c_str());
    return false;
}

template <class T>
T KeyValueStore::get(const std::string& key, T def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    // Only an exact type match counts, with no conversion: after setInt("k", 1), getFloat("k",
    // 2.f) returns 2.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

bool KeyValueStore::getBool(const std::string& key, bool def) const { return get<bool>(key, def); }
int KeyValueStore::getInt(const std::string& key, int def) const { return get<std::int32_t>(key, def); }
float KeyValueStore::getFloat(const std::string& key, float def) const { return get<float>(key, def); }
double KeyValueStore::getDouble(const std::string& key, double def) const { return get<double>(key, def); }
std::string KeyValueStore::getString(const std::string& key, const std::string& def) const {
    return get<std::string>(key, def);
}

std::int64_t KeyValueStore::getInt64(const std::string& key, std::int64_t def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (const auto* wide = std::get_if<std::int64_t>(&it->second)) return *wide;
    // Needed because setInt64 stores small values as ints: after setInt64("k", 5) the map holds an
    // int32, and this branch widens it back.
    if (const auto* narrow = std::get_if<std::int32_t>(&it->second)) return *narrow;
    return def;
}

namespace {

// Whether the file would hold the same entry for both: the same type and the same value, numbers
// compared by their bits (0.0 and -0.0 are written differently) except that every NaN is "nan".
bool sameStoredValue(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) return false;
    // Plain == would call 0.0 and -0.0 equal and lose that change, and would call NaN different
    // from itself and cause a write on every set.
    const auto sameFloating = [](auto x, auto y) {
        if (std::isnan(x) && std::isnan(y)) return true;
        return std::memcmp(&x, &y, sizeof x) == 0;
    };
    if (const auto* f = std::get_if<float>(&a)) return sameFloating(*f, std::get<float>(b));
    if (const auto* d = std::get_if<double>(&a)) return sameFloating(*d, std::get<double>(b));
    return a == b;
}

}  // namespace

void KeyValueStore::set(const std::string& key, StoreValue value) {
    // Inserts a copy only if the key is new, so value is still intact for the comparison and move
    // below.
    const auto [slot, added] = values_.try_emplace(key, value);
    if (added) {
        changed_ = true;
    } else if (!sameStoredValue(slot->second, value)) {
        slot->second = std::move(value);
        changed_ = true;
    }
    // Runs even when the value was already stored, so observers see every set, while changed_
    // tracks only real differences.
    if (observer_) {
        // A copy, so an observer that replaces itself (or reads the store) stays safe.
        const WriteObserver observer = observer_;
        // An observer that sets the same key again would otherwise change the value it is being
        // shown.
        const StoreValue copy = slot->second;
        observer(key, copy);
    }
}

void KeyValueStore::setBool(const std::string& key, bool value) { set(key, StoreValue(value)); }
void KeyValueStore::setInt(const std::string& key, int value) { set(key, StoreValue(std::int32_t{value})); }
void KeyValueStore::setFloat(const std::string& key, float value) { set(key, StoreValue(value)); }
void KeyValueStore::setDouble(const std::string& key, double value) { set(key, StoreValue(value)); }
void KeyValueStore::setString(const std::string& key, const std::string& value) { set(key, StoreValue(value)); }
void KeyValueStore::setInt64(const std::string& key, std::int64_t value) {
    // 2147483647 is still stored as an int, 2147483648 as an int64. Crossing that line changes the
    // key's type, after which getInt gives its default.
    if (value >= INT32_MIN && value <= INT32_MAX) set(key, StoreValue(static_cast<std::int32_t>(value)));
    else set(key, StoreValue(value));
}

std::vector<KeyValueStore::Entry> KeyValueStore::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back(Entry{key, valueTypeOf(value), value});
    return out;
}

bool KeyValueStore::flush() {
    if (path_.empty() || openBatches_ > 0) return true;
    std::error_code ec;
    if (badFilePending_ && fs::exists(fs::symlink_status(path_, ec)) &&
        !moveAsideBadFile("is still the unreadable old store")) {
        logFormat(LogLevel::Error, "store: could not save %s: the bad old file is in the way", path_.c_str());
        return false;
    }
    badFilePending_ = false;
    if (!changed_) return true;

    // The file and the folder are synced before this returns; a failure leaves the change to write again.
    std::string why;
    if (!writeFileReplacing(path_, serializeStore(values_), Replacing{path_ + ".tmp", true}, &why)) {
        logFormat(LogLevel::Error, "store: could not save %s: %s", path_.c_str(), why.c_str());
        return false;
    }
    changed_ = false;
    ++fileWrites_;
    return true;
}

KeyValueStore::Batch::Batch(KeyValueStore& store) : store_(&store) { ++store_->openBatches_; }

// The result of the final flush is dropped here; call end() to learn whether the write failed.
KeyValueStore::Batch::~Batch() { end(); }

bool KeyValueStore::Batch::end() {
    // Clearing the pointer makes a second end(), or the destructor after end(), do nothing, so the
    // count drops once per batch.
    KeyValueStore* s = std::exchange(store_, nullptr);
    // The count can only be 0 here if the store was reopened (openStore) inside the batch.
    if (!s || s->openBatches_ == 0) return true;
    // The count must drop before flush(), which returns early while any batch is open. With two
    // nested batches the inner end goes from 2 to 1 and returns true; the outer goes from 1 to 0
    // and writes.
    return --s->openBatches_ > 0 || s->flush();
}

// ---- The process-wide store ----------------------------------------------------------------------

void openStore(const std::string& filePath) {
    KeyValueStore& s = store();
    // Copied out first, because the assignment below overwrites the observer with the new store's
    // empty one.
    KeyValueStore::WriteObserver observer = s.writeObserver();
    // Assigns into the same object, so references from store() stay valid. The file is loaded
    // before the assignment, which also resets the open batch count and fileWrites() to 0.
    s = KeyValueStore(filePath);
    s.setWriteObserver(std::move(observer));
}

}  // namespace eng
