// The asset source lists: how rows are read, which rows are refused (with their line), the plist a
// particle row becomes, and that the generator and the sound script refuse bad lists and handle
// file names with spaces.
#include "assets/tools/asset_lists.h"
#include "media_checks.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>

#include <sys/wait.h>

namespace {

using namespace velvetora::assets;
using namespace asset_checks;

const char* const kFamilies =
    "family | button | #ff8a3d\n"
    "family | popup  | #fff1c1\n";

TEST(assetPictureManifest, AreReadWithTheirSizesPlacementsAndExtras) {
    const std::string text = std::string(kFamilies) +
        "# == Main screen ==\n"
        "\n"
        "pic | Main Screen/play button.png | 160x120 | button | ellipse | Play | at design (557, 480) | frame=2 grid=32 hole=10,20,30,40 dot=5,6,7 dot=1,2,3,#11223344 flat\n"
        "pic | QuitPopup.png | 560x400 | popup | round | Quit? | popup at (384, 512) | words\n"
        "child | QuitPopup.png | Main Screen/play button.png | centre+4,-6 | on the popup\n"
        "child | QuitPopup.png | Main Screen/play button.png | 12.5,30 | on the popup\n"
        "over | Main Screen/play button.png | 265,425 | QuitPopup.png | 384,512 | on the popup\r\n";
    Problems problems{"pictures.txt", {}};
    const PictureManifest m = parsePictureManifest(text, problems);
    ASSERT_TRUE(problems.empty()) << ::testing::PrintToString(problems.messages);
    ASSERT_EQ(m.pictures.size(), 2u);
    const Picture* play = m.find("Main Screen/play button.png");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->width, 160);
    EXPECT_EQ(play->height, 120);
    EXPECT_EQ(play->shape, "ellipse");
    EXPECT_EQ(play->caption, "Play");
    EXPECT_EQ(play->reason, "at design (557, 480)");
    EXPECT_EQ(play->frame, 2);
    EXPECT_EQ(play->grid, 32);
    EXPECT_TRUE(play->flat);
    EXPECT_FALSE(play->words) << "its caption is not written on it";
    ASSERT_EQ(play->holes.size(), 1u);
    EXPECT_EQ(play->holes[0].w, 30);
    ASSERT_EQ(play->dots.size(), 2u);
    EXPECT_FALSE(play->dots[0].colour.has_value());
    EXPECT_EQ(play->dots[1].colour, (Colour{0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(play->line, 5);

    ASSERT_EQ(m.children.size(), 2u);
    const Picture* popup = m.find("QuitPopup.png");
    EXPECT_TRUE(popup->words) << "its title is written on it";
    const auto centre = placementPoint(m.children[0], *popup);
    EXPECT_DOUBLE_EQ(centre.first, popup->width / 2.0 + 4);
    EXPECT_DOUBLE_EQ(centre.second, popup->height / 2.0 - 6);
    const auto point = placementPoint(m.children[1], *popup);
    EXPECT_DOUBLE_EQ(point.first, 12.5);
    EXPECT_DOUBLE_EQ(point.second, 30);
    ASSERT_EQ(m.overlays.size(), 1u);
    EXPECT_EQ(m.overlays[0].baseX, 384);
    EXPECT_EQ(m.overlays[0].topY, 425);
}

// Each case is a single row with one fault, appended to a manifest that is otherwise good, so the
// message can be tied to that fault alone.
TEST(assetPictureManifest, BadRowsAreRefusedWithTheirLine) {
    struct Case {
        const char* row;
        const char* problem;
    };
    // Some rows depend on the fixed text before them. The second button family and the second
    // QuitPopup.png are duplicates only because that text already defines them, and the child and
    // over rows use QuitPopup.png as their known picture. Keep those names in step when changing
    // either part.
    const Case cases[] = {
        {"pic | a.png | 0x10 | button | rect | A | why", "bad size"},
        {"pic | a.png | 10 | button | rect | A | why", "bad size"},
        {"pic | a.png | 5000x10 | button | rect | A | why", "bad size"},
        {"pic | a.png | 10x10 | nosuch | rect | A | why", "unknown family"},
        {"pic | a.png | 10x10 | button | blob | A | why", "unknown shape"},
        {"pic | a.png | 10x10 | button | rect | A | ", "no layout fact"},
        {"pic | a.png | 10x10 | button | rect |  | why", "empty caption"},
        {"pic | a.png | 10x10 | button | rect | A", "7 or 8 fields"},
        {"pic | ../a.png | 10x10 | button | rect | A | why", "bad picture name"},
        {"pic | a.jpg | 10x10 | button | rect | A | why", "bad picture name"},
        {"pic | a.png | 10x10 | button | rect | A | why | sparkle=1", "unknown extra"},
        {"pic | a.png | 10x10 | button | rect | A | why | frame=x", "bad frame"},
        {"pic | a.png | 10x10 | button | rect | A | why | hole=1,2,3", "bad hole"},
        {"pic | a.png | 10x10 | button | rect | A | why | dot=1,2,0", "bad dot"},
        {"pic | a.png | 10x10 | button | rect | A | why | dot=1,2,3,red", "bad dot colour"},
        {"family | green | 00ff00", "bad family"},
        {"family | button | #000000", "listed twice"},
        {"child | QuitPopup.png | nosuch.png | 1,2 | why", "unknown child"},
        {"child | nosuch.png | QuitPopup.png | 1,2 | why", "unknown parent"},
        {"child | QuitPopup.png | QuitPopup.png | 1;2 | why", "bad position"},
        {"child | QuitPopup.png | QuitPopup.png | centre+1 | why", "bad position"},
        {"over | QuitPopup.png | 1,2 | nosuch.png | 3,4 | why", "unknown picture"},
        {"over | QuitPopup.png | 1,x | QuitPopup.png | 3,4 | why", "bad position"},
        {"pic | QuitPopup.png | 10x10 | button | rect | A | why", "listed twice"},
        {"picture | a.png | 10x10 | button | rect | A | why", "unknown row kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const std::string text = std::string(kFamilies) +
                                 "pic | QuitPopup.png | 560x400 | popup | round | Quit? | popup\n" + c.row + "\n";
        Problems problems{"pictures.txt", {}};
        parsePictureManifest(text, problems);
        // Exactly one message is required, so a bad row may not set off follow-on complaints. The
        // assertion also guards messages[0], which would not exist if the row had been accepted.
        ASSERT_EQ(problems.messages.size(), 1u) << ::testing::PrintToString(problems.messages);
        EXPECT_NE(problems.messages[0].find("pictures.txt:4: "), std::string::npos) << problems.messages[0];
        EXPECT_NE(problems.messages[0].find(c.problem), std::string::npos) << problems.messages[0];
    }
}

// In a setting, ~ introduces a variance and > separates the start value from the finish value. The
// row is parsed, turned into plist text and read back as XML, so the test covers both the parser
// and the writer.
TEST(assetParticleList, BecomeAPlistWithTheirSettingsAndDefaults) {
    Problems problems{"particles.txt", {}};
    const auto effects = parseParticleList(
        "# a burst\n"
        "effect | sparks/big burst.plist | tex=particles/star.png max=120 dur=0.5 life=1.5~0.25 "
        "speed=200~40 angle=90~180 gravity=0,-300 size=30~5>10 color=#ff000080~#00102000>#0000ffff "
        "area=384,512 mode=radius radius=60~6>4~2 spin=90 rotation=0~45>180 blend=add\n",
        problems);
    ASSERT_TRUE(problems.empty()) << ::testing::PrintToString(problems.messages);
    ASSERT_EQ(effects.size(), 1u);
    const std::string plist = particlePlist(effects[0]);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(plist.c_str()));
    std::map<std::string, std::string> dict;
    // A plist dict holds keys and values as alternating siblings. The loop steps from key to key
    // by element name and takes the sibling right after each one as its value.
    for (pugi::xml_node key = doc.child("plist").child("dict").child("key"); key; key = key.next_sibling("key"))
        dict[key.text().get()] = key.next_sibling().text().get();

    // Looks before converting, since dict[key] on a missing key would insert an empty string and
    // std::stod would throw on it. The odd fallback matches none of the expected values, so the
    // comparison fails as well and the test carries on.
    auto number = [&](const char* key) {
        EXPECT_TRUE(dict.count(key)) << key;
        return dict.count(key) ? std::stod(dict[key]) : -12345.0;
    };
    EXPECT_EQ(dict["textureFileName"], "particles/star.png");
    EXPECT_EQ(number("maxParticles"), 120);
    EXPECT_EQ(number("duration"), 0.5);
    // mode=radius is written as emitter type 1.
    EXPECT_EQ(number("emitterType"), 1);
    EXPECT_EQ(number("particleLifespan"), 1.5);
    EXPECT_EQ(number("particleLifespanVariance"), 0.25);
    EXPECT_EQ(number("gravityy"), -300);
    // size=30~5>10 splits into start 30 with variance 5 and finish 10. No variance follows the 10,
    // so the finish variance must be written as 0.
    EXPECT_EQ(number("startParticleSize"), 30);
    EXPECT_EQ(number("startParticleSizeVariance"), 5);
    EXPECT_EQ(number("finishParticleSize"), 10);
    EXPECT_EQ(number("finishParticleSizeVariance"), 0);
    EXPECT_DOUBLE_EQ(number("startColorRed"), 1.0);
    // Colour bytes become fractions of 255: the last pair of #ff000080 is 0x80, or 128, giving
    // about 0.502. The tolerance allows for rounding in the decimal text.
    EXPECT_NEAR(number("startColorAlpha"), 128 / 255.0, 1e-6);
    // The variance colour #00102000 has 0x20, or 32, as its third pair, so blue may vary by
    // 32/255, about 0.125.
    EXPECT_NEAR(number("startColorVarianceBlue"), 32 / 255.0, 1e-6);
    EXPECT_DOUBLE_EQ(number("finishColorBlue"), 1.0);
    EXPECT_EQ(number("finishColorVarianceAlpha"), 0);
    // The two area numbers become the x and y variances of the source position, while the position
    // itself stays at 0.
    EXPECT_EQ(number("sourcePositionVariancex"), 384);
    EXPECT_EQ(number("sourcePositionVariancey"), 512);
    // radius=60~6>4~2 runs from the maximum to the minimum radius: 60 with variance 6, then 4 with
    // variance 2.
    EXPECT_EQ(number("maxRadius"), 60);
    EXPECT_EQ(number("minRadiusVariance"), 2);
    EXPECT_EQ(number("rotatePerSecond"), 90);
    // rotation=0~45>180 follows the same pattern, with 45 as the start variance and 180 as the end
    // angle.
    EXPECT_EQ(number("rotationStartVariance"), 45);
    EXPECT_EQ(number("rotationEnd"), 180);
    // blend=add is written as a pair of numeric factors, 770 for the source and 1 for the
    // destination.
    EXPECT_EQ(number("blendFuncSource"), 770);
    EXPECT_EQ(number("blendFuncDestination"), 1);
    // Settings left out take the neutral defaults.
    EXPECT_EQ(number("tangentialAcceleration"), 0);
    EXPECT_EQ(number("sourcePositionx"), 0);
}

TEST(assetParticleList, BadRowsAreRefusedWithTheirLine) {
    struct Case {
        const char* settings;
        const char* problem;
    };
    // The first four rows each leave out one required setting. The others supply all four required
    // ones and add or spoil a single setting, so only one complaint is due. Zero is refused for
    // max and dur, a variance may not be negative, and a size without a finish part is refused.
    const Case cases[] = {
        {"max=10 dur=1 life=1", "needs 'tex='"},
        {"tex=particles/star.png dur=1 life=1", "needs 'max='"},
        {"tex=particles/star.png max=10 life=1", "needs 'dur='"},
        {"tex=particles/star.png max=10 dur=1", "needs 'life='"},
        {"tex=particles/star.png max=0 dur=1 life=1", "bad setting 'max=0'"},
        {"tex=particles/star.png max=10 dur=0 life=1", "bad setting 'dur=0'"},
        {"tex=particles/star.png max=10 dur=1 life=-1", "bad setting 'life=-1'"},
        {"tex=particles/star.png max=10 dur=1 life=1 glow=3", "bad setting 'glow=3'"},
        {"tex=particles/star.png max=10 dur=1 life=1 size=10", "bad setting 'size=10'"},
        {"tex=particles/star.png max=10 dur=1 life=1 color=#ffffff>#fff", "bad setting"},
        {"tex=particles/star.png max=10 dur=1 life=1 blend=screen", "bad setting 'blend=screen'"},
        {"tex=particles/star.png max=10 dur=1 life=1 speed=1~-2", "bad setting 'speed=1~-2'"},
        {"tex=star.jpg max=10 dur=1 life=1", "bad setting 'tex=star.jpg'"},
        {"tex=particles/star.png max=10 max=11 dur=1 life=1", "given twice"},
        {"tex=particles/star.png max=10 dur=1 life=1 fast", "has no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Problems problems{"particles.txt", {}};
        parseParticleList(std::string("\neffect | a.plist | ") + c.settings + "\n", problems);
        ASSERT_EQ(problems.messages.size(), 1u) << ::testing::PrintToString(problems.messages);
        EXPECT_NE(problems.messages[0].find("particles.txt:2: "), std::string::npos) << problems.messages[0];
        EXPECT_NE(problems.messages[0].find(c.problem), std::string::npos) << problems.messages[0];
    }
    Problems twice{"particles.txt", {}};
    parseParticleList("effect | a.plist | tex=p.png max=1 dur=1 life=1\neffect | a.plist | tex=p.png max=1 dur=1 life=1\n",
                      twice);
    ASSERT_EQ(twice.messages.size(), 1u);
    EXPECT_NE(twice.messages[0].find("particles.txt:2: effect 'a.plist' listed twice"), std::string::npos);
}

// One valid row of each kind comes first, then rows with a single fault.
TEST(assetSoundList, AreReadAndBadRowsRefused) {
    Problems good{"sounds.txt", {}};
    const auto sounds = parseSoundList(
        "fx | Tool Entry & Exit 1.mp3 | synth 0.3 whitenoise\n"
        "voice | amzing.mp3 | Amazing!\n"
        "tune | MAIN SCREEN.mp3 | 0.25 | C5 E5 | C3*2\n",
        good);
    ASSERT_TRUE(good.empty()) << ::testing::PrintToString(good.messages);
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0].name, "Tool Entry & Exit 1.mp3");
    // For this voice row the fields hold just what follows the file name, with kind and name kept
    // apart.
    EXPECT_EQ(sounds[1].fields, std::vector<std::string>{"Amazing!"});
    EXPECT_EQ(sounds[2].kind, "tune");

    struct Case {
        const char* row;
        const char* problem;
    };
    // The number of fields depends on the kind: an fx row has 3 and a tune row 5, counting the
    // kind and the name. The two tune cases separate a wrong count from a right count with a beat
    // length that is not a number.
    const Case cases[] = {
        {"beep | a.mp3 | synth 1 sine 440", "unknown row kind"},
        {"fx | a.mp3", "fx rows have 3 fields"},
        {"fx | a.wav | synth 1 sine 440", "bad sound name"},
        {"fx | ../a.mp3 | synth 1 sine 440", "bad sound name"},
        {"voice | a.mp3 | ", "empty field"},
        {"tune | a.mp3 | fast | C5 | C3", "bad beat length"},
        {"tune | a.mp3 | 0.2 | C5", "tune rows have 5 fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Problems problems{"sounds.txt", {}};
        parseSoundList(std::string("# sounds\n") + c.row + "\n", problems);
        ASSERT_EQ(problems.messages.size(), 1u) << ::testing::PrintToString(problems.messages);
        EXPECT_NE(problems.messages[0].find("sounds.txt:2: "), std::string::npos) << problems.messages[0];
        EXPECT_NE(problems.messages[0].find(c.problem), std::string::npos) << problems.messages[0];
    }
}

// Spaces, ampersands and nested folders are allowed because real asset names use them. Refused are
// empty names, absolute paths, empty, . or .. path parts, a trailing slash, and characters such as
// backslash, semicolon and tab.
TEST(assetNames, OnlyPlainRelativeNamesAreAccepted) {
    for (const char* good : {"bubble pop.mp3", "fonts/arial.ttf", "Tool Entry & Exit 1.mp3", "a/b/c.png"})
        EXPECT_TRUE(isSafeAssetName(good)) << good;
    for (const char* bad : {"", "/etc/passwd", "../up.png", "a/../b.png", "a//b.png", "dir/", "a\\b.png",
                            "semi;colon.png", "tab\tname.png", "./a.png"})
        EXPECT_FALSE(isSafeAssetName(bad)) << bad;
}

// std::system returns a wait status rather than the exit code, so it is unpacked here. A command
// that did not exit normally gives -1, which can never pass for success.
int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The generator is built next to the asset folder, in the build tree's asset_tools folder.
std::string generatorPath() { return std::string(VELVETORA_ASSET_DIR) + "/../asset_tools/velvetora_assetgen"; }

// The good row stands before the bad one. If pictures were drawn while the list was still being
// read, good.png would already exist when the fault was found.
TEST(assetGenerator, RefusesAManifestWithProblemsAndWritesNothing) {
    TempFolder tmp("generator_refuses");
    const std::string manifest = tmp.file("pictures.txt");
    writeText(manifest, std::string(kFamilies) +
                            "pic | good.png | 20x20 | button | rect | ok | fine\n"
                            "pic | bad.png | 20x | button | rect | no | size missing\n");
    const std::string out = tmp.file("out");
    const std::string font = assetPath("fonts/arial.ttf");
    // Paths are put in single quotes because the command goes through the shell, where a space
    // would otherwise split them. The redirection keeps the expected complaints out of the test
    // output.
    EXPECT_NE(run("'" + generatorPath() + "' pictures '" + manifest + "' '" + font + "' '" + out + "' 2>/dev/null"), 0);
    EXPECT_FALSE(std::filesystem::exists(out + "/good.png"));
    EXPECT_NE(run("'" + generatorPath() + "' pictures 2>/dev/null"), 0) << "usage error";
}

// The output folder and its Main Screen subfolder are not created by the test, so the generator
// has to make them.
TEST(assetGenerator, DrawsPicturesIntoFoldersWithSpacesInTheirNames) {
    TempFolder tmp("generator_draws");
    const std::string manifest = tmp.file("pictures.txt");
    writeText(manifest, std::string(kFamilies) +
                            "pic | Main Screen/play button.png | 61x33 | button | star | Play | test\n");
    const std::string out = tmp.file("out");
    ASSERT_EQ(run("'" + generatorPath() + "' pictures '" + manifest + "' '" + assetPath("fonts/arial.ttf") + "' '" +
                  out + "' >/dev/null"),
              0);
    // Reads the size back from the written file. Unequal odd sides would show up a swap of width
    // and height or a rounding to even numbers.
    const auto header = readPngHeader(readBytes(out + "/Main Screen/play button.png"));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->width, 61u);
    EXPECT_EQ(header->height, 33u);
}

// With a stamp folder an edited list redraws only what changed: the row itself, the pictures of a
// family whose colour changed, and a picture whose file has gone. The pictures kept are touched,
// so the build does not see them as older than the list.
TEST(assetGenerator, RedrawsOnlyThePicturesWhoseRowsChanged) {
    TempFolder tmp("generator_stamps");
    const std::string manifest = tmp.file("pictures.txt");
    const std::string out = tmp.file("out");
    const std::string stamps = tmp.file("stamps");
    const std::string log = tmp.file("log.txt");
    // Rewrites the manifest, runs the generator with the same output and stamp folders, and
    // returns the first line it printed. Since the folders are shared, each call builds on the
    // state left by the one before, and the order of the calls below matters.
    const auto generate = [&](const std::string& families, const std::string& rows) -> std::string {
        writeText(manifest, families + rows);
        const int status = run("'" + generatorPath() + "' pictures '" + manifest + "' '" + assetPath("fonts/arial.ttf") +
                               "' '" + out + "' '" + stamps + "' >'" + log + "'");
        EXPECT_EQ(status, 0);
        const std::string said = readTextFile(log).value_or("");
        return said.substr(0, said.find('\n'));
    };
    const std::string rows =
        "pic | a.png | 20x20 | button | rect | A | first\n"
        "pic | b.png | 20x20 | popup | round | B | second\n"
        "pic | c.png | 20x20 | button | star | C | third\n";
    EXPECT_EQ(generate(kFamilies, rows), "velvetora_assetgen: 3 pictures, 3 drawn, 0 unchanged");
    // The manifest has just been written again with the same text, so its newer file time alone
    // must not cause a redraw.
    EXPECT_EQ(generate(kFamilies, rows), "velvetora_assetgen: 3 pictures, 0 drawn, 3 unchanged");

    const auto keptB = readBytes(out + "/b.png");
    const std::string edited =
        "pic | a.png | 20x20 | button | rect | A | first\n"
        "pic | b.png | 20x20 | popup | round | B | second\n"
        "pic | c.png | 24x20 | button | star | C | third, wider\n";
    EXPECT_EQ(generate(kFamilies, edited), "velvetora_assetgen: 3 pictures, 1 drawn, 2 unchanged");
    EXPECT_EQ(readPngHeader(readBytes(out + "/c.png"))->width, 24u);
    // Equal bytes show that the content of b.png was left as it was when only the row for c.png
    // changed.
    EXPECT_EQ(readBytes(out + "/b.png"), keptB);
    EXPECT_GE(std::filesystem::last_write_time(out + "/b.png"), std::filesystem::last_write_time(manifest));

    // The button family's new colour: both of its pictures.
    const std::string recoloured = "family | button | #3d8aff\nfamily | popup  | #fff1c1\n";
    // a.png and c.png belong to the button family and are redrawn although their rows are the same
    // as in the last run; b.png is in popup and stays.
    EXPECT_EQ(generate(recoloured, edited), "velvetora_assetgen: 3 pictures, 2 drawn, 1 unchanged");
    // A picture removed from the folder is drawn again.
    std::filesystem::remove(out + "/b.png");
    // The row and its stamp are unchanged here, so the missing output file has to be noticed by
    // itself.
    EXPECT_EQ(generate(recoloured, edited), "velvetora_assetgen: 3 pictures, 1 drawn, 2 unchanged");
    // The redrawn picture matches the first one byte for byte, so the same row and family colour
    // must give the same file.
    EXPECT_EQ(readBytes(out + "/b.png"), keptB);
}

std::string soundScript() { return sourcePath("assets/tools/make_sounds.sh"); }

// Covers awkward characters in the file names, a subfolder in a name, and an output folder whose
// own name has a space.
TEST(assetSoundScript, MakesMp3sUnderNamesWithSpacesAndAmpersands) {
    TempFolder tmp("sounds_names");
    const std::string list = tmp.file("sounds.txt");
    writeText(list,
              "# test\n"
              "fx | Tool Entry & Exit 1.mp3 | synth 0.2 sine 440 fade q 0.01 0.2 0.1\n"
              "tune | songs/MAIN SCREEN.mp3 | 0.1 | C5 E5*2 - | C3*4\n");
    const std::string out = tmp.file("out dir");
    ASSERT_EQ(run("bash '" + soundScript() + "' '" + list + "' '" + out + "' '" + tmp.file("work") + "' >/dev/null"), 0);
    const Mp3Walk effect = walkMp3(readBytes(out + "/Tool Entry & Exit 1.mp3"));
    EXPECT_TRUE(effect.valid) << effect.problem;
    const Mp3Walk tune = walkMp3(readBytes(out + "/songs/MAIN SCREEN.mp3"));
    EXPECT_TRUE(tune.valid) << tune.problem;
    // The melody C5 E5*2 - counts 1 + 2 + 1 = 4 beats and the bass C3*4 also counts 4, so at 0.1 s
    // a beat the tune lasts at least 0.4 s. Only a lower bound is checked, as MP3 encoding can add
    // padding.
    EXPECT_GE(tune.seconds, 0.4) << "four beats of 0.1 s";
}

// Each list opens with a good row and breaks on the second: an unknown kind, a wrong file ending,
// or a tune with a field missing. That a.mp3 is absent shows the whole list is checked before any
// sound is made.
TEST(assetSoundScript, RefusesABadListAndMakesNothing) {
    const char* lists[] = {
        "fx | a.mp3 | synth 0.1 sine 440\nbeep | b.mp3 | synth 0.1 sine 440\n",
        "fx | a.mp3 | synth 0.1 sine 440\nfx | b.wav | synth 0.1 sine 440\n",
        "fx | a.mp3 | synth 0.1 sine 440\ntune | b.mp3 | 0.1 | C5\n",
    };
    for (const char* text : lists) {
        SCOPED_TRACE(text);
        TempFolder tmp("sounds_refuse");
        writeText(tmp.file("sounds.txt"), text);
        const std::string out = tmp.file("out");
        EXPECT_NE(run("bash '" + soundScript() + "' '" + tmp.file("sounds.txt") + "' '" + out + "' '" +
                      tmp.file("work") + "' 2>/dev/null"),
                  0);
        EXPECT_FALSE(std::filesystem::exists(out + "/a.mp3"));
    }
    // This row has the right shape, so the fault appears only when sox runs. The script must pass
    // that failure on and leave no a.mp3 that could be taken for a finished sound.
    TempFolder tmp("sounds_fail");
    writeText(tmp.file("sounds.txt"), "fx | a.mp3 | synth 0.1 nosuchwave 440\n");
    EXPECT_NE(run("bash '" + soundScript() + "' '" + tmp.file("sounds.txt") + "' '" + tmp.file("out") + "' '" +
                  tmp.file("work") + "' 2>/dev/null"),
              0)
        << "a sox failure fails the run";
    EXPECT_FALSE(std::filesystem::exists(tmp.file("out") + "/a.mp3"));
}

}  // namespace
