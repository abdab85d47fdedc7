#include "engine/store.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using eng::KeyValueStore;
using eng::StoreValue;
using eng::ValueType;

namespace {

// A fresh folder per test, removed afterwards.
class StoreTest : public ::testing::Test {
protected:
    // The process id and the test's full name keep runs at the same time out of each other's
    // folders.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("velvetora-store-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        // A run that died may have left a folder of the same name; its files must not be taken for
        // this test's.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / eng::kStoreFileName).string();
    }
    // An observer set by a test may hold references to that test's locals, and it stays on the
    // process store across openStore. It has to go before another test sets a value there.
    void TearDown() override {
        eng::openStore("");
        eng::store().setWriteObserver(nullptr);
        std::error_code ec;
        // With an error code the removal cannot throw, so a folder that resists deletion does not
        // fail the test.
        fs::remove_all(dir_, ec);
    }

    // Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an
    // empty text, which then differs from the contents a test expects.
    static std::string readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void writeBytes(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // The file an earlier run left ("AdCounter" = 1); its bytes.
    std::string earlierFile() const {
        KeyValueStore s(path_);
        s.setInt("AdCounter", 1);
        EXPECT_TRUE(s.flush());
        return readBytes(path_);
    }
    std::vector<std::string> folderNames() const {
        // Directory order is unspecified, hence the sort. Temp files and files moved aside are
        // listed as well, so a match with a single name proves that nothing was left over.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::string path_;
};

// Exact equality, telling -0 from 0 and accepting NaN == NaN.
template <class T>
bool sameBits(T a, T b) {
    // NaNs may differ in sign or payload, and the bit comparison below would call them different,
    // so they are settled first.
    if (std::isnan(a) && std::isnan(b)) return true;
    // 0.f == -0.f is true, yet their bits are 0x00000000 and 0x80000000. Comparing as an integer
    // of the same size tells them apart.
    return std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(a) ==
           std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(b);
}

// The alternative must match first: int 1 and bool true are different values here, and std::get
// would throw if b held another type than a.
bool sameValue(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) return false;
    if (auto f = std::get_if<float>(&a)) return sameBits(*f, std::get<float>(b));
    if (auto d = std::get_if<double>(&a)) return sameBits(*d, std::get<double>(b));
    return a == b;
}

using namespace std::string_literals;

// Keys and text values that tend to break hand-made escaping.
const std::vector<std::string> kAwkwardTexts = {
    ""s,
    "plain"s,
    "  leading and trailing spaces  "s,
    "   "s,
    "tab\there\r\nnew line\n"s,
    "xml <tag attr=\"v\"> & 'quotes' ]]> &amp;"s,
    "back\\slash \\x41 \\\\ \\"s,
    "nul\0inside"s,
    "\x01\x1f\x7f"s,
    "caf\xC3\xA9 \xE2\x9C\xA8 \xF0\x9F\x92\x85"s,     // accented letter, sparkle, nail polish
    "\xC2\x85 next line, \xEF\xBF\xBE non-character"s,  // C1 control and U+FFFE
    "\xFF\xFE broken \xC0\x80 overlong \xED\xA0\x80 surrogate \xE2\x82"s,
    std::string(3000, 'k'),
};

TEST_F(StoreTest, EveryTypeRoundTripsExactlyThroughTheFile) {
    const float fMin = std::numeric_limits<float>::denorm_min();
    const double dMin = std::numeric_limits<double>::denorm_min();
    const std::vector<std::pair<std::string, StoreValue>> values = {
        {"b true", true},
        {"b false", false},
        {"i zero", std::int32_t{0}},
        {"i min", std::numeric_limits<std::int32_t>::min()},
        {"i max", std::numeric_limits<std::int32_t>::max()},
        {"i neg", std::int32_t{-1}},
        {"l min", std::numeric_limits<std::int64_t>::min()},
        {"l max", std::numeric_limits<std::int64_t>::max()},
        {"f 0.7", 0.7f},
        {"f 0.1", 0.1f},
        {"f third", 1.f / 3.f},
        {"f -0", -0.f},
        {"f denorm", fMin},
        {"f max", std::numeric_limits<float>::max()},
        {"f lowest", std::numeric_limits<float>::lowest()},
        {"f inf", std::numeric_limits<float>::infinity()},
        {"f -inf", -std::numeric_limits<float>::infinity()},
        {"f nan", std::numeric_limits<float>::quiet_NaN()},
        {"d 0.1", 0.1},
        {"d third", 1.0 / 3.0},
        {"d -0", -0.0},
        {"d denorm", dMin},
        {"d max", std::numeric_limits<double>::max()},
        {"d big int", 9007199254740993.0},
        {"d inf", std::numeric_limits<double>::infinity()},
        {"d nan", std::numeric_limits<double>::quiet_NaN()},
    };
    {
        KeyValueStore s(path_);
        for (const auto& [k, v] : values) {
            std::visit(
                [&, key = k](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, bool>) s.setBool(key, x);
                    if constexpr (std::is_same_v<T, std::int32_t>) s.setInt(key, x);
                    if constexpr (std::is_same_v<T, float>) s.setFloat(key, x);
                    if constexpr (std::is_same_v<T, double>) s.setDouble(key, x);
                    if constexpr (std::is_same_v<T, std::int64_t>) s.setInt64(key, x);
                },
                v);
        }
        // Awkward texts both as keys and as values.
        for (size_t i = 0; i < kAwkwardTexts.size(); ++i) {
            s.setString(kAwkwardTexts[i], kAwkwardTexts[kAwkwardTexts.size() - 1 - i]);
            s.setString("value " + std::to_string(i), kAwkwardTexts[i]);
        }
        ASSERT_TRUE(s.flush());
    }

    const KeyValueStore back(path_);
    for (const auto& [k, v] : values) {
        const auto entries = back.entries();
        const std::string& key = k;  // a structured binding is not captured by every compiler
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.key == key; });
        ASSERT_NE(it, entries.end()) << k;
        EXPECT_EQ(it->type, eng::valueTypeOf(v)) << k;
        EXPECT_TRUE(sameValue(it->value, v)) << k;
    }
    EXPECT_TRUE(back.getBool("b true"));
    EXPECT_EQ(back.getInt("i min"), std::numeric_limits<int>::min());
    EXPECT_TRUE(sameBits(back.getFloat("f -0", 1.f), -0.f));
    EXPECT_EQ(back.getFloat("f denorm"), fMin);
    EXPECT_EQ(back.getDouble("d third"), 1.0 / 3.0);
    EXPECT_TRUE(std::isnan(back.getFloat("f nan")));
    for (size_t i = 0; i < kAwkwardTexts.size(); ++i) {
        EXPECT_EQ(back.getString(kAwkwardTexts[i], "absent"), kAwkwardTexts[kAwkwardTexts.size() - 1 - i]) << i;
        EXPECT_EQ(back.getString("value " + std::to_string(i), "absent"), kAwkwardTexts[i]) << i;
    }
    EXPECT_EQ(back.entries().size(), values.size() + 2 * kAwkwardTexts.size());
}

TEST_F(StoreTest, EntriesAreSortedByKeyWithTheirTypes) {
    KeyValueStore s(path_);
    s.setString("zeta", "z");
    s.setDouble("alpha", 2.5);
    s.setBool("Mid", true);
    s.setInt("beta", 7);
    s.setFloat("beta", 1.5f);  // a later write of another type replaces the type too
    const auto entries = s.entries();
    std::vector<std::string> keys;
    std::vector<ValueType> types;
    for (const auto& e : entries) keys.push_back(e.key), types.push_back(e.type);
    // Keys sort by their bytes: the capital M comes before every lower-case letter.
    EXPECT_EQ(keys, (std::vector<std::string>{"Mid", "alpha", "beta", "zeta"}));
    EXPECT_EQ(types, (std::vector<ValueType>{ValueType::Bool, ValueType::Double, ValueType::Float, ValueType::String}));
    EXPECT_EQ(std::get<float>(entries[2].value), 1.5f);
}

TEST_F(StoreTest, ReadingAsAnotherTypeOrAnAbsentKeyGivesTheDefault) {
    KeyValueStore written(path_);
    // Each entry is its type's form of one, so a getter that converted between types would return
    // 1 where the default -5 is expected.
    written.setBool("bool", true);
    written.setInt("int", 1);
    written.setFloat("float", 1.f);
    written.setDouble("double", 1.0);
    written.setString("string", "1");
    ASSERT_TRUE(written.flush());
    // Checked in memory and again after a reload: the file must keep each value's type.
    const KeyValueStore reloaded(path_);
    // The cast gives both pointers the same type, which the braced list needs: written is not
    // const and reloaded is.
    for (const KeyValueStore* s : {static_cast<const KeyValueStore*>(&written), &reloaded}) {
        for (const std::string key : {"bool", "int", "float", "double", "string", "never written"}) {
            SCOPED_TRACE(key);
            EXPECT_EQ(s->getBool(key, false), key == "bool");
            EXPECT_EQ(s->getInt(key, -5), key == "int" ? 1 : -5);
            EXPECT_EQ(s->getFloat(key, -5.f), key == "float" ? 1.f : -5.f);
            EXPECT_EQ(s->getDouble(key, -5.0), key == "double" ? 1.0 : -5.0);
            EXPECT_EQ(s->getString(key, "def"), key == "string" ? "1" : "def");
        }
    }
    // The defaults when the caller gives none.
    EXPECT_FALSE(reloaded.getBool("int"));
    // The stored 1.0 is not converted to int 1; the type differs, and the built-in default 0 comes
    // back.
    EXPECT_EQ(reloaded.getInt("float"), 0);
    EXPECT_EQ(reloaded.getFloat("double"), 0.f);
    EXPECT_EQ(reloaded.getDouble("float"), 0.0);
    EXPECT_EQ(reloaded.getString("int"), "");
}

TEST_F(StoreTest, MissingFileReadsEmptyAndNothingIsWrittenBeforeFlush) {
    // A missing file is an ordinary first start, not a damaged store: it gives no entries and
    // setting values does not create it.
    KeyValueStore s(path_);
    EXPECT_TRUE(s.entries().empty());
    s.setInt("AdCounter", 42);
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_TRUE(KeyValueStore(path_).entries().empty());  // unflushed writes are not on disk
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(KeyValueStore(path_).getInt("AdCounter"), 42);
}

TEST_F(StoreTest, FlushReplacesTheFileAndLeavesNoTempFileBehind) {
    KeyValueStore s(path_);
    s.setString("nextAdmobTime", "1000");
    ASSERT_TRUE(s.flush());
    // The second flush finds a file already in place, so it tests replacing and not just creating.
    s.setString("nextAdmobTime", "2000");
    s.setBool("isMusicOn", true);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(folderNames(), std::vector<std::string>{eng::kStoreFileName});
    const KeyValueStore back(path_);
    EXPECT_EQ(back.getString("nextAdmobTime"), "2000");
    EXPECT_TRUE(back.getBool("isMusicOn"));
}

TEST_F(StoreTest, TornTempFileFromACrashIsIgnoredAndReplaced) {
    {
        KeyValueStore s(path_);
        s.setInt("old", 1);
        ASSERT_TRUE(s.flush());
    }
    // A crash in the middle of a later flush leaves half a temp file next to the intact old file.
    const std::string full = readBytes(path_);
    writeBytes(path_ + ".tmp", full.substr(0, full.size() / 2));

    KeyValueStore s(path_);
    // The intact file alone decides what is loaded; the half-written one beside it plays no part.
    EXPECT_EQ(s.getInt("old"), 1);
    s.setInt("new", 2);
    ASSERT_TRUE(s.flush());
    // The flush needed the temp name itself, so the torn file has been used up and only the
    // store's file is left.
    EXPECT_EQ(folderNames(), std::vector<std::string>{eng::kStoreFileName});
    EXPECT_EQ(KeyValueStore(path_).getInt("new"), 2);
}

TEST_F(StoreTest, FailingFlushReturnsFalseAndKeepsTheOldFile) {
    {
        KeyValueStore s(path_);
        s.setFloat("SFXSound", 0.7f);
        ASSERT_TRUE(s.flush());
    }
    const std::string before = readBytes(path_);

    // The temp file cannot be made: something that is not a file sits where it goes.
    fs::create_directories(path_ + ".tmp/blocker");
    KeyValueStore s(path_);
    // This changes memory only. The file still holds 0.7, which is what a failed flush has to
    // preserve.
    s.setFloat("SFXSound", 0.1f);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(s.flush());
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Counting line ends checks that a failure logs exactly one line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(readBytes(path_), before);
    EXPECT_EQ(KeyValueStore(path_).getFloat("SFXSound"), 0.7f);

    // The counter covers writes that succeeded, not attempts.
    EXPECT_EQ(s.fileWrites(), 0u);

    // Once the way is clear the same store saves: the change was not lost with the failure.
    fs::remove_all(path_ + ".tmp");
    // Nothing is set between the two flushes, so the success depends on the failed one having kept
    // the change marked as unsaved.
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.fileWrites(), 1u);
    EXPECT_EQ(KeyValueStore(path_).getFloat("SFXSound"), 0.1f);
}

TEST_F(StoreTest, FlushIntoAMissingFolderFails) {
    // The store does not create folders: the parent of its path has to exist, and the failed flush
    // leaves it missing.
    const std::string nowhere = (dir_ / "gone" / eng::kStoreFileName).string();
    KeyValueStore s(nowhere);
    s.setBool("x", true);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
    EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

TEST_F(StoreTest, FlushOfAnInMemoryStoreSucceedsAndWritesNothing) {
    // Built without a path, the store has nowhere to save. Flush still reports success, so callers
    // need no special case for it.
    KeyValueStore s;
    s.setInt("a", 1);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.getInt("a"), 1);
    EXPECT_TRUE(s.filePath().empty());
    EXPECT_TRUE(folderNames().empty());
}

struct CorruptCase {
    const char* name;
    // A std::string and not a char pointer, because some cases contain NUL bytes that would end a
    // C string early.
    std::string bytes;
};

// Wraps the entries in an otherwise well-formed file, so that a case built with it is rejected for
// the one fault it adds.
std::string entryFile(const std::string& entries, const std::string& version = "1") {
    return "<?xml version=\"1.0\"?>\n<store version=\"" + version + "\">\n" + entries + "</store>\n";
}

TEST_F(StoreTest, CorruptFileReadsEmptyAndIsMovedAsideWithItsBytes) {
    // A real file cut in half stands for a torn write.
    std::string valid;
    {
        KeyValueStore s(path_);
        s.setInt("AdCounter", 123);
        s.setString("nextAdmobTime", "99");
        ASSERT_TRUE(s.flush());
        valid = readBytes(path_);
        fs::remove(path_);
    }
    // One bad part rejects the whole file; entries that are sound by themselves are not kept. The
    // numeric limits are missed by the smallest step for int64, where 9223372036854775808 is one
    // above the maximum, while 4294967296 is 2^32 and far outside a 32-bit int.
    const std::vector<CorruptCase> cases = {
        {"garbage", "\x89\x01\xff binary garbage\0\x02"s},
        {"empty file", ""},
        {"truncated XML", valid.substr(0, valid.size() / 2)},
        {"no root", "<?xml version=\"1.0\"?>\n"},
        {"wrong root", "<settings version=\"1\"/>"},
        {"two roots", entryFile("") + "<store version=\"1\"/>"},
        {"unknown version", entryFile("", "2")},
        {"unknown type", entryFile("<entry key=\"a\" type=\"colour\" value=\"red\"/>")},
        {"int that is text", entryFile("<entry key=\"a\" type=\"int\" value=\"abc\"/>")},
        {"int out of range", entryFile("<entry key=\"a\" type=\"int\" value=\"4294967296\"/>")},
        {"int with trailing text", entryFile("<entry key=\"a\" type=\"int\" value=\"12px\"/>")},
        {"bool that is a number", entryFile("<entry key=\"a\" type=\"bool\" value=\"1\"/>")},
        {"float that is empty", entryFile("<entry key=\"a\" type=\"float\" value=\"\"/>")},
        {"double out of range", entryFile("<entry key=\"a\" type=\"double\" value=\"1e999\"/>")},
        {"bad escape", entryFile("<entry key=\"a\" type=\"string\" value=\"\\q\"/>")},
        {"half escape", entryFile("<entry key=\"a\\x4\" type=\"string\" value=\"\"/>")},
        {"missing value", entryFile("<entry key=\"a\" type=\"string\"/>")},
        {"duplicate key", entryFile("<entry key=\"a\" type=\"int\" value=\"1\"/><entry key=\"a\" type=\"int\" value=\"2\"/>")},
        {"stray element", entryFile("<value key=\"a\" type=\"int\" value=\"1\"/>")},
        {"stray text", entryFile("hello")},
        // The XML reader ends a text at a NUL: the rest of the key or value would vanish silently.
        {"NUL reference in a value", entryFile("<entry key=\"a\" type=\"string\" value=\"ab&#0;cd\"/>")},
        {"NUL hex reference in a key", entryFile("<entry key=\"a&#x0000;b\" type=\"int\" value=\"1\"/>")},
        {"NUL byte in a value", entryFile("<entry key=\"a\" type=\"string\" value=\"ab\0cd\"/>"s)},
        {"int64 out of range", entryFile("<entry key=\"a\" type=\"int64\" value=\"9223372036854775808\"/>")},
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty folder for each case makes the moved file's name predictable: it is .corrupt-1
        // every time.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        writeBytes(path_, c.bytes);

        ::testing::internal::CaptureStderr();
        // Loading happens in the constructor, and with it the logging and the move; hence the
        // capture of stderr around this line.
        KeyValueStore s(path_);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(s.entries().empty());
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_FALSE(fs::exists(path_));
        // The file is moved with its bytes as they were, leaving its contents available for a
        // rescue by hand.
        EXPECT_EQ(readBytes(path_ + ".corrupt-1"), c.bytes);

        // The store works normally afterwards and the moved file stays untouched.
        s.setInt("AdCounter", 5);
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(KeyValueStore(path_).getInt("AdCounter"), 5);
        EXPECT_EQ(readBytes(path_ + ".corrupt-1"), c.bytes);
    }
}

TEST_F(StoreTest, HugeOrEndlessStoreIsNeverReadIntoMemoryAndIsMovedAside) {
    // A sparse file of 17 MiB used to be read whole (a store larger than memory aborted every
    // launch); a FIFO would block the launch for ever.
    {
        std::ofstream out(path_, std::ios::binary);
        out << "<?xml version=\"1.0\"?><store version=\"1\">";
    }
    // This grows the file to 17825792 bytes without writing them. The start is the valid beginning
    // of a store, and the log check below confirms that the size is what led to its rejection.
    fs::resize_file(path_, std::uintmax_t{17} << 20);
    ::testing::internal::CaptureStderr();
    KeyValueStore huge(path_);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(huge.entries().empty());
    EXPECT_NE(log.find("larger than"), std::string::npos) << log;
    EXPECT_EQ(fs::file_size(path_ + ".corrupt-1"), std::uintmax_t{17} << 20);
    EXPECT_FALSE(fs::exists(path_));

    // Opening a FIFO for reading waits until someone writes to it. A store that opened the path
    // before looking at its kind would hang the test here.
    ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
    ::testing::internal::CaptureStderr();
    KeyValueStore fifo(path_);
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("not a regular file"), std::string::npos) << log;
    // The huge file already took .corrupt-1, so the FIFO gets the next free number.
    EXPECT_TRUE(fs::is_fifo(path_ + ".corrupt-2"));
    fifo.setInt("AdCounter", 7);
    ASSERT_TRUE(fifo.flush());
    EXPECT_EQ(KeyValueStore(path_).getInt("AdCounter"), 7);
}

TEST_F(StoreTest, SixtyFourBitIntsAreStoredAsIntsWhileTheyFitAndReadEitherWay) {
    KeyValueStore s(path_);
    // 2147483647 is the largest 32-bit value and is stored as an int; one more no longer fits and
    // is stored as int64.
    s.setInt64("narrow", std::int64_t{2147483647});
    s.setInt64("wide", std::int64_t{2147483648});
    s.setInt("old", -5);
    ASSERT_TRUE(s.flush());
    const KeyValueStore back(path_);
    EXPECT_EQ(back.getInt("narrow"), 2147483647);
    EXPECT_EQ(back.getInt64("narrow"), 2147483647);
    EXPECT_EQ(back.getInt64("wide"), std::int64_t{2147483648});
    EXPECT_EQ(back.getInt("wide", -1), -1);  // a 64-bit value never reads cut down to 32 bits
    // The other direction works: getInt64 widens a stored int, since no value can be lost that
    // way.
    EXPECT_EQ(back.getInt64("old"), -5);
    // Looks at the text of the file itself, because both getters would still agree if the type
    // were written under another name.
    EXPECT_NE(readBytes(path_).find("type=\"int64\" value=\"2147483648\""), std::string::npos);
}

TEST_F(StoreTest, RepeatedCorruptionNeverOverwritesAnEarlierMovedFile) {
    writeBytes(path_, "first bad");
    // Number 2 is taken in advance. The first bad file goes to 1, and the second must pass over 2
    // and go to 3.
    writeBytes(path_ + ".corrupt-2", "someone else's");
    ::testing::internal::CaptureStderr();
    { KeyValueStore s(path_); }
    // The first bad file has been moved away by now, which leaves the path free for another.
    writeBytes(path_, "second bad");
    { KeyValueStore s(path_); }
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readBytes(path_ + ".corrupt-1"), "first bad");
    EXPECT_EQ(readBytes(path_ + ".corrupt-2"), "someone else's");
    EXPECT_EQ(readBytes(path_ + ".corrupt-3"), "second bad");
}

TEST_F(StoreTest, BadFileThatCannotBeMovedAsideIsNeverOverwritten) {
    // A 251-byte name leaves room for ".tmp" but not for ".corrupt-1" (names are at most 255 bytes),
    // so the rename aside fails while saving could still work.
    const std::string longPath = (dir_ / std::string(251, 's')).string();
    // With \".tmp\" the name is 251 + 4 = 255 bytes and just fits; with \".corrupt-1\" it would be
    // 261.
    writeBytes(longPath, "precious but unreadable");
    ::testing::internal::CaptureStderr();
    KeyValueStore s(longPath);
    EXPECT_TRUE(s.entries().empty());
    s.setInt("AdCounter", 1);
    // The temp file could be written here, but replacing the store would destroy the only copy of
    // the bad file. Refusing to save is the price of keeping it.
    EXPECT_FALSE(s.flush());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(readBytes(longPath), "precious but unreadable");

    // Once the bad file is gone (someone rescued it), saving goes ahead.
    fs::remove(longPath);
    // The refusal is not permanent. The same store looks again at each flush, and the value set
    // earlier is still waiting to be written.
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(KeyValueStore(longPath).getInt("AdCounter"), 1);
}

TEST_F(StoreTest, UnreadableStorePathIsMovedAsideToo) {
    // A folder where the file should be cannot be read as a store.
    fs::create_directories(path_);
    // A file inside shows that the folder is moved with its contents and not emptied or deleted.
    writeBytes(path_ + "/inside", "kept");
    ::testing::internal::CaptureStderr();
    KeyValueStore s(path_);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(s.entries().empty());
    EXPECT_EQ(readBytes(path_ + ".corrupt-1/inside"), "kept");
    s.setBool("isSoundOn", true);
    // With the folder out of the way, the path is free for a regular file.
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(KeyValueStore(path_).getBool("isSoundOn"));
}

TEST_F(StoreTest, WriteObserverSeesEverySetInOrder) {
    KeyValueStore s(path_);
    std::vector<std::pair<std::string, StoreValue>> seen;
    // The observer is told at the time of the set: no flush takes place in this test, yet each
    // write is seen.
    s.setWriteObserver([&](const std::string& key, const StoreValue& v) { seen.emplace_back(key, v); });
    s.setBool("isMusicOn", true);
    s.setInt("AdCounter", 3);
    s.setInt("AdCounter", 3);  // the same value again still counts as a write
    s.setFloat("MusicSound", 0.1f);
    s.setDouble("d", 2.0);
    s.setString("nextAdmobTime", "0");
    // The int32_t and std::string are spelled out because comparing variants also compares which
    // alternative they hold.
    const std::vector<std::pair<std::string, StoreValue>> expected = {
        {"isMusicOn", true}, {"AdCounter", std::int32_t{3}}, {"AdCounter", std::int32_t{3}},
        {"MusicSound", 0.1f}, {"d", 2.0},                  {"nextAdmobTime", std::string("0")},
    };
    EXPECT_EQ(seen, expected);

    s.setWriteObserver(nullptr);
    s.setInt("quiet", 1);
    EXPECT_EQ(seen.size(), expected.size());
}

TEST_F(StoreTest, ProcessStoreIsInMemoryUntilOpenedAndKeepsItsIdentity) {
    eng::openStore("");
    KeyValueStore& before = eng::store();
    EXPECT_TRUE(before.filePath().empty());
    before.setInt("AdCounter", 9);
    EXPECT_TRUE(before.flush());
    EXPECT_TRUE(folderNames().empty());

    {
        KeyValueStore onDisk(path_);
        onDisk.setBool("isGameLaunchFirstTime1", true);
        ASSERT_TRUE(onDisk.flush());
    }
    std::vector<std::string> writes;
    // Set before the file is opened, to find out whether the observer survives the change of path.
    before.setWriteObserver([&](const std::string& key, const StoreValue&) { writes.push_back(key); });
    eng::openStore(path_);
    KeyValueStore& after = eng::store();
    // Opening another file must not move the process store, or references that callers already
    // hold would dangle.
    EXPECT_EQ(&after, &before);
    EXPECT_EQ(after.filePath(), path_);
    EXPECT_TRUE(after.getBool("isGameLaunchFirstTime1"));
    // Opening replaces the contents and does not merge them: the 9 set earlier is gone, and the
    // default comes back.
    EXPECT_EQ(after.getInt("AdCounter", -1), -1);  // the in-memory write was never flushed
    after.setInt("SECOND_AFTER_AD", 60);
    EXPECT_EQ(writes, std::vector<std::string>{"SECOND_AFTER_AD"});  // the observer came along
    ASSERT_TRUE(after.flush());

    eng::openStore(path_);  // reopening reads what was flushed
    EXPECT_EQ(eng::store().getInt("SECOND_AFTER_AD"), 60);
}

// ---- writing only changes, and batches -----------------------------------------------------------

TEST_F(StoreTest, AFlushWritesOnlyWhenAValueOrItsTypeChanged) {
    // The table below uses this NaN and its negation. They differ in the sign bit but count as the
    // same value, so the second set must not cause a write.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One pair of steps: the first is set and flushed, then the second, and changes says whether
    // the second flush has to write.
    struct Case {
        const char* what;
        std::function<void(KeyValueStore&)> first, then;
        bool changes;
    };
    // The type is part of what is compared: int 1 and bool true differ, as do float 0.5 and double
    // 0.5. An int64 of 60 is stored as an int and so equals the int 60, while 5 shifted by 33 bits
    // is 42949672960 and needs the wide type.
    const Case cases[] = {
        {"the same bool", [](auto& s) { s.setBool("k", true); }, [](auto& s) { s.setBool("k", true); }, false},
        {"the same int", [](auto& s) { s.setInt("k", 60); }, [](auto& s) { s.setInt("k", 60); }, false},
        {"an int again as a narrow int64", [](auto& s) { s.setInt("k", 60); }, [](auto& s) { s.setInt64("k", 60); },
         false},
        {"the same wide int64", [](auto& s) { s.setInt64("k", std::int64_t{1} << 40); },
         [](auto& s) { s.setInt64("k", std::int64_t{1} << 40); }, false},
        {"the same text", [](auto& s) { s.setString("k", "0"); }, [](auto& s) { s.setString("k", "0"); }, false},
        {"NaN again", [&](auto& s) { s.setFloat("k", nan); }, [&](auto& s) { s.setFloat("k", -nan); }, false},
        {"another int", [](auto& s) { s.setInt("k", 60); }, [](auto& s) { s.setInt("k", 61); }, true},
        {"a new key", [](auto& s) { s.setInt("k", 60); }, [](auto& s) { s.setInt("other", 60); }, true},
        {"int 1 then bool true", [](auto& s) { s.setInt("k", 1); }, [](auto& s) { s.setBool("k", true); }, true},
        {"int 0 then float 0", [](auto& s) { s.setInt("k", 0); }, [](auto& s) { s.setFloat("k", 0.f); }, true},
        {"float then the same double", [](auto& s) { s.setFloat("k", 0.5f); }, [](auto& s) { s.setDouble("k", 0.5); },
         true},
        {"text \"1\" then int 1", [](auto& s) { s.setString("k", "1"); }, [](auto& s) { s.setInt("k", 1); }, true},
        {"0 then -0", [](auto& s) { s.setDouble("k", 0.0); }, [](auto& s) { s.setDouble("k", -0.0); }, true},
        {"a narrow int64 then a wide one", [](auto& s) { s.setInt64("k", 5); },
         [](auto& s) { s.setInt64("k", std::int64_t{5} << 33); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the old file the first flush of each case has something new to write, which
        // fixes the count at 1.
        fs::remove(path_);
        KeyValueStore s(path_);
        c.first(s);
        ASSERT_TRUE(s.flush());
        ASSERT_EQ(s.fileWrites(), 1u);
        // A file the store did not write itself tells whether flush touched it.
        writeBytes(path_, readBytes(path_) + "<!-- as it was -->");
        // The file now ends in a marker the store knows nothing about. It decides from the values
        // it last saved, not from the file, so the marker alone must not cause a write.
        c.then(s);
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(s.fileWrites(), c.changes ? 2u : 1u);
        // A rewrite drops the marker and a skipped one leaves it, so its absence has to agree with
        // the expected change.
        EXPECT_EQ(readBytes(path_).find("as it was") == std::string::npos, c.changes);
        // Either way the file reads back as the store holds it, types included.
        const auto onDisk = KeyValueStore(path_).entries();
        const auto inMemory = s.entries();
        // This has to stop the test on a mismatch, since the loop below uses one index for both
        // lists.
        ASSERT_EQ(onDisk.size(), inMemory.size());
        for (size_t i = 0; i < onDisk.size(); ++i) {
            EXPECT_EQ(onDisk[i].key, inMemory[i].key);
            EXPECT_TRUE(sameValue(onDisk[i].value, inMemory[i].value)) << onDisk[i].key;
        }
    }
}

TEST_F(StoreTest, NothingIsWrittenForAStoreReadBackUnchanged) {
    {
        KeyValueStore s(path_);
        s.setFloat("SFXSound", 0.7f);
        ASSERT_TRUE(s.flush());
        ASSERT_TRUE(s.flush());  // nothing new
        EXPECT_EQ(s.fileWrites(), 1u);
    }
    KeyValueStore again(path_);
    // The value just loaded counts as already saved, so setting it again leaves nothing to write.
    // The counter belongs to the store object and starts at 0.
    again.setFloat("SFXSound", 0.7f);
    EXPECT_TRUE(again.flush());
    EXPECT_EQ(again.fileWrites(), 0u);
    // No file and nothing set: no empty file either.
    KeyValueStore empty((dir_ / "other.xml").string());
    EXPECT_TRUE(empty.flush());
    EXPECT_EQ(empty.fileWrites(), 0u);
    EXPECT_EQ(folderNames(), std::vector<std::string>{eng::kStoreFileName});
}

TEST_F(StoreTest, ABatchWritesEverythingItFlushedInOneWriteWhenItEnds) {
    const std::string before = earlierFile();
    KeyValueStore s(path_);
    {
        // While a batch is open, flush reports success but leaves the file alone; the write is put
        // off until the outermost batch ends.
        KeyValueStore::Batch outer(s);
        s.setBool("isSoundOn", true);
        EXPECT_TRUE(s.flush());
        {
            // Batches nest. Ending this one returns to the outer batch, which still holds the
            // write back, and ending it twice must not end the outer one by mistake.
            KeyValueStore::Batch inner(s);
            s.setFloat("SFXSound", 0.7f);
            EXPECT_TRUE(s.flush());
            EXPECT_TRUE(inner.end());  // an inner batch writes nothing
            EXPECT_TRUE(inner.end());
        }
        s.setInt("AdCounter", 2);
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(s.fileWrites(), 0u);
        // Three flushes have returned true by now and the old file is still there, byte for byte.
        EXPECT_EQ(readBytes(path_), before);
        EXPECT_TRUE(outer.end());
        EXPECT_EQ(s.fileWrites(), 1u);
        // All three values arrive through a single write, including those set while the inner
        // batch was open.
        const KeyValueStore back(path_);
        EXPECT_TRUE(back.getBool("isSoundOn"));
        EXPECT_EQ(back.getFloat("SFXSound"), 0.7f);
        EXPECT_EQ(back.getInt("AdCounter"), 2);
    }
    // The batch's destructor has run since the explicit end() and must not write a second time.
    EXPECT_EQ(s.fileWrites(), 1u);  // the batch ended once

    // A batch left without end() still writes; one that changed nothing writes nothing.
    {
        KeyValueStore::Batch unended(s);
        // No flush is called in this batch. Its end writes whatever has changed, asked for or not.
        s.setInt("AdCounter", 3);
    }
    EXPECT_EQ(s.fileWrites(), 2u);
    EXPECT_EQ(KeyValueStore(path_).getInt("AdCounter"), 3);
    {
        KeyValueStore::Batch same(s);
        // Setting the value that is already saved leaves no change, so the end of the batch has
        // nothing to write.
        s.setInt("AdCounter", 3);
        EXPECT_TRUE(s.flush());
    }
    EXPECT_EQ(s.fileWrites(), 2u);
    // After the batch, flushes write at once again.
    s.setInt("AdCounter", 4);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.fileWrites(), 3u);
}

TEST_F(StoreTest, ABatchThatCannotBeWrittenSaysSoAndKeepsTheOldFile) {
    const std::string before = earlierFile();
    KeyValueStore s(path_);
    KeyValueStore::Batch batch(s);
    s.setInt("AdCounter", 2);
    s.setBool("isSoundOn", true);
    // A folder with something in it now sits at the temp file's path; it can neither be opened as
    // a file nor deleted by a plain remove.
    fs::create_directories(path_ + ".tmp/blocker");
    ::testing::internal::CaptureStderr();
    // Calling end() is the way to learn of the failure, since a destructor has no result to
    // return.
    EXPECT_FALSE(batch.end());
    EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(readBytes(path_), before);
    fs::remove_all(path_ + ".tmp");
    // The batch object is still in scope, but its end() has closed it even though the write
    // failed. This flush therefore writes at once.
    EXPECT_TRUE(s.flush());  // the batch's changes are still there to write
    EXPECT_TRUE(KeyValueStore(path_).getBool("isSoundOn"));
}

// A process killed at any point of a batch leaves the file as it was before the batch; killed
// after the batch's end, the file holds all of the batch.
TEST_F(StoreTest, AKillDuringABatchLeavesTheOldFileAndAfterItTheNew) {
    // The old file holds AdCounter = 1, which the child never sets; finding it at the end shows
    // that the batch kept the earlier entries.
    const std::string before = earlierFile();
    const std::vector<std::string> keys = {"isGamePlayFirstTime", "isGameLaunchFirstTime1", "SFXSound", "isSoundOn"};
    // The kill comes as set number `killAt` is made (keys.size() + 1: after the batch's end).
    for (size_t killAt = 1; killAt <= keys.size() + 1; ++killAt) {
        SCOPED_TRACE("killed at set " + std::to_string(killAt));
        // The store runs in a child process so that the kill ends only the child, and the parent
        // can examine what it left behind.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KeyValueStore s(path_);
            size_t sets = 0;
            s.setWriteObserver([&](const std::string&, const StoreValue&) {
                // SIGKILL cannot be caught: no destructor runs and no buffer is flushed, so the
                // batch has no chance to finish its write.
                if (++sets == killAt) ::raise(SIGKILL);
            });
            {
                KeyValueStore::Batch batch(s);
                for (const std::string& k : keys) {
                    s.setBool(k, true);
                    // Within the batch this writes nothing. Without it, the first flush would
                    // already leave a file with only one of the four keys.
                    s.flush();
                }
            }
            // The closing brace above has ended the batch and written the file. This set is there
            // to trigger the last kill and is never flushed.
            s.setInt("after", 1);  // set number keys.size() + 1
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that got as far as its normal exit was never killed, and the checks below would
        // then prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status));
        const KeyValueStore back(path_);
        if (killAt <= keys.size()) {
            EXPECT_EQ(readBytes(path_), before);
        } else {
            for (const std::string& k : keys) EXPECT_TRUE(back.getBool(k)) << k;
            EXPECT_EQ(back.getInt("AdCounter"), 1);
        }
        // A kill must not leave a temp file either, whether it came before or after the write.
        EXPECT_EQ(folderNames(), std::vector<std::string>{eng::kStoreFileName});
        writeBytes(path_, before);  // each case starts from the old file
    }
}

}  // namespace
