// Finding a skin's button pictures beside it.
#include "dunmorabar/core/skin.h"

#include <gtest/gtest.h>

#include "tests/dunmorabar/bar_fixtures.h"

namespace vexil::dunmorabar {
namespace {

// Checks how the path of a button picture is derived from the skin's path, and which of the five
// pictures a look-up reports. The last three characters are swapped for the button number in three
// digits, whether or not they are an extension, and only regular files made here are then found.
TEST(Skin, ButtonPicturesReplaceTheLastThreeCharacters) {
    // "blue.jpeg" loses "peg" and becomes "blue.j002". A name of just three characters gives no
    // path, nor do numbers outside 1 to 5.
    const std::tuple<std::string, int, std::optional<std::string>> cases[] = {
        {"/skins/blue.bmp", 1, "/skins/blue.001"},
        {"/skins/blue.bmp", 5, "/skins/blue.005"},
        {"/skins/blue.jpeg", 2, "/skins/blue.j002"},
        {"/skins/noext", 3, "/skins/no003"},
        {"/skins/bl\xc3\xbc\xc3\xa9.b\xc3\xa4r", 4, "/skins/bl\xc3\xbc\xc3\xa9.004"},  // characters, not bytes
        {"a.bc", 1, "a001"},
        {"abc", 1, std::nullopt},
        {"/skins/blue.bmp", 0, std::nullopt},
        {"/skins/blue.bmp", 6, std::nullopt},
    };
    for (const auto& [skin, n, expected] : cases) EXPECT_EQ(buttonPicturePath(skin, n), expected) << skin << " " << n;
}

TEST(Skin, LookUpFindsThePicturesThatExist) {
    test::TempDir dir("dunmorabar-skin");
    const auto skin = dir / "blue.bmp";
    test::writeFile(skin, "BM");
    test::writeFile(dir / "blue.001", "BM");
    test::writeFile(dir / "blue.003", "BM");
    test::writeFile(dir / "blue.005", "BM");
    std::filesystem::create_directory(dir / "blue.002");  // a folder is no picture
    const SkinFiles files = lookUpSkin(skin.string());
    // Picture n is found at index n - 1. Number 2 is a folder and number 4 does not exist, and
    // both come back empty.
    EXPECT_EQ(files.background, skin.string());
    EXPECT_EQ(files.buttons[0], (dir / "blue.001").string());
    EXPECT_EQ(files.buttons[1], std::nullopt);
    EXPECT_EQ(files.buttons[2], (dir / "blue.003").string());
    EXPECT_EQ(files.buttons[3], std::nullopt);
    EXPECT_EQ(files.buttons[4], (dir / "blue.005").string());
}

}  // namespace
}  // namespace vexil::dunmorabar
