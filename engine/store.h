// The persistent key-value store: typed settings by text key, saved to one XML file.
//
// Every value keeps its type, in memory and in the file: reading a key as another type than the one
// it was last written with gives the caller's default, exactly like a key that was never written.
// Writes stay in memory until flush(), which replaces the file atomically: the new contents go to
// "<file>.tmp" in the same folder, are synced to disk and renamed over the file, then the folder is
// synced. A crash at any moment leaves either the old file or the new one, never a torn mix.
// flush() writes only when a value changed since the file was last written or read: a set of the
// value a key already holds, with the same type, changes nothing (0.0 and -0.0 differ, as their text
// in the file does; every NaN is the same "nan"), so flushing after it costs no write and no sync.
// A batch (KeyValueStore::Batch) gathers several flushed sets into one replacement of the file.
//
// Loading never throws and never loses data: a missing file reads as an empty store; a file that
// cannot be read or parsed (garbage, truncated XML, a value that does not fit its type, a NUL
// character written as a byte or as a character reference such as "&#0;", which would cut a key or
// value short) also reads as empty, as does one that is not a regular file or is larger than
// 16 MiB (never read into memory); each such file is and is first renamed to "<file>.corrupt-<n>" (the lowest n not taken) with one line on
// stderr, so the next flush cannot overwrite it. If even the rename fails, flush() refuses to write
// (returns false) until the bad file has been moved aside.
//
// File format (UTF-8):
//   <?xml version="1.0"?>
//   <store version="1">
//     <entry key="SFXSound" type="float" value="0.7" />
//   </store>
// type is one of bool, int, float, double, string, int64. Booleans are "true"/"false"; numbers are the
// shortest text that reads back to the same value ("inf", "-inf" and "nan" included). Keys and text
// values are arbitrary byte strings: a backslash is written "\\", and every byte that is not part of
// printable UTF-8 (control characters, invalid sequences, U+0080..U+009F, U+FFFE, U+FFFF) is
// written as "\xHH"; XML's own escaping does the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace eng {

static_assert(std::is_same_v<int, std::int32_t>, "the store's ints are 32-bit");

// The index of each alternative in StoreValue matches its ValueType.
enum class ValueType { Bool, Int, Float, Double, String, Int64 };
using StoreValue = std::variant<bool, std::int32_t, float, double, std::string, std::int64_t>;

ValueType valueTypeOf(const StoreValue& v);
// "bool", "int", "float", "double", "string" or "int64": the names used in the file.
const char* valueTypeName(ValueType t);

// The store file's name inside the writable folder; the app opens it there.
inline constexpr const char* kStoreFileName = "UserDefault.xml";

class KeyValueStore {
public:
    struct Entry {
        std::string key;
        ValueType type;
        StoreValue value;
    };
    using WriteObserver = std::function<void(const std::string& key, const StoreValue& value)>;

    // An in-memory store with no file: flush() succeeds and writes nothing.
    KeyValueStore() = default;
    // Loads filePath (see the top of this file for missing and corrupt files). An empty path gives
    // an in-memory store.
    explicit KeyValueStore(std::string filePath);

    KeyValueStore(KeyValueStore&&) = default;
    KeyValueStore& operator=(KeyValueStore&&) = default;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    double getDouble(const std::string& key, double def = 0.0) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    // A 64-bit integer: one stored as int64, or as int (a narrower value written earlier reads on).
    std::int64_t getInt64(const std::string& key, std::int64_t def = 0) const;

    // Each set replaces the key's value and type, then tells the write observer.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    // Stored as an int while the value fits 32 bits (so files stay readable by readers of ints
    // alone), as an int64 beyond.
    void setInt64(const std::string& key, std::int64_t value);

    bool contains(const std::string& key) const { return values_.count(key) != 0; }

    // Makes every write so far durable (see the top of this file); with nothing changed it writes
    // nothing. Inside a batch it only returns true: the batch's end writes. Returns false, with one
    // line on stderr, if the file could not be replaced; the old file is then left as it was, and
    // the next flush tries again.
    bool flush();

    // How many times this store has replaced its file (each time one synced file and one synced
    // folder). Failed flushes and flushes with nothing to write do not count.
    std::uint64_t fileWrites() const { return fileWrites_; }

    // Several writes that reach the file together, in one replacement: while a batch is open,
    // flush() writes nothing; ending the outermost batch flushes once. A crash before that end
    // leaves the file as it was before the batch, one during it the old file or the new one.
    // Batches nest; the store must outlive its batches.
    //
    //   KeyValueStore::Batch seeding(store());
    //   store().setBool("isSoundOn", true);
    //   store().flush();        // deferred
    //   ...
    //   seeding.end();          // one write of everything above
    class Batch {
    public:
        explicit Batch(KeyValueStore& store);
        // Ends the batch if end() was not called.
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends the batch; the outermost one flushes and returns what flush() returns. Later calls,
        // and an inner batch's end, return true.
        bool end();

    private:
        KeyValueStore* store_;
    };

    // Every key with its type and value, sorted by key (byte order).
    std::vector<Entry> entries() const;

    // Called after every set, with the key and the new value. Pass nullptr to remove it.
    void setWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }
    const WriteObserver& writeObserver() const { return observer_; }

    // "" for an in-memory store.
    const std::string& filePath() const { return path_; }

private:
    template <class T>
    T get(const std::string& key, T def) const;
    void set(const std::string& key, StoreValue value);
    void load();
    bool moveAsideBadFile(const std::string& reason);

    std::string path_;
    std::map<std::string, StoreValue> values_;
    WriteObserver observer_;
    // The file at path_ is bad but could not be renamed aside yet: flushing would destroy it.
    bool badFilePending_ = false;
    // A value differs from what the file held when it was last written or read.
    bool changed_ = false;
    std::uint64_t fileWrites_ = 0;
    int openBatches_ = 0;
};

// The current engine's store (engine.h). Until openStore() is called it is an in-memory store with no file.
KeyValueStore& store();
// (Re)opens the current engine's store on filePath ("" gives an in-memory store). Writes of the previous
// store that were not flushed are dropped, as at the end of a process. The object behind store()
// stays the same (references to it remain valid) and keeps its write observer.
void openStore(const std::string& filePath);

}  // namespace eng
