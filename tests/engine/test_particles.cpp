// Particle emitters: loading definitions, their life (stopped, restart, stop, duration), motion in
// the emitter's space, seeded repeatability and what they draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/draw.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "engine/backends/sdl_window.h"
#include "tests/harness/harness.h"
#include "tests/harness/picture_files.h"
#include "tests/engine/test_draw_support.h"

namespace fs = std::filesystem;
using eng::ParticleDefinition;
using eng::ParticleSystem;
using eng::Vec2;

namespace {

// The length of one harness frame as the tests count it: 0.5 s / kDt is 30 frames. Elapsed times
// are compared with multiples of it, so it has to match the step that frames() takes.
constexpr float kDt = 1.f / 60.f;

// ---- writing definitions --------------------------------------------------------------------

struct Entry {
    std::string key;
    std::string value;  // the value element as written, e.g. "<real>1.5</real>"
};

// Nine significant digits are enough to bring any float back unchanged, so a value written here
// can be compared with the float the loader stores. The longest output is about 30 characters,
// well within the buffer.
std::string real(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<real>%.9g</real>", v);
    return buf;
}
std::string integer(long long v) { return "<integer>" + std::to_string(v) + "</integer>"; }
std::string text(const std::string& s) { return "<string>" + s + "</string>"; }

// Entries are written in the order given and a repeated key is written twice; some tests rely on
// that to override a value. Nothing is escaped, so a key or text with & or < in it would break the
// XML.
std::string plistText(const std::vector<Entry>& entries) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const Entry& e : entries) s += "  <key>" + e.key + "</key>\n  " + e.value + "\n";
    return s + "</dict>\n</plist>\n";
}

// Missing parent folders are made first, so names such as fx/star.png work, and an existing file
// is replaced. The temporary stream closes at the end of its statement, so the content is on disk
// before an emitter is created from it. Binary mode keeps zero and newline bytes as they are.
void writeFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// A complete 1 x 1 RGBA PNG (stored deflate block), enough for the texture cache and any decoder.
std::string tinyPng() {
    // The CRC-32 that PNG chunks carry, worked out bit by bit. The term 0u - (c & 1u) is all ones
    // when the low bit is set and zero otherwise, so the polynomial is mixed in without a branch.
    auto crc = [](const std::string& s) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char ch : s) {
            c ^= ch;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    // PNG lengths and checksums, and the checksum that ends a zlib stream, are stored with the
    // highest byte first: 1 becomes 00 00 00 01. Each cast keeps the low eight bits of the shifted
    // value.
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // The length counts the data alone, while the CRC covers the type and the data. IEND has no
    // data and still gets a length of 0 and a CRC.
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc(type + data));
    };
    const std::string raw{'\0', '\xff', '\xff', '\xff', '\xff'};  // filter 0, one white pixel
    // Adler-32 over the unpacked bytes, which ends the zlib stream. For 0, 255, 255, 255, 255 the
    // sum a runs 1, 256, 511, 766, 1021 and b ends at 1 + 257 + 511 + 766 + 1020 = 2555.
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    // After the two zlib header bytes, 01 marks the last block as stored without compression. The
    // block's length follows as 05 00 and its complement as fa ff, low byte first; both have to
    // change if raw gets another length.
    const std::string zlib = std::string{'\x78', '\x01', '\x01', '\x05', '\x00', '\xfa', '\xff'} + raw + be32((b << 16) | a);
    // Width and height of 1, then 8 bits per channel and colour type 6, which is RGBA. The three
    // zeros are the compression, filter and interlace methods.
    const std::string ihdr = be32(1) + be32(1) + std::string{'\x08', '\x06', '\0', '\0', '\0'};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", zlib) + chunk("IEND", "");
}

// ---- watching what is drawn -----------------------------------------------------------------

struct TriangleCall {
    // Kept for comparing identity only and not owned here. It is null when the emitter has no
    // picture and draws plain squares.
    const eng::Texture* texture;
    eng::BlendMode blend;
    std::vector<eng::DrawVertex> vertices;
};

class RecordingContext : public eng::NullDrawContext {
public:
    void drawTriangles(const eng::Texture* tex, const eng::DrawVertex* v, size_t count, eng::BlendMode blend) override {
        // The vertices are copied because v belongs to the caller and need not outlive this call.
        // Calls are appended, so a context used for two visits would hold the triangles of both.
        calls.push_back({tex, blend, std::vector<eng::DrawVertex>(v, v + count)});
    }
    std::vector<TriangleCall> calls;
};

// Visits the whole running scene from the identity transform, so the vertices come out in world
// space. A fresh context is used each time, and an empty result means that no node in the scene
// drew triangles. There must be a running scene, since the pointer is used unchecked.
std::vector<TriangleCall> drawScene() {
    RecordingContext ctx;
    eng::Director::instance().getRunningScene()->visit(ctx, eng::Affine::identity());
    return ctx.calls;
}

// Results follow the particle index. Two snapshots can be compared entry by entry only if no
// particle is born or dies between them, which is why tests stop an emitter or keep its particles'
// lives long.
std::vector<Vec2> worldPositions(const ParticleSystem* ps) {
    std::vector<Vec2> out;
    for (size_t i = 0; i < ps->getParticleCount(); ++i) out.push_back(ps->getParticleWorldPosition(i));
    return out;
}

// ---- fixture --------------------------------------------------------------------------------

class ParticleTest : public ::testing::Test {
protected:
    // The harness comes first because the scene is made and run inside the engine it sets up. Each
    // test gets its own, so definitions and emitters do not carry over.
    void SetUp() override {
        h_ = std::make_unique<harness::Harness>();
        scene_ = eng::Scene::create();
        h_->director().runWithScene(scene_);
    }
    // Ends the engine while the fixture still exists; scene_ must not be used after this.
    void TearDown() override { h_.reset(); }

    // Writes a definition into the test's own folder and returns its full path.
    std::string define(const std::string& name, const std::vector<Entry>& entries) {
        // The name may hold a folder, as in fx/sparkle.plist. Defining the same name again
        // replaces the file.
        const fs::path p = h_->dataDir() / name;
        writeFile(p, plistText(entries));
        return p.string();
    }

    // A plain gravity emitter: particles stay where they are born unless a test adds motion.
    std::vector<Entry> still(int maxParticles, double lifespan) {
        // With no rate set, an emitter gives birth at maxParticles / lifespan per second, so these
        // two arguments also choose the rate: still(45, 1) emits 45 a second and still(10, 1) one
        // particle every six frames.
        return {{"maxParticles", integer(maxParticles)}, {"particleLifespan", real(lifespan)},
                {"speed", real(0)}, {"startParticleSize", real(10)}};
    }

    // Hands back its argument so that creating and adding fit in one expression. With no parent
    // given, the emitter goes straight under the running scene.
    ParticleSystem* added(ParticleSystem* ps, eng::Node* parent = nullptr) {
        (parent ? parent : scene_)->addChild(ps);
        return ps;
    }

    std::unique_ptr<harness::Harness> h_;
    eng::Scene* scene_ = nullptr;
};

// ---- loading --------------------------------------------------------------------------------

TEST_F(ParticleTest, LoadingReadsEveryKeyOfARealDefinition) {
    using Get = std::function<float(const ParticleDefinition&)>;
    // Ties a key in the file to the field it must land in. The same row writes the definition and
    // checks it, so a new key needs just one new row.
    struct Row {
        const char* key;
        double value;
        Get get;
    };
    // Related keys get different values, such as gravityx -12 and gravityy -98, so that two keys
    // read into each other's fields fail. finishColorAlpha is 0 while the start alpha is 0.6: a
    // zero that is given must not be taken for a missing key.
    const std::vector<Row> rows = {
        {"duration", 2.5, [](const ParticleDefinition& d) { return d.duration; }},
        {"particleLifespan", 1.25, [](const ParticleDefinition& d) { return d.lifespan; }},
        {"particleLifespanVariance", 0.5, [](const ParticleDefinition& d) { return d.lifespanVar; }},
        {"speed", 140, [](const ParticleDefinition& d) { return d.speed; }},
        {"speedVariance", 30, [](const ParticleDefinition& d) { return d.speedVar; }},
        {"angle", 45, [](const ParticleDefinition& d) { return d.angle; }},
        {"angleVariance", 360, [](const ParticleDefinition& d) { return d.angleVar; }},
        {"gravityx", -12, [](const ParticleDefinition& d) { return d.gravity.x; }},
        {"gravityy", -98, [](const ParticleDefinition& d) { return d.gravity.y; }},
        {"radialAcceleration", 7, [](const ParticleDefinition& d) { return d.radialAccel; }},
        {"radialAccelVariance", 3, [](const ParticleDefinition& d) { return d.radialAccelVar; }},
        {"tangentialAcceleration", -9, [](const ParticleDefinition& d) { return d.tangentialAccel; }},
        {"tangentialAccelVariance", 4, [](const ParticleDefinition& d) { return d.tangentialAccelVar; }},
        {"startParticleSize", 32, [](const ParticleDefinition& d) { return d.startSize; }},
        {"startParticleSizeVariance", 6, [](const ParticleDefinition& d) { return d.startSizeVar; }},
        {"finishParticleSize", 8, [](const ParticleDefinition& d) { return d.finishSize; }},
        {"finishParticleSizeVariance", 2, [](const ParticleDefinition& d) { return d.finishSizeVar; }},
        {"startColorRed", 0.9, [](const ParticleDefinition& d) { return d.startColor.r; }},
        {"startColorGreen", 0.8, [](const ParticleDefinition& d) { return d.startColor.g; }},
        {"startColorBlue", 0.7, [](const ParticleDefinition& d) { return d.startColor.b; }},
        {"startColorAlpha", 0.6, [](const ParticleDefinition& d) { return d.startColor.a; }},
        {"startColorVarianceRed", 0.11, [](const ParticleDefinition& d) { return d.startColorVar.r; }},
        {"startColorVarianceGreen", 0.12, [](const ParticleDefinition& d) { return d.startColorVar.g; }},
        {"startColorVarianceBlue", 0.13, [](const ParticleDefinition& d) { return d.startColorVar.b; }},
        {"startColorVarianceAlpha", 0.14, [](const ParticleDefinition& d) { return d.startColorVar.a; }},
        {"finishColorRed", 0.1, [](const ParticleDefinition& d) { return d.finishColor.r; }},
        {"finishColorGreen", 0.2, [](const ParticleDefinition& d) { return d.finishColor.g; }},
        {"finishColorBlue", 0.3, [](const ParticleDefinition& d) { return d.finishColor.b; }},
        {"finishColorAlpha", 0.0, [](const ParticleDefinition& d) { return d.finishColor.a; }},
        // The per-channel variances in the other spelling some tools write.
        {"finishColorRedVariance", 0.21, [](const ParticleDefinition& d) { return d.finishColorVar.r; }},
        {"finishColorGreenVariance", 0.22, [](const ParticleDefinition& d) { return d.finishColorVar.g; }},
        {"finishColorBlueVariance", 0.23, [](const ParticleDefinition& d) { return d.finishColorVar.b; }},
        {"finishColorAlphaVariance", 0.24, [](const ParticleDefinition& d) { return d.finishColorVar.a; }},
        {"sourcePositionx", 160, [](const ParticleDefinition& d) { return d.sourcePosition.x; }},
        {"sourcePositiony", 240, [](const ParticleDefinition& d) { return d.sourcePosition.y; }},
        {"sourcePositionVariancex", 15, [](const ParticleDefinition& d) { return d.sourcePositionVar.x; }},
        {"sourcePositionVariancey", 25, [](const ParticleDefinition& d) { return d.sourcePositionVar.y; }},
        {"maxRadius", 120, [](const ParticleDefinition& d) { return d.maxRadius; }},
        {"maxRadiusVariance", 10, [](const ParticleDefinition& d) { return d.maxRadiusVar; }},
        {"minRadius", 5, [](const ParticleDefinition& d) { return d.minRadius; }},
        {"minRadiusVariance", 1, [](const ParticleDefinition& d) { return d.minRadiusVar; }},
        {"rotatePerSecond", 90, [](const ParticleDefinition& d) { return d.rotatePerSecond; }},
        {"rotatePerSecondVariance", 20, [](const ParticleDefinition& d) { return d.rotatePerSecondVar; }},
        {"rotationStart", 10, [](const ParticleDefinition& d) { return d.rotationStart; }},
        {"rotationStartVariance", 5, [](const ParticleDefinition& d) { return d.rotationStartVar; }},
        {"rotationEnd", 370, [](const ParticleDefinition& d) { return d.rotationEnd; }},
        {"rotationEndVariance", 15, [](const ParticleDefinition& d) { return d.rotationEndVar; }},
    };
    const int maxParticles = 240;
    // These keys are checked by hand below, since they are not plain floats: the count is written
    // as a real, the emitter type has to become Radius and the blend pair Additive.
    std::vector<Entry> entries = {{"configName", text("sparkle")},  // a designer's key: ignored
                                  {"maxParticles", real(maxParticles)},  // tools write counts as reals
                                  {"emitterType", integer(1)},
                                  {"blendFuncSource", integer(770)},
                                  {"blendFuncDestination", integer(1)},
                                  {"textureFileName", text("spark.png")}};
    // Some tools write whole numbers as <integer>: the radius keys here.
    for (const Row& r : rows)
        entries.push_back({r.key, std::string(r.key).find("Radius") != std::string::npos
                                      ? integer(static_cast<long long>(r.value))
                                      : real(r.value)});
    // The picture goes into the same fx folder as the definition, and both files exist before
    // create runs, because the texture is looked up during loading.
    const std::string file = define("fx/sparkle.plist", entries);
    writeFile(h_->dataDir() / "fx" / "spark.png", tinyPng());

    // An empty log shows that neither the unknown configName key nor a whole count written as a
    // real draws a warning.
    testing::internal::CaptureStderr();
    ParticleSystem* ps = ParticleSystem::create(file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    ASSERT_TRUE(ps->isLoaded());
    const ParticleDefinition& d = ps->getDefinition();
    for (const Row& r : rows) EXPECT_FLOAT_EQ(r.get(d), static_cast<float>(r.value)) << r.key;
    EXPECT_EQ(d.maxParticles, maxParticles);
    EXPECT_EQ(d.mode, eng::EmitterMode::Radius);
    EXPECT_EQ(ps->getBlendMode(), eng::BlendMode::Additive);
    // 240 particles over a lifespan of 1.25 s make 192 births a second. The lifespan variance of
    // 0.5 plays no part in the rate.
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), maxParticles / d.lifespan);
    EXPECT_FLOAT_EQ(ps->getDuration(), d.duration);
    // The designer's source position is where the emitter starts.
    EXPECT_EQ(ps->getPosition(), d.sourcePosition);
    ASSERT_TRUE(ps->getTexture());
    EXPECT_EQ(ps->getTexture()->fullPath, (h_->dataDir() / "fx" / "spark.png").string());
    EXPECT_EQ(ps->getTexture()->width, 1);
    scene_->addChild(ps);
}

TEST_F(ParticleTest, LoadingFillsMissingKeysWithDefaults) {
    const std::string file = define("sparse.plist", {{"startColorRed", real(0.25)}, {"startColorAlpha", real(0.5)},
                                                     {"finishColorAlpha", real(0)}});
    ParticleSystem* ps = added(ParticleSystem::create(file));
    ASSERT_TRUE(ps->isLoaded());
    const ParticleDefinition& d = ps->getDefinition();
    // A default-constructed definition serves as the reference, so changing a default in the
    // struct does not break this test, while a loader with its own idea of the defaults does.
    const ParticleDefinition defaults;
    EXPECT_EQ(d.maxParticles, defaults.maxParticles);
    EXPECT_EQ(d.duration, defaults.duration);
    EXPECT_EQ(d.lifespan, defaults.lifespan);
    EXPECT_EQ(d.mode, eng::EmitterMode::Gravity);
    EXPECT_EQ(ps->getBlendMode(), eng::BlendMode::Alpha);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), defaults.maxParticles / defaults.lifespan);
    // Finish channels not given keep their start value; the one given is used.
    EXPECT_FLOAT_EQ(d.finishColor.r, 0.25f);
    EXPECT_FLOAT_EQ(d.finishColor.g, d.startColor.g);
    EXPECT_FLOAT_EQ(d.finishColor.a, 0.f);
    EXPECT_FALSE(ps->getTexture());

    // It runs: plain squares, no picture.
    h_->frames(30);
    EXPECT_GT(ps->getParticleCount(), 0u);
    const auto calls = drawScene();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].texture, nullptr);
    // Each particle is two separate triangles, 3 + 3 vertices with no index list, and all
    // particles of one emitter go out in a single call.
    EXPECT_EQ(calls[0].vertices.size(), ps->getParticleCount() * 6);
}

TEST_F(ParticleTest, LoadingRejectsMalformedFilesWithOneClearLine) {
    struct Case {
        const char* name;
        // The missing and the empty case both have an empty string here, so the flag is what tells
        // them apart.
        std::string content;  // written as the whole file; "" with `missing` means no file at all
        const char* reason;   // part of the logged line
        bool missing = false;
    };
    // Leaves out the XML header and the version attribute, so each case that uses it must be
    // turned down for its body alone. The no_plist and no_dict cases spell out their markup
    // because the wrapper itself is what they get wrong.
    auto dict = [](const std::string& body) { return "<plist><dict>" + body + "</dict></plist>"; };
    // The binary case passes its length, 8 letters and 4 further bytes, because one of those is
    // zero and would otherwise end the string early. Each reason is matched as a part of the
    // logged line, so wording around it can change.
    const std::vector<Case> cases = {
        {"not_xml", "this is not a definition", "not XML"},
        {"binary", std::string("bplist00\x01\x02\x00\xff", 12), "not XML"},
        {"truncated", "<plist><dict><key>maxParticles</key><real>10", "not XML"},
        {"empty", "", "empty"},
        {"missing", "", "not found", true},
        {"no_plist", "<dict><key>maxParticles</key><real>10</real></dict>", "no <plist>"},
        {"no_dict", "<plist><array/></plist>", "no <dict>"},
        {"string_for_number", dict("<key>maxParticles</key><string>ten</string>"), "\"maxParticles\" should be a number"},
        {"bool_for_number", dict("<key>speed</key><true/>"), "\"speed\" should be a number"},
        {"garbled_number", dict("<key>speed</key><real>12abc</real>"), "\"speed\" is not a number"},
        {"empty_number", dict("<key>angle</key><real></real>"), "\"angle\" is not a number"},
        {"nan_count", dict("<key>maxParticles</key><real>nan</real>"), "\"maxParticles\" is not a finite number"},
        {"infinite_speed", dict("<key>speed</key><real>inf</real>"), "\"speed\" is not a finite number"},
        {"negative_count", dict("<key>maxParticles</key><integer>-5</integer>"), "\"maxParticles\" is out of range"},
        {"huge_count", dict("<key>maxParticles</key><real>1e12</real>"), "\"maxParticles\" is out of range"},
        // Beyond long long's range: said as the number it is, no conversion on the way.
        {"count_beyond_64_bits", dict("<key>maxParticles</key><real>6e19</real>"), "\"maxParticles\" is out of range (0 .. "},
        {"fractional_count", dict("<key>maxParticles</key><real>10.5</real>"), "whole number"},
        {"integer_with_fraction", dict("<key>maxParticles</key><integer>10.5</integer>"), "is not a number"},
        {"negative_lifespan", dict("<key>particleLifespan</key><real>-1</real>"), "\"particleLifespan\" is negative"},
        {"unknown_emitter_type", dict("<key>emitterType</key><integer>2</integer>"), "\"emitterType\" is out of range"},
        {"bad_blend", dict("<key>blendFuncSource</key><integer>5</integer>"), "not a GL blend factor"},
        {"number_for_texture", dict("<key>textureFileName</key><real>3</real>"), "\"textureFileName\" should be a string"},
        {"key_without_value", dict("<key>speed</key>"), "\"speed\" has no value"},
        {"two_keys_in_a_row", dict("<key>speed</key><key>angle</key><real>3</real>"), "\"speed\" has no value"},
        {"value_without_key", dict("<real>3</real>"), "expected <key>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own path. As a complaint is made once per file, a shared name could
        // keep a later case silent.
        const fs::path p = h_->dataDir() / (std::string(c.name) + ".plist");
        if (!c.missing) writeFile(p, c.content);

        testing::internal::CaptureStderr();
        ParticleSystem* ps = added(ParticleSystem::create(p.string()));
        ParticleSystem* again = added(ParticleSystem::create(p.string()));  // said once per file
        const std::string log = testing::internal::GetCapturedStderr();

        // One newline for two loads covers two things at once: the complaint fits on one line and
        // the second load does not repeat it.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(p.string()), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_FALSE(ps->isLoaded());
        EXPECT_FALSE(again->isLoaded());

        // It shows nothing, restarted or not, and is harmless to drive.
        ps->resetSystem();
        // On a loaded emitter, 500 a second over 20 frames would mean about 166 births. Staying at
        // 0 shows that setting a rate does not bring an emitter without a definition to life.
        ps->setEmissionRate(500);
        h_->frames(20);
        EXPECT_EQ(ps->getParticleCount(), 0u);
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(again->getParticleCount(), 0u);
        EXPECT_TRUE(drawScene().empty());
        // Both emitters leave the scene so that the drawing check of the next case sees its own
        // pair alone.
        ps->removeFromParent();
        again->removeFromParent();
    }
}

TEST_F(ParticleTest, TextureIsLookedUpNextToTheDefinitionFirst) {
    const fs::path assets = h_->dataDir() / "assets";
    // The search path points at assets, where star.png lies both at the top and under fx. A plain
    // lookup would find the top one, so the expected name fx/star.png shows that the definition's
    // folder is tried first.
    eng::files().setSearchPaths({assets.string()});
    writeFile(assets / "star.png", tinyPng());
    writeFile(assets / "fx" / "star.png", tinyPng());
    writeFile(assets / "glow.png", tinyPng());

    // Names are relative to assets and are later given to create in that form, so the definitions
    // too are found through the search path.
    auto write = [&](const std::string& name, const std::string& texture) {
        std::vector<Entry> e = still(10, 1);
        e.push_back({"textureFileName", text(texture)});
        writeFile(assets / name, plistText(e));
    };
    write("fx/beside.plist", "star.png");     // a copy sits next to the definition
    write("fx/elsewhere.plist", "glow.png");  // only in the search path
    write("fx/nowhere.plist", "absent.png");  // nowhere

    struct Case {
        const char* file;
        const char* textureName;  // what the cache is asked for
        bool valid;
    };
    for (const Case& c : {Case{"fx/beside.plist", "fx/star.png", true}, Case{"fx/elsewhere.plist", "glow.png", true},
                          Case{"fx/nowhere.plist", "absent.png", false}}) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStderr();
        ParticleSystem* ps = added(ParticleSystem::create(c.file));
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ps->isLoaded());
        // A texture object is there even when its picture was not found; valid() tells the
        // difference. A definition that names no picture has no texture at all and draws plain
        // squares.
        ASSERT_TRUE(ps->getTexture());
        EXPECT_EQ(ps->getTexture()->name, c.textureName);
        EXPECT_EQ(ps->getTexture()->valid(), c.valid);
        // A missing picture is the texture cache's to report, once.
        EXPECT_EQ(log.find("absent.png") != std::string::npos, !c.valid) << log;

        // At 10 births a second the first particle comes after about six frames, so ten frames
        // leave at least one to draw. Without it, the empty drawing of the missing picture would
        // prove nothing.
        h_->frames(10);
        ASSERT_GT(ps->getParticleCount(), 0u);
        const auto calls = drawScene();
        if (c.valid) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].texture, ps->getTexture().get());
        } else {
            EXPECT_TRUE(calls.empty());  // like a sprite whose picture is missing
        }
        ps->removeFromParent();
    }
}

// ---- pictures carried inside the definition ------------------------------------------------

// A 4 x 2 picture: magenta on the left half, opaque; see-through cyan on the right.
uint32_t embeddedColour(int x, int) { return x < 2 ? 0xFF00FFFFu : 0x00FFFF80u; }

// The two flags are independent: the picture is a TIFF or a PNG, and either may be gzipped. With a
// null name the key is left out; with a name the file does not exist. Both have to end at the
// embedded data.
struct EmbeddedCase {
    const char* what;
    bool gzip;
    bool tiff;
    const char* textureFileName;  // nullptr: no key
};

// The engine setup comes from ParticleTest and the parameter from the interface class, because
// ParticleTest itself is not a parameterised fixture.
class EmbeddedPicture : public ParticleTest, public ::testing::WithParamInterface<EmbeddedCase> {};

TEST_P(EmbeddedPicture, IsDecodedAndDrawnWhenTheNamedPictureIsNotThere) {
    const EmbeddedCase c = GetParam();
    // The canvas shrinks the 768 x 1024 world by eight, so the world's middle (384, 512) lands at
    // pixel (48, 64).
    eng::backends::HeadlessCanvas canvas({96.f, 128.f}, drawtest::testRenderer());
    SKIP_WITHOUT_CANVAS(canvas);
    // The drawer belongs to a canvas that is local to this test, while the director lives until
    // TearDown. It is therefore taken off again further down, before the canvas goes.
    h_->director().setFrameDrawer(canvas.drawer());

    std::vector<uint8_t> file = c.tiff ? harness::encodeRgbaTiff(4, 2, embeddedColour)
                                       : harness::encodeRgbaPng(4, 2, embeddedColour);
    // The wrapping is put around the finished picture file, so the loader has to unpack first and
    // look at the picture format afterwards.
    if (c.gzip) file = harness::gzipped(file);
    // Lifespan 0 and a variance: one particle born at once, living up to 100 s.
    std::vector<Entry> e = {{"maxParticles", integer(1)}, {"particleLifespan", real(0)},
                            {"particleLifespanVariance", real(100)}, {"startParticleSize", real(400)}, {"sourcePositionx", real(384)},
                            {"sourcePositiony", real(512)}, {"textureImageData", text(harness::base64(file))}};
    if (c.textureFileName) e.push_back({"textureFileName", text(c.textureFileName)});

    testing::internal::CaptureStderr();
    ParticleSystem* ps = added(ParticleSystem::create(define("carried.plist", e)));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "");
    ASSERT_TRUE(ps->getTexture());
    ASSERT_EQ(ps->getTexture()->width, 4);
    ASSERT_EQ(ps->getTexture()->height, 2);
    // Four bytes a pixel in RGBA order. Bytes 0 to 3 are the first pixel of the top row and bytes
    // 12 to 15 its fourth. The cyan stays 255 with alpha 128, so the stored colours are not
    // multiplied by alpha.
    const std::vector<unsigned char>& px = *ps->getTexture()->pixels;
    EXPECT_EQ(std::vector<unsigned char>(px.begin(), px.begin() + 4), (std::vector<unsigned char>{255, 0, 255, 255}));
    EXPECT_EQ(std::vector<unsigned char>(px.begin() + 12, px.begin() + 16), (std::vector<unsigned char>{0, 255, 255, 128}));

    // One particle of 400 units over the middle of a black frame: magenta left, half cyan right.
    h_->frames(10);
    // The life is drawn from -100 to 100 s, so a birth may get none and die at once. The slot is
    // filled again on later frames, which is why the test waits ten of them.
    ASSERT_EQ(ps->getParticleCount(), 1u);
    // 400 units are 50 pixels, so the picture spans x from 23 to 73 with its colour border at 48.
    // Both samples lie 8 pixels from that border, where blending between neighbouring picture
    // columns does not reach them.
    const eng::Color4B left = canvas.pixel(40, 64), right = canvas.pixel(56, 64);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.g, 0);
    EXPECT_EQ(left.b, 255);
    EXPECT_EQ(right.r, 0);
    // Cyan with alpha 128 over black gives 255 x 128 / 255 = 128. The tolerance of 2 allows for
    // rounding in the renderer.
    EXPECT_NEAR(right.g, 128, 2);
    EXPECT_NEAR(right.b, 128, 2);
    h_->director().setFrameDrawer(nullptr);

    // Loaded again, the picture is the one already decoded.
    ParticleSystem* again = added(ParticleSystem::create(define("carried.plist", e)));
    // The file is written again with the same content, and the very same texture object must come
    // back instead of a second decoded copy.
    EXPECT_EQ(again->getTexture(), ps->getTexture());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EmbeddedPicture,
                         ::testing::Values(EmbeddedCase{"gzip_png_no_name", true, false, nullptr},
                                           EmbeddedCase{"gzip_png_name_missing", true, false, "gone.png"},
                                           EmbeddedCase{"plain_png", false, false, "gone.png"},
                                           EmbeddedCase{"gzip_tiff", true, true, "gone.tiff"},
                                           EmbeddedCase{"plain_tiff", false, true, nullptr}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST_F(ParticleTest, EmbeddedPictureGivesWayToTheNamedPicture) {
    // The named picture is 3 wide and the embedded one 4, so the width alone tells which of them
    // was used.
    harness::writeFile(h_->dataDir() / "named.png", harness::encodeRgbaPng(3, 3, [](int, int) { return 0xFFFFFFFFu; }));
    std::vector<Entry> e = still(5, 1);
    e.push_back({"textureFileName", text("named.png")});
    e.push_back({"textureImageData", text(harness::base64(harness::gzipped(harness::encodeRgbaPng(4, 2, embeddedColour))))});
    ParticleSystem* ps = added(ParticleSystem::create(define("both.plist", e)));
    ASSERT_TRUE(ps->getTexture());
    EXPECT_EQ(ps->getTexture()->width, 3);
}

TEST_F(ParticleTest, BrokenEmbeddedPictureIsSaidOnceAndDrawsNothing) {
    struct Case {
        const char* what;
        std::string data;
        const char* reason;
    };
    // The cases fail at successive stages: the base64 text, the gzip wrapper, the recognition of
    // the format and the decoding of the PNG or TIFF. Each must name its own stage in the log.
    const std::vector<Case> cases = {
        // gzip of zeros: unpacks, but is no picture
        {"not_a_picture", "H4sIAAAAAAAAA+3BMQEAAADCoPVPbQwfoAAAAAAAAAAAAAAAAAAAAIC3AYbSVKsAQAAA", "neither a PNG nor a TIFF"},
        {"not_base64", "this is *not* base64", "base64"},
        {"gzip_cut_short", harness::base64([] {
             std::vector<uint8_t> z = harness::gzipped(harness::encodeRgbaPng(4, 2, embeddedColour));
             z.resize(z.size() / 2);
             return z;
         }()),
         "gzip"},
        {"damaged_png", harness::base64([] {
             std::vector<uint8_t> png = harness::encodeRgbaPng(4, 2, embeddedColour);
             // Flipping one byte leaves the length and the order of the chunks as they were, so
             // the damage can only be noticed by checking the contents of IDAT.
             png[png.size() - 20] ^= 0xFF;  // inside the image data's CRC
             return png;
         }()),
         "IDAT"},
        {"tiff_cut_short", harness::base64([] {
             std::vector<uint8_t> tiff = harness::encodeRgbaTiff(4, 2, embeddedColour);
             tiff.resize(20);  // the header and part of the pixels: no directory
             return tiff;
         }()),
         "TIFF directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Entry> e = still(10, 1);
        e.push_back({"textureImageData", text(c.data)});
        const std::string file = define(std::string(c.what) + ".plist", e);

        testing::internal::CaptureStderr();
        ParticleSystem* a = added(ParticleSystem::create(file));
        ParticleSystem* b = added(ParticleSystem::create(file));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the line begins with the prefix. The reason after it is checked on its own below.
        EXPECT_EQ(log.rfind("engine: particle definition \"" + file + "\": embedded textureImageData cannot be used: ", 0), 0u)
            << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        // The emitters run, but the picture they were meant to show is not there: nothing is drawn.
        h_->frames(10);
        // Unlike a malformed definition, a broken picture leaves the emitter loaded and running.
        // The live particles show that the empty drawing comes from the picture and not from a
        // lack of births.
        EXPECT_GT(a->getParticleCount(), 0u);
        EXPECT_GT(b->getParticleCount(), 0u);
        EXPECT_TRUE(drawScene().empty());
        a->removeFromParent();
        b->removeFromParent();
    }
}

// ---- emission -------------------------------------------------------------------------------

TEST_F(ParticleTest, EmissionLifespanZeroFillsThePoolAtOnce) {
    const int maxParticles = 40;
    std::vector<Entry> e = {{"maxParticles", integer(maxParticles)}, {"particleLifespan", real(0)},
                            {"particleLifespanVariance", real(2)}, {"speed", real(0)}};
    ParticleSystem* ps = added(ParticleSystem::create(define("instant.plist", e)));
    // The rate is 40 / 0, which is infinite. What limits the births is then the room left in the
    // pool and not the time that has passed.
    EXPECT_TRUE(std::isinf(ps->getEmissionRate()));
    h_->frames(1);
    // Lifetimes spread over [-2, 2): the births with none die at once, the others live.
    const size_t first = ps->getParticleCount();
    // About half of the 40 births get a life above zero, so some 20 are expected after one frame.
    // The lower bound of 10 leaves room for the random spread.
    EXPECT_GT(first, static_cast<size_t>(maxParticles) / 4);
    EXPECT_LE(first, static_cast<size_t>(maxParticles));
    // Every frame refills what room there is.
    h_->advance(1.0);
    // One second is 60 refills, and 36 of 40 is asked for. The pool need not be quite full, since
    // the latest refill may again contain births without any life.
    EXPECT_GE(ps->getParticleCount(), static_cast<size_t>(maxParticles) * 9 / 10);
    EXPECT_LE(ps->getParticleCount(), static_cast<size_t>(maxParticles));
}

TEST_F(ParticleTest, EmissionShortBurstsGiveRateTimesDuration) {
    struct Case {
        int maxParticles;
        double lifespan, duration;
        // Rate times duration: 1000 / 0.5 x 0.01 = 20, 300 / 0.1 x 0.01 = 30 and 45 / 1 x 0.2 = 9.
        // A frame lasts longer than 0.01 s, so births must be counted up to the end of the
        // duration and not for the whole frame, which would give 33 and 50.
        size_t want;
    };
    // 2000 / s for 0.01 s, 3000 / s for 0.01 s, 45 / s for 0.2 s (0.75 a frame, saved up).
    for (const Case c : {Case{1000, 0.5, 0.01, 20}, Case{300, 0.1, 0.01, 30}, Case{45, 1.0, 0.2, 9}}) {
        SCOPED_TRACE(c.maxParticles);
        std::vector<Entry> e = still(c.maxParticles, c.lifespan);
        e.push_back({"duration", real(c.duration)});
        // The same file name is rewritten for each case, so the counts also depend on create
        // taking up the new content.
        ParticleSystem* ps = added(ParticleSystem::create(define("burst.plist", e)));
        // For 0.01 s this is 1 + 1 + 1 = 3 frames, enough for emission to end. It also stays below
        // the shortest life, 0.1 s or six frames, so no particle has died when they are counted.
        h_->frames(1 + static_cast<int>(std::ceil(c.duration * 60)) + 1);
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(ps->getParticleCount(), c.want);
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, EmissionSavesFractionalBirthsFromFrameToFrame) {
    // 45 a second at 60 frames a second: 0.75 a frame.
    ParticleSystem* ps = added(ParticleSystem::create(define("slow.plist", still(45, 1))));
    // The running total is 0.75, 1.5, 2.25, 3, 3.75, 4.5, 5.25, 6, and its whole part is the
    // number born. Dropping the remainder each frame would give no births at all.
    for (size_t want : {0u, 1u, 2u, 3u, 3u, 4u, 5u, 6u}) {
        h_->frames(1);
        EXPECT_EQ(ps->getParticleCount(), want);
    }
}

// ---- life -----------------------------------------------------------------------------------

TEST_F(ParticleTest, LifeCreatedStoppedShowsNothingUntilRestarted) {
    const std::string file = define("burst.plist", still(50, 1));
    ParticleSystem* stopped = added(ParticleSystem::createStopped(file));
    // The scenes' own idiom: added, then stopped, in the same frame.
    ParticleSystem* thenStopped = added(ParticleSystem::create(file));
    // No frame has passed since the emitter was created, so stopping it here comes before its
    // first birth.
    thenStopped->stopSystem();

    h_->frames(60);
    for (ParticleSystem* ps : {stopped, thenStopped}) {
        EXPECT_FALSE(ps->isActive());
        EXPECT_EQ(ps->getParticleCount(), 0u);
    }
    EXPECT_TRUE(drawScene().empty());

    stopped->resetSystem();
    EXPECT_TRUE(stopped->isActive());
    h_->frames(30);
    EXPECT_GT(stopped->getParticleCount(), 0u);
    EXPECT_EQ(thenStopped->getParticleCount(), 0u);
    const auto calls = drawScene();
    // One call for three emitters: those without particles make no call at all, rather than an
    // empty one.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].vertices.size(), stopped->getParticleCount() * 6);
}

TEST_F(ParticleTest, LifeRestartClearsAndEmitsAfresh) {
    std::vector<Entry> e = still(100, 10);
    e.push_back({"speed", real(60)});
    ParticleSystem* ps = added(ParticleSystem::create(define("long.plist", e)));

    h_->frames(12);
    // At 10 births a second, 12 frames bring about two particles and the 48 after them about eight
    // more. With a life of 10 s none of them dies, so index 0 stays the oldest.
    const size_t countAfter12 = ps->getParticleCount();
    const Vec2 oldest12 = ps->getParticleWorldPosition(0);
    h_->frames(48);
    ASSERT_GT(ps->getParticleCount(), countAfter12);

    ps->resetSystem();
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getElapsed(), 0.f);
    EXPECT_TRUE(drawScene().empty());

    // From scratch: the same count and the same age for the oldest particle as after the first start.
    h_->frames(12);
    // A birth fraction or an age left over from before the restart would shift this count or the
    // distance below. At a speed of 60, one frame more or less moves the oldest particle by a
    // whole unit.
    EXPECT_EQ(ps->getParticleCount(), countAfter12);
    EXPECT_NEAR(ps->getParticleWorldPosition(0).distance(ps->getPosition()),
                oldest12.distance(ps->getPosition()), 1e-3f);
}

TEST_F(ParticleTest, LifeStopLetsLiveParticlesFinish) {
    const double life = 0.5;
    ParticleSystem* ps = added(ParticleSystem::create(define("short.plist", still(60, life))));
    h_->frames(20);
    const size_t live = ps->getParticleCount();
    ASSERT_GT(live, 0u);

    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), live);  // stopping takes nothing away
    size_t previous = live;
    // A particle born just before the stop still has nearly its full 0.5 s, which is 30 frames.
    // The loop runs one more so that rounding in the summed frame times cannot leave one alive.
    const int lifeFrames = static_cast<int>(std::ceil(life / kDt));
    for (int f = 0; f < lifeFrames + 1; ++f) {
        h_->frames(1);
        EXPECT_LE(ps->getParticleCount(), previous);  // no new births
        previous = ps->getParticleCount();
    }
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_EQ(ps->getParent(), scene_);  // never removed by itself
    EXPECT_TRUE(drawScene().empty());
}

TEST_F(ParticleTest, LifeDurationEndsEmission) {
    const double duration = 0.5, life = 2.0;
    const int maxParticles = 100;
    std::vector<Entry> e = still(maxParticles, life);
    e.push_back({"duration", real(duration)});
    ParticleSystem* ps = added(ParticleSystem::create(define("timed.plist", e)));
    ParticleSystem* endless = added(ParticleSystem::create(define("endless.plist", still(10, 1))));

    // Rounded rather than cut off, because kDt is a float and the quotient may fall just below 30.
    // The checks stand one frame to each side: still active after 29 frames, stopped after 31.
    const int durationFrames = static_cast<int>(std::lround(duration / kDt));
    h_->frames(durationFrames - 1);
    EXPECT_TRUE(ps->isActive());
    h_->frames(2);
    EXPECT_FALSE(ps->isActive());
    // It emitted for the duration only: rate x duration particles, give or take the last one.
    const double expected = ps->getEmissionRate() * duration;
    EXPECT_NEAR(static_cast<double>(ps->getParticleCount()), expected, 1.0);
    const size_t born = ps->getParticleCount();
    // The particles have lived for at most 61 frames by the end of this and their life is 120, so
    // a changed count could only come from new births.
    h_->frames(30);
    EXPECT_EQ(ps->getParticleCount(), born);
    h_->advance(life);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_EQ(ps->getParent(), scene_);

    // Endless (-1) goes on.
    EXPECT_TRUE(endless->isActive());
    EXPECT_GT(endless->getParticleCount(), 0u);
}

TEST_F(ParticleTest, LifeSimulatesOnlyInTheRunningScene) {
    ParticleSystem* ps = ParticleSystem::create(define("idle.plist", still(50, 1)));
    eng::Node* holder = eng::Node::create();
    eng::pool().adopt(holder);  // kept alive by the test, outside any scene
    holder->addChild(ps);
    h_->frames(30);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    // Time outside the running scene does not count either; otherwise the elapsed time checked
    // further down would be 60 frames instead of 30.
    EXPECT_EQ(ps->getElapsed(), 0.f);

    scene_->addChild(holder);  // the scene owns it from here
    h_->frames(30);
    EXPECT_GT(ps->getParticleCount(), 0u);
    EXPECT_NEAR(ps->getElapsed(), 30 * kDt, 1e-4f);

    // Taken out (which ends its schedules) and put back: it carries on.
    holder->removeFromParent();
    // Put back within the same frame. The holder is still there because removed nodes keep their
    // memory until the frame ends.
    scene_->addChild(holder);
    h_->frames(1);
    // 31 frames and not 1: leaving and entering the scene does not reset the emitter's clock, and
    // the update is scheduled anew on entering.
    EXPECT_NEAR(ps->getElapsed(), 31 * kDt, 1e-4f);
    EXPECT_TRUE(ps->isActive());
}

// ---- motion ---------------------------------------------------------------------------------

// One particle born in the first update, moving at `speed` along `angle`.
std::vector<Entry> single(double speed, double angle, double life = 10) {
    // With a pool of one and a life of 10 s the default rate is 0.1 a second, so the first birth
    // would take ten seconds. Tests that use this raise the rate to 60, one birth per frame, and
    // the pool size prevents a second particle.
    return {{"maxParticles", integer(1)}, {"particleLifespan", real(life)}, {"speed", real(speed)},
            {"angle", real(angle)}, {"startParticleSize", real(10)}};
}

TEST_F(ParticleTest, MotionFollowsTheEmitterAndItsParents) {
    // A parent turned a quarter clockwise and scaled by a half: +x in the emitter is -y on screen.
    eng::Node* parent = eng::Node::create();
    // The emitter at (40, 0) is halved to 20 and turned downwards, so it stands at (300, 380) in
    // the world.
    parent->setPosition(300, 400);
    parent->setRotation(90);
    parent->setScale(0.5f);
    scene_->addChild(parent);
    const double speed = 120;
    ParticleSystem* ps = added(ParticleSystem::create(define("dart.plist", single(speed, 0))), parent);
    ps->setEmissionRate(60);  // the first update gives birth
    ps->setPosition(40, 0);

    h_->frames(61);  // born in frame 1, then 60 steps
    ASSERT_EQ(ps->getParticleCount(), 1u);
    const Vec2 origin = ps->convertToWorldSpace({0, 0});
    // 120 units a second for one second, halved by the parent's scale, is 60 units. The frame of
    // birth adds no motion, which is why 61 frames are run for 60 steps.
    const float travelled = static_cast<float>(speed * 60 * kDt * 0.5);
    const Vec2 p = ps->getParticleWorldPosition(0);
    EXPECT_NEAR(p.x, origin.x, 1e-2f);
    EXPECT_NEAR(p.y, origin.y - travelled, 1e-2f);
}

TEST_F(ParticleTest, MotionGravityModeAccelerations) {
    struct Case {
        const char* name;
        double gravityY, radial, tangential;
        std::function<void(Vec2 moved, Vec2 plain)> check;  // against the same particle with no acceleration
    };
    // In the 39 steps after birth, 0.65 s, the plain particle gets to about x = 65. A gravity of
    // -100 pulls it down by about 0.5 x 100 x 0.65 x 0.65 = 21, so a margin of 1 lies far above
    // rounding yet needs the right sign.
    const std::vector<Case> cases = {
        {"gravity pulls down", -100, 0, 0, [](Vec2 m, Vec2 p) { EXPECT_LT(m.y, p.y - 1); }},
        {"radial pushes outwards", 0, 200, 0, [](Vec2 m, Vec2 p) { EXPECT_GT(m.x, p.x + 1); }},
        {"negative radial pulls in", 0, -200, 0, [](Vec2 m, Vec2 p) { EXPECT_LT(m.x, p.x - 1); }},
        {"tangential turns counter-clockwise", 0, 0, 200, [](Vec2 m, Vec2) { EXPECT_GT(m.y, 1); }},
        {"negative tangential turns clockwise", 0, 0, -200, [](Vec2 m, Vec2) { EXPECT_LT(m.y, -1); }},
    };
    ParticleSystem* plain = added(ParticleSystem::create(define("plain.plist", single(100, 0))));
    plain->setEmissionRate(60);
    std::vector<ParticleSystem*> emitters;
    // All emitters run side by side in the same frames, so each particle is compared with the
    // plain one at exactly the same age.
    for (const Case& c : cases) {
        std::vector<Entry> e = single(100, 0);
        e.push_back({"gravityy", real(c.gravityY)});
        e.push_back({"radialAcceleration", real(c.radial)});
        e.push_back({"tangentialAcceleration", real(c.tangential)});
        emitters.push_back(added(ParticleSystem::create(define(std::string(c.name) + ".plist", e))));
        emitters.back()->setEmissionRate(60);
    }
    h_->frames(40);
    ASSERT_EQ(plain->getParticleCount(), 1u);
    const Vec2 plainPos = plain->getParticleWorldPosition(0);
    // The plain particle flies along the x axis. This is what lets the tangential checks compare y
    // with a fixed number instead of the plain position.
    EXPECT_NEAR(plainPos.y, 0.f, 1e-3f);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(emitters[i]->getParticleCount(), 1u);
        cases[i].check(emitters[i]->getParticleWorldPosition(0), plainPos);
    }
}

TEST_F(ParticleTest, MotionRadiusModeSpiralsFromMaxToMinRadius) {
    // The radius shrinks evenly over the life while the angle grows at a fixed rate, so both can
    // be foretold for any moment.
    const double life = 1.0, maxRadius = 100, minRadius = 20, perSecond = 90;
    ParticleSystem* ps = added(ParticleSystem::create(define(
        "spiral.plist", {{"maxParticles", integer(1)}, {"emitterType", integer(1)}, {"particleLifespan", real(life)},
                         {"maxRadius", real(maxRadius)}, {"minRadius", real(minRadius)},
                         {"rotatePerSecond", real(perSecond)}, {"angle", real(0)}})));
    ps->setPosition(384, 512);
    ps->setEmissionRate(60);

    h_->frames(1);
    ASSERT_EQ(ps->getParticleCount(), 1u);
    const Vec2 centre = ps->getPosition();
    Vec2 p = ps->getParticleWorldPosition(0) - centre;
    EXPECT_NEAR(p.length(), maxRadius, 1e-3);
    EXPECT_NEAR(p.x, -maxRadius, 1e-3);  // angle 0 starts on the left of the centre

    const int steps = 30;  // half its life
    h_->frames(steps);
    const double t = steps * kDt;
    p = ps->getParticleWorldPosition(0) - centre;
    // After half its life the radius is 100 + (20 - 100) x 0.5 = 60.
    EXPECT_NEAR(p.length(), maxRadius + (minRadius - maxRadius) * t / life, 1e-2);
    // Both coordinates are negated because angle 0 lies on the left of the centre. The start then
    // measures 0 degrees, and half a second at 90 degrees a second gives 45.
    const double turned = std::atan2(-p.y, -p.x) * 180.0 / 3.14159265358979;
    EXPECT_NEAR(turned, perSecond * t, 1e-2);
}

TEST_F(ParticleTest, MotionFreeParticlesStayGroupedOnesFollow) {
    std::vector<Entry> e = still(40, 1);
    // The spread puts the particles at different places, so the comparison by index below would
    // notice if they were reordered or gathered at one point.
    e.push_back({"sourcePositionVariancex", real(30)});
    e.push_back({"sourcePositionVariancey", real(30)});
    eng::Node* parent = eng::Node::create();
    scene_->addChild(parent);
    ParticleSystem* freeOnes = added(ParticleSystem::create(define("free.plist", e)), parent);
    ParticleSystem* grouped = added(ParticleSystem::create(define("grouped.plist", e)), parent);
    grouped->setPositionType(eng::ParticlePositionType::Grouped);
    for (ParticleSystem* ps : {freeOnes, grouped}) ps->setPosition(200, 300);

    h_->frames(15);
    // Stopping prevents births between the two snapshots. The oldest particle is 15 frames old and
    // lives for 60, so none dies either and the indices still match after the extra frame.
    freeOnes->stopSystem();
    grouped->stopSystem();
    const auto freeBefore = worldPositions(freeOnes);
    const auto groupedBefore = worldPositions(grouped);
    ASSERT_GT(freeBefore.size(), 1u);
    ASSERT_EQ(groupedBefore.size(), freeBefore.size());

    const Vec2 emitterMove{100, -50}, parentMove{-20, 10};
    for (ParticleSystem* ps : {freeOnes, grouped}) ps->setPosition(ps->getPosition() + emitterMove);
    parent->setPosition(parentMove);
    h_->frames(1);

    const auto freeAfter = worldPositions(freeOnes);
    const auto groupedAfter = worldPositions(grouped);
    ASSERT_EQ(freeAfter.size(), freeBefore.size());
    ASSERT_EQ(groupedAfter.size(), groupedBefore.size());
    // The parent is neither turned nor scaled, so its move and the emitter's simply add up to (80,
    // -40). Grouped particles take the whole shift; free ones ignore the parent's move as well as
    // the emitter's.
    const Vec2 shift = emitterMove + parentMove;
    for (size_t i = 0; i < freeBefore.size(); ++i) {
        EXPECT_NEAR(freeAfter[i].x, freeBefore[i].x, 1e-3f);
        EXPECT_NEAR(freeAfter[i].y, freeBefore[i].y, 1e-3f);
        EXPECT_NEAR(groupedAfter[i].x, groupedBefore[i].x + shift.x, 1e-3f);
        EXPECT_NEAR(groupedAfter[i].y, groupedBefore[i].y + shift.y, 1e-3f);
    }

    // New free particles are born where the emitter is now.
    freeOnes->resetSystem();
    h_->frames(5);
    ASSERT_GT(freeOnes->getParticleCount(), 0u);
    const Vec2 here = freeOnes->convertToWorldSpace({0, 0});
    for (const Vec2& p : worldPositions(freeOnes)) {
        // The emitter has moved by (80, -40) in all, more than the spread of 30, so a particle
        // born around the old place would fall outside this box.
        EXPECT_LE(std::fabs(p.x - here.x), 30.f);
        EXPECT_LE(std::fabs(p.y - here.y), 30.f);
    }
}

// ---- randomness -----------------------------------------------------------------------------

struct RunResult {
    std::vector<Vec2> positions;
    std::vector<eng::Color4F> colours;
    // One draw from the game's random engine after the run. It shows whether the emitter used up
    // numbers from that engine on the way.
    int gameDraw = 0;
};

// A fresh engine seeded with `seed`, an emitter with every kind of spread, `frames` frames, then
// one draw from the game's shared random engine.
RunResult runSpreadEmitter(uint32_t seed, int maxParticles, int frames) {
    harness::Options o;
    o.seed = seed;
    // The engine lives only as long as this call, so positions and colours are copied into the
    // result and no pointer to the emitter leaves.
    harness::Harness h(o);
    eng::Scene* scene = eng::Scene::create();
    h.director().runWithScene(scene);
    RunResult r;
    // With no particles asked for, not even an emitter is created. The same number of frames still
    // runs, which makes this the reference for the game's random stream.
    if (maxParticles > 0) {
        std::vector<Entry> e = {{"maxParticles", integer(maxParticles)}, {"particleLifespan", real(1.5)},
                                {"particleLifespanVariance", real(0.5)}, {"speed", real(80)},
                                {"speedVariance", real(40)}, {"angle", real(90)}, {"angleVariance", real(180)},
                                {"sourcePositionVariancex", real(20)}, {"startColorVarianceRed", real(0.5)},
                                {"gravityy", real(-30)}};
        const fs::path p = h.dataDir() / "spread.plist";
        writeFile(p, plistText(e));
        ParticleSystem* ps = ParticleSystem::create(p.string());
        ps->setPosition(384, 512);
        scene->addChild(ps);
        h.frames(frames);
        r.positions = worldPositions(ps);
        for (size_t i = 0; i < ps->getParticleCount(); ++i) r.colours.push_back(ps->getParticleColor(i));
    } else {
        h.frames(frames);
    }
    // The range is wide on purpose: two streams at different places are very unlikely to give the
    // same number by chance.
    r.gameDraw = eng::randomInt(0, 1 << 30);
    return r;
}

TEST(ParticleRandomTest, SameSeedRepeatsExactlyAndTheGamesDrawsAreUntouched) {
    const RunResult a = runSpreadEmitter(7, 200, 45);
    const RunResult b = runSpreadEmitter(7, 200, 45);
    ASSERT_GT(a.positions.size(), 10u);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (size_t i = 0; i < a.positions.size(); ++i) {
        EXPECT_EQ(a.positions[i], b.positions[i]) << i;
        EXPECT_EQ(a.colours[i], b.colours[i]) << i;
    }
    // The spread is real: the particles are not all in one place.
    EXPECT_NE(a.positions.front(), a.positions.back());

    // Another seed, another picture.
    const RunResult other = runSpreadEmitter(8, 200, 45);
    EXPECT_NE(other.positions, a.positions);

    // However many particles were born (or none), the game's stream is where the seed put it.
    const RunResult few = runSpreadEmitter(7, 3, 45);
    const RunResult none = runSpreadEmitter(7, 0, 45);
    EXPECT_EQ(a.gameDraw, none.gameDraw);
    EXPECT_EQ(few.gameDraw, none.gameDraw);
    eng::Engine::current().reset();
}

// ---- drawing --------------------------------------------------------------------------------

TEST_F(ParticleTest, DrawingTwoTrianglesPerParticleInSizeAndTurn) {
    const double size = 20;
    std::vector<Entry> e = single(0, 0);
    // The key now stands in the file twice, with 10 from single() and with 20 here. The expected
    // size counts on the later entry winning.
    e.push_back({"startParticleSize", real(size)});
    e.push_back({"rotationStart", real(45)});
    e.push_back({"rotationEnd", real(45)});
    e.push_back({"blendFuncSource", integer(1)});
    e.push_back({"blendFuncDestination", integer(771)});
    ParticleSystem* ps = added(ParticleSystem::create(define("diamond.plist", e)));
    ps->setEmissionRate(60);
    ps->setPosition(100, 200);
    ps->setScale(2.f);
    h_->frames(2);

    const auto calls = drawScene();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].blend, eng::BlendMode::Premultiplied);
    const auto& v = calls[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    // A square of side size x 2 (the emitter's scale) turned 45 degrees: a diamond whose corners
    // lie size x sqrt(2) from the centre, straight up, down, left and right.
    const float reach = static_cast<float>(size * std::sqrt(2.0));
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& vx : v) {
        EXPECT_NEAR(vx.pos.distance({100, 200}), reach, 1e-3f);
        minX = std::min(minX, vx.pos.x);
        maxX = std::max(maxX, vx.pos.x);
        minY = std::min(minY, vx.pos.y);
        maxY = std::max(maxY, vx.pos.y);
    }
    // The distances above would also fit a square that is not turned, with a width of 40. Only the
    // turned one is about 56.6 wide and high.
    EXPECT_NEAR(maxX - minX, 2 * reach, 1e-3f);
    EXPECT_NEAR(maxY - minY, 2 * reach, 1e-3f);
    // The two triangles share the diagonal and cover the picture once.
    EXPECT_EQ(v[0].pos, v[3].pos);
    EXPECT_EQ(v[2].pos, v[4].pos);
    // Vertices 3 and 4 repeat 0 and 2, so the four different corners are at 0, 1, 2 and 5. Their
    // order is left open; each corner of the picture just has to occur.
    std::array<Vec2, 4> uvs = {v[0].uv, v[1].uv, v[2].uv, v[5].uv};
    for (Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}})
        EXPECT_NE(std::find(uvs.begin(), uvs.end(), corner), uvs.end());
}

TEST_F(ParticleTest, DrawingColourSetAtRunTimeKeepsTheVariance) {
    // The hair particles' look: a fixed colour set after creation.
    const std::string plainFile = define("hair.plist", still(30, 1));
    // Created stopped so that no particle is born with the file's colours before the new ones are
    // set. resetSystem then starts it with the colours in place.
    ParticleSystem* hair = added(ParticleSystem::createStopped(plainFile));
    const eng::Color4F orange{234 / 255.f, 91 / 255.f, 18 / 255.f, 1.f};
    hair->setStartColor(orange);
    hair->setEndColor(orange);
    hair->resetSystem();

    // With a spread in the file, the new colour is the centre of the same spread.
    const float spread = 0.1f;
    std::vector<Entry> e = still(60, 1);
    for (const char* k : {"startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue"})
        e.push_back({k, real(spread)});
    e.push_back({"startColorRed", real(1)});
    ParticleSystem* spreadOut = added(ParticleSystem::createStopped(define("tinted.plist", e)));
    // Each channel stays at least 0.1 away from 0 and 1, so the spread is not cut off at either
    // end. The file's start red of 1 lies far outside the allowed range and would be noticed.
    const eng::Color4F blue{0.2f, 0.3f, 0.8f, 1.f};
    spreadOut->setStartColor(blue);
    spreadOut->setEndColor(blue);
    spreadOut->resetSystem();

    h_->frames(20);
    ASSERT_GT(hair->getParticleCount(), 0u);
    RecordingContext ctx;
    // The emitter is visited directly and not through the scene, which also holds the spread-out
    // one, so the recorded call is its own.
    hair->visit(ctx, eng::Affine::identity());
    ASSERT_EQ(ctx.calls.size(), 1u);
    // Start and end colour are equal and there is no variance, so every particle has the same
    // colour at any age. The fractions n / 255 come back as the exact bytes.
    for (const auto& v : ctx.calls[0].vertices) EXPECT_EQ(v.color, (eng::Color4B{234, 91, 18, 255}));

    ASSERT_GT(spreadOut->getParticleCount(), 5u);
    float lowR = 1, highR = 0;
    for (size_t i = 0; i < spreadOut->getParticleCount(); ++i) {
        const eng::Color4F c = spreadOut->getParticleColor(i);
        EXPECT_LE(std::fabs(c.r - blue.r), spread + 1e-4f);
        EXPECT_LE(std::fabs(c.g - blue.g), spread + 1e-4f);
        EXPECT_LE(std::fabs(c.b - blue.b), spread + 1e-4f);
        lowR = std::min(lowR, c.r);
        highR = std::max(highR, c.r);
    }
    // Without this lower limit, an emitter that lost its variance when the colour was set would
    // pass the checks above.
    EXPECT_GT(highR - lowR, spread / 2);  // still spread out

    // The emitter's own opacity and colour multiply what it draws.
    hair->setOpacity(128);
    hair->setColor({255, 0, 255});
    RecordingContext dimmed;
    hair->visit(dimmed, eng::Affine::identity());
    ASSERT_EQ(dimmed.calls.size(), 1u);
    // Multiplied channel by channel: red 234 x 255 / 255 stays 234, green 91 x 0 becomes 0, blue
    // stays 18 and alpha 255 x 128 / 255 becomes 128.
    EXPECT_EQ(dimmed.calls[0].vertices[0].color, (eng::Color4B{234, 0, 18, 128}));
}

TEST_F(ParticleTest, DrawingColourAndSizeChangeOverLife) {
    const double life = 1.0;
    std::vector<Entry> e = single(0, 0, life);
    // This comes after the size of 10 that single() has already written, and again the later entry
    // has to win: the middle size of 25 needs a start of 40.
    e.push_back({"startParticleSize", real(40)});
    e.push_back({"finishParticleSize", real(10)});
    e.push_back({"startColorRed", real(1)});
    e.push_back({"finishColorRed", real(0)});
    e.push_back({"startColorAlpha", real(1)});
    e.push_back({"finishColorAlpha", real(0.5)});
    ParticleSystem* ps = added(ParticleSystem::create(define("fade.plist", e)));
    ps->setEmissionRate(60);
    h_->frames(1 + 30);  // born, then half its life
    ASSERT_EQ(ps->getParticleCount(), 1u);
    // Halfway through its life each value lies midway between start and finish: size (40 + 10) / 2
    // = 25, red (1 + 0) / 2 = 0.5 and alpha (1 + 0.5) / 2 = 0.75.
    EXPECT_NEAR(ps->getParticleSize(0), 25.f, 1e-3f);
    EXPECT_NEAR(ps->getParticleColor(0).r, 0.5f, 1e-4f);
    EXPECT_NEAR(ps->getParticleColor(0).a, 0.75f, 1e-4f);
}

}  // namespace
