// Writing pictures: a PNG appears whole under its name or not at all, and a failure says why.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/render/image.h"
#include "tests/engine/store/small_disk.h"

namespace eng {
namespace {

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename());
    return out;
}

TEST(WritePng, APictureIsWholeOrAbsentAndAFailureSaysWhy) {
    test::TempDir dir;
    const Image image(64, 64, 4, 200);
    std::string error;
    ASSERT_TRUE(writePng(image, (dir / "shot.png").string(), &error)) << error;
    EXPECT_TRUE(loadImage((dir / "shot.png").string()));

    std::filesystem::create_directories(dir / "folder.png");
    EXPECT_FALSE(writePng(image, (dir / "folder.png").string(), &error));
    EXPECT_NE(error.find("folder.png: it is a folder"), std::string::npos) << error;
    EXPECT_FALSE(writePng(image, (dir / "missing/shot.png").string(), &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_EQ(filesIn(dir.path()).size(), 2u) << "nothing left behind";

    // A disk too small for the picture: no half PNG, no leftover, the cause named.
    test::SmallDisk disk("16k");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs here: " << disk.why();
    Image noisy(256, 256, 4);
    std::mt19937 noise(7); // noise doesn't compress: the PNG is as big as the pixels
    for (std::uint8_t& p : noisy.pixels)
        p = static_cast<std::uint8_t>(noise());
    EXPECT_FALSE(writePng(noisy, (disk.path() / "shot.png").string(), &error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_TRUE(filesIn(disk.path()).empty());
}

} // namespace
} // namespace eng
