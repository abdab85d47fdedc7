// What the asset build left in the asset folder: every picture, particle definition, sound and
// the font named by the lists in assets/, each a real file of the right kind, and pictures whose
// sizes keep the scenes' layouts and hit areas right.
#include "assets/tools/asset_lists.h"
#include "media_checks.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

namespace {

using namespace velvetora::assets;
using namespace asset_checks;

// Reads the project's real source lists with the same parsers the tools use, then checks the built
// files in the asset folder against them. The three loaders turn each list into rows and record a
// test failure if it is missing or has problems. From there the picture tests compare PNG headers
// and layout numbers, the particle tests read the plists back as key and value pairs, and the
// sound tests walk the MP3 frames. The asset build must have run first, since nothing here creates
// the files.
PictureManifest loadManifest() {
    const auto text = readTextFile(sourcePath("assets/pictures.txt"));
    EXPECT_TRUE(text.has_value());
    Problems problems{"pictures.txt", {}};
    PictureManifest m = parsePictureManifest(text.value_or(""), problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems.messages);
    return m;
}

// Uses EXPECT rather than ASSERT because GoogleTest's ASSERT macros can only be used in functions
// returning void. A missing file is therefore recorded as a failure and parsed as empty text.
std::vector<ParticleEffect> loadParticles() {
    const auto text = readTextFile(sourcePath("assets/particles.txt"));
    EXPECT_TRUE(text.has_value());
    Problems problems{"particles.txt", {}};
    auto effects = parseParticleList(text.value_or(""), problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems.messages);
    return effects;
}

// Returns whatever rows were parsed even after a failure has been recorded, so the calling test
// still runs and reports what it can.
std::vector<Sound> loadSounds() {
    const auto text = readTextFile(sourcePath("assets/sounds.txt"));
    EXPECT_TRUE(text.has_value());
    Problems problems{"sounds.txt", {}};
    auto sounds = parseSoundList(text.value_or(""), problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems.messages);
    return sounds;
}

TEST(assetPictures, EveryManifestPictureIsAPngOfItsManifestSize) {
    const PictureManifest m = loadManifest();
    // An empty manifest would let the loop pass without checking a single file.
    ASSERT_FALSE(m.pictures.empty());
    for (const auto& pic : m.pictures) {
        SCOPED_TRACE(pic.name);
        const auto header = readPngHeader(readBytes(assetPath(pic.name)));
        // An absent or damaged file gives no header, and the assertion stops the test before the
        // header is used.
        ASSERT_TRUE(header.has_value()) << "missing or not a PNG";
        EXPECT_EQ(header->width, static_cast<std::uint32_t>(pic.width));
        EXPECT_EQ(header->height, static_cast<std::uint32_t>(pic.height));
        // Colour type 6 is the PNG standard's code for red, green, blue and alpha; with a bit
        // depth of 8, each pixel takes four bytes.
        EXPECT_EQ(header->colourType, 6) << "placeholders keep their transparency (RGBA)";
        EXPECT_EQ(header->bitDepth, 8);
    }
}

// Both rules depend on wording in the manifest: the family name button, and a reason that begins
// with full-screen. Rewording a reason takes that picture out of the background check.
TEST(assetPictures, ButtonsAreBigEnoughToTapAndBackgroundsCoverTheDesignArea) {
    const PictureManifest m = loadManifest();
    int backgrounds = 0;
    for (const auto& pic : m.pictures) {
        SCOPED_TRACE(pic.name);
        if (pic.family == "button") {
            EXPECT_GE(pic.width, 60);
            EXPECT_GE(pic.height, 60);
        }
        // rfind with a start position of 0 can only match at the very beginning, so this tests for
        // a prefix. A reason that mentions full-screen later on does not count.
        if (pic.reason.rfind("full-screen", 0) == 0) {
            ++backgrounds;
            EXPECT_GE(pic.width, 768);
            EXPECT_GE(pic.height, 1024);
        }
    }
    // Guards against the size check quietly covering nothing if the prefix disappears from the
    // manifest.
    EXPECT_GT(backgrounds, 0) << "the manifest names its full-screen backgrounds";
}

// Checks the child's placement point, not its full outline, so a child may overhang the parent's
// edge as long as its point is on the parent. Points exactly on the edge pass.
TEST(assetPictures, ChildrenPlacedInAParentPictureLieWithinIt) {
    const PictureManifest m = loadManifest();
    ASSERT_FALSE(m.children.empty());
    for (const auto& c : m.children) {
        SCOPED_TRACE("pictures.txt:" + std::to_string(c.line) + " " + c.child + " in " + c.parent);
        const Picture* parent = m.find(c.parent);
        ASSERT_NE(parent, nullptr);
        // The point is measured in the parent's own coordinates, with centre offsets already
        // resolved against its size, so it can be compared directly with 0 and the parent's width
        // and height.
        const auto [x, y] = placementPoint(c, *parent);
        EXPECT_GE(x, 0);
        EXPECT_LE(x, parent->width);
        EXPECT_GE(y, 0);
        EXPECT_LE(y, parent->height);
    }
}

// Stricter than the child check: the full rectangle of the top picture must fit inside that of the
// base. Both positions share one coordinate system.
TEST(assetPictures, PicturesPlacedOnAnotherLieWhollyOnIt) {
    const PictureManifest m = loadManifest();
    ASSERT_FALSE(m.overlays.empty());
    for (const auto& o : m.overlays) {
        SCOPED_TRACE("pictures.txt:" + std::to_string(o.line) + " " + o.top + " on " + o.base);
        const Picture* top = m.find(o.top);
        const Picture* base = m.find(o.base);
        ASSERT_NE(top, nullptr);
        ASSERT_NE(base, nullptr);
        // Positions are picture centres, so an edge lies half a size away. A 160-wide picture at x
        // 265 spans 185 to 345, which lies within a 560-wide base at x 384 spanning 104 to 664.
        // Dividing by 2.0 keeps the half pixel of odd sizes.
        EXPECT_GE(o.topX - top->width / 2.0, o.baseX - base->width / 2.0);
        EXPECT_LE(o.topX + top->width / 2.0, o.baseX + base->width / 2.0);
        EXPECT_GE(o.topY - top->height / 2.0, o.baseY - base->height / 2.0);
        EXPECT_LE(o.topY + top->height / 2.0, o.baseY + base->height / 2.0);
    }
}

// Pictures that replace each other on one sprite (frame animations, on/off pictures) are named
// alike (they differ in digits only) and share family and size; each must look different.
TEST(assetPictures, PicturesSwappedOnOneSpriteAreDrawnDifferently) {
    const PictureManifest m = loadManifest();
    std::map<std::string, std::vector<const Picture*>> groups;
    for (const auto& pic : m.pictures) {
        // Each run of digits becomes a single #, so names like star1.png and star12.png share the
        // stem star#.png. Family and size are then added to the key, which keeps apart pictures
        // that merely have similar names.
        const std::string stem = std::regex_replace(pic.name, std::regex("[0-9]+"), "#");
        groups[stem + "|" + pic.family + "|" + std::to_string(pic.width) + "x" + std::to_string(pic.height)]
            .push_back(&pic);
    }
    int animated = 0;
    for (const auto& [key, pics] : groups) {
        // Similar names alone are not enough: at least one picture in the group must have a frame
        // above 0. Other numbered sets may look alike and are skipped.
        const bool swapped = pics.size() > 1 && std::any_of(pics.begin(), pics.end(),
                                                            [](const Picture* p) { return p->frame > 0; });
        if (!swapped) continue;
        ++animated;
        // A look is the pair of frame number and shape. Inserting a pair that is already present
        // reports false, which names the second of two matching pictures.
        std::set<std::pair<int, std::string>> looks;
        for (const Picture* p : pics)
            EXPECT_TRUE(looks.insert({p->frame, p->shape}).second)
                << p->name << " looks like another picture of " << key;
    }
    // Fails if no group qualified, since the loop would then have compared nothing.
    EXPECT_GT(animated, 0);
}

// The list is a function-local static, so the returned reference stays valid for the whole run.
// Apart from textureFileName, the keys named here must hold numbers; a new text key would need its
// own case in the test that uses the list.
const std::vector<std::string>& requiredParticleKeys() {
    static const std::vector<std::string> keys = {
        "maxParticles", "angle", "angleVariance", "duration", "emitterType", "particleLifespan",
        "particleLifespanVariance", "speed", "speedVariance", "gravityx", "gravityy",
        "radialAcceleration", "tangentialAcceleration", "startParticleSize",
        "startParticleSizeVariance", "finishParticleSize", "finishParticleSizeVariance",
        "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
        "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
        "startColorVarianceAlpha", "finishColorRed", "finishColorGreen", "finishColorBlue",
        "finishColorAlpha", "finishColorVarianceRed", "finishColorVarianceGreen",
        "finishColorVarianceBlue", "finishColorVarianceAlpha", "sourcePositionx", "sourcePositiony",
        "sourcePositionVariancex", "sourcePositionVariancey", "maxRadius", "maxRadiusVariance",
        "minRadius", "rotatePerSecond", "rotatePerSecondVariance", "rotationStart", "rotationEnd",
        "blendFuncSource", "blendFuncDestination", "textureFileName"};
    return keys;
}

// The plist's top dict as key -> (value element name, text).
std::map<std::string, std::pair<std::string, std::string>> readPlistDict(const std::string& path,
                                                                         std::string& error) {
    std::map<std::string, std::pair<std::string, std::string>> out;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    // The comma operator stores the message first and then returns the map, which is still empty
    // here. Callers must pass in an empty string and look at it before using the map, as it is
    // left untouched on success.
    if (!parsed) return error = parsed.description(), out;
    const pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return error = "no <plist><dict>", out;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        // The value is the next sibling after its key. A key at the end of the dict has none and
        // is reported by name. If a key occurs twice, the later value replaces the earlier one.
        const pugi::xml_node value = key.next_sibling();
        if (!value) return error = std::string("no value for ") + key.text().get(), out;
        out[key.text().get()] = {value.name(), value.text().get()};
    }
    return out;
}

TEST(assetParticles, EveryDefinitionIsAPlistDictWithTheKeysAndAnExistingTexture) {
    const PictureManifest pictures = loadManifest();
    const auto effects = loadParticles();
    ASSERT_FALSE(effects.empty());
    for (const auto& e : effects) {
        SCOPED_TRACE(e.name);
        std::string error;
        const auto dict = readPlistDict(assetPath(e.name), error);
        ASSERT_TRUE(error.empty()) << error;
        for (const auto& key : requiredParticleKeys()) {
            const auto it = dict.find(key);
            // Ends the test on a missing key, so the iterator below is valid and the later dict.at
            // calls find their entries.
            ASSERT_NE(it, dict.end()) << "missing " << key;
            if (key == "textureFileName") {
                EXPECT_EQ(it->second.first, "string");
            } else {
                // The element type is checked as well as the text, because a number stored in a
                // string element would still parse.
                EXPECT_TRUE(it->second.first == "real" || it->second.first == "integer") << key;
                EXPECT_TRUE(parseNumber(it->second.second).has_value()) << key << " = " << it->second.second;
            }
        }
        const std::string texture = dict.at("textureFileName").second;
        EXPECT_TRUE(std::filesystem::is_regular_file(assetPath(texture))) << texture;
        // The texture must be listed in the picture manifest as well as exist on disk, so a
        // leftover file from an earlier build is not enough.
        EXPECT_NE(pictures.find(texture), nullptr) << texture << " is drawn from the manifest";
        EXPECT_GT(std::stod(dict.at("maxParticles").second), 0);
        const double duration = std::stod(dict.at("duration").second);
        // A duration of -1 means the emitter runs without end; otherwise it must be above zero.
        EXPECT_TRUE(duration == -1 || duration > 0) << duration;
        const std::string type = dict.at("emitterType").second;
        EXPECT_TRUE(type == "0" || type == "1") << type;
        EXPECT_EQ(dict.at("blendFuncSource").second, "770");
        const std::string dst = dict.at("blendFuncDestination").second;
        // The source factor is fixed at 770, and the destination may be one of two values. The
        // comparison is on text, so the numbers must be written without a decimal point.
        EXPECT_TRUE(dst == "1" || dst == "771") << dst;
    }
}

// Emitters that scenes start once and leave running must not run out; bursts that scenes restart
// on an event must end; the celebration covers the screen while a tool's burst stays small.
TEST(assetParticles, EffectsFitHowTheScenesUseThem) {
    // Endless needs a duration of -1, and the other three need one above 0 and at most 2 seconds.
    // ScreenBurst adds a minimum spread, and SmallBurst adds a tighter time limit and a maximum
    // spread.
    enum Use { Endless, Burst, ScreenBurst, SmallBurst };
    // This table is kept by hand and is not derived from the particle list. An effect that is
    // added or changes its role needs an entry here to be checked for fit.
    const std::map<std::string, Use> uses = {
        {"bg_sparkle.plist", Endless},          {"effect_bg_star.plist", Endless},
        {"star_shine.plist", Endless},          {"flower_right.plist", Endless},
        {"toothbrushBubbles.plist", Endless},   {"zzzz 2.plist", Endless},
        {"play_sparkle.plist", Burst},          {"Tree_Touch.plist", Burst},
        {"progressDoneParticles.plist", Burst}, {"ToolCompleteParticle.plist", SmallBurst},
        {"Full_Screen_Particle.plist", ScreenBurst},
        {"sparklesBackgroundAlways.plist", Endless}, {"spraying.plist", Endless},
        {"effect_logo_star.plist", Burst},      {"effect_paizhaojiesuo02.plist", SmallBurst}};
    for (const auto& [name, use] : uses) {
        SCOPED_TRACE(name);
        std::string error;
        const auto dict = readPlistDict(assetPath(name), error);
        ASSERT_TRUE(error.empty()) << error;
        const double duration = std::stod(dict.at("duration").second);
        const double spreadX = std::stod(dict.at("sourcePositionVariancex").second);
        const double spreadY = std::stod(dict.at("sourcePositionVariancey").second);
        if (use == Endless) {
            EXPECT_EQ(duration, -1);
        } else {
            EXPECT_GT(duration, 0);
            EXPECT_LE(duration, 2.0);
        }
        if (use == ScreenBurst) {
            // The spread reaches out to both sides of the source, so half the 768x1024 design area
            // covers the screen. Nine tenths of that is enough: 345.6 across and 460.8 down.
            EXPECT_GE(spreadX, 768 / 2 * 0.9);
            EXPECT_GE(spreadY, 1024 / 2 * 0.9);
        }
        if (use == SmallBurst) {
            EXPECT_LE(duration, 0.5);
            // Testing the larger of the two spreads limits both directions at once.
            EXPECT_LE(std::max(spreadX, spreadY), 50);
        }
    }
}

TEST(assetSounds, EverySoundIsAnMp3OfFramesToTheEnd) {
    const auto sounds = loadSounds();
    ASSERT_FALSE(sounds.empty());
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.name);
        // Walks the frames instead of trusting the file name, and yields both a validity result
        // with its reason and the playing time. The minimum length catches a file that is well
        // formed but practically empty.
        const Mp3Walk walk = walkMp3(readBytes(assetPath(s.name)));
        EXPECT_TRUE(walk.valid) << walk.problem;
        EXPECT_GT(walk.seconds, 0.05);
    }
}

// The tune loops under every scene, so it is a real melody; the brushing rub is replayed after a
// 2.43 s throttle, so it lasts about that long; everything else is a short effect or word.
TEST(assetSounds, LengthsFitHowTheScenesPlayThem) {
    const auto sounds = loadSounds();
    std::set<std::string> named;
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.name);
        // Collects the listed names so that the praise voices can be looked up after the loop.
        named.insert(s.name);
        const double seconds = walkMp3(readBytes(assetPath(s.name))).seconds;
        if (s.name == "MAIN SCREEN.mp3") {
            EXPECT_EQ(s.kind, "tune");
            EXPECT_GE(seconds, 4.0);
            EXPECT_LE(seconds, 30.0);
        } else if (s.name == "brush_rub.mp3") {
            // The window sits around the 2.43 s throttle: a much shorter rub would leave a gap
            // before the replay, and a much longer one would overlap it.
            EXPECT_GE(seconds, 2.3);
            EXPECT_LE(seconds, 2.8);
        } else {
            EXPECT_LE(seconds, 3.0);
        }
    }
    // The loop above covers only sounds that are in the list, so a praise voice dropped from the
    // list would go unnoticed without this check.
    for (const char* voice : {"amzing.mp3", "GOOD_JOB.mp3", "owsome.mp3", "Well_Done.mp3", "perfect.mp3"})
        EXPECT_TRUE(named.count(voice)) << voice << " is one of the praise voices";
}

TEST(assetFont, TheGameFontIsLiberationSansWithItsLicence) {
    const auto bytes = readBytes(assetPath("fonts/arial.ttf"));
    // A TrueType file opens with a 12-byte header, and this check makes sure there are enough
    // bytes for the four read next.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(be32(bytes, 0), 0x00010000u) << "a TrueType outline font";
    // The file is called arial.ttf, so the font is identified by the name stored inside it. Font
    // name tables commonly hold such text as big-endian UTF-16, and a plain byte search would miss
    // it.
    EXPECT_TRUE(containsUtf16be(bytes, "Liberation Sans"));
    const auto licence = readTextFile(assetPath("fonts/LiberationSans-LICENSE.txt"));
    ASSERT_TRUE(licence.has_value());
    EXPECT_NE(licence->find("SIL Open Font License"), std::string::npos);
}

}  // namespace
