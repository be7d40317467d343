/*
 * Writes real files and checks that the text and byte readers give back their exact contents or a
 * fault. Each test works in a folder named after the run's seed and the test, made before it and
 * deleted after it. A result is judged by its truth value, its fault and its bytes together.
 */
#include "engine/core/file_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("scrap_file_read_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(FileReadTest, ReadsEveryByteAcrossChunksIncludingZeros) {
    // Longer than one read chunk, with zero bytes in it: nothing cut, nothing added.
    std::string bytes;
    // 7 shares no factor with 256, so every byte value comes round once in 256 bytes, with zeros
    // at 0, 256, 512.
    for (int i = 0; i < 40000; ++i)
        bytes.push_back(static_cast<char>(i * 7 % 256));
    fs::path file = dir_ / "data.bin";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    auto text = eng::readFileText(file);
    ASSERT_TRUE(text);
    EXPECT_EQ(text.bytes, bytes);
    auto raw = eng::readFileBytes(file);
    ASSERT_TRUE(raw);
    EXPECT_EQ(std::string(raw.bytes.begin(), raw.bytes.end()), bytes);
}

TEST_F(FileReadTest, SaysWhetherTheFileCouldNotBeOpenedOrNotRead) {
    auto missing = eng::readFileText(dir_ / "none.json");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.fault, eng::FileFault::CannotOpen);

    // A folder opens on Linux but cannot be read.
    auto folder = eng::readFileBytes(dir_);
    EXPECT_FALSE(folder);
    // Which step fails depends on the platform, so any fault will do.
    EXPECT_NE(folder.fault, eng::FileFault::None);
    EXPECT_TRUE(folder.bytes.empty());

    fs::path empty = dir_ / "empty";
    std::fclose(std::fopen(empty.c_str(), "wb"));
    auto nothing = eng::readFileText(empty);
    // Success with no bytes: emptiness alone does not mean failure.
    EXPECT_TRUE(nothing);
    EXPECT_TRUE(nothing.bytes.empty());
}

} // namespace
