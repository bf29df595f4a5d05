/*
 * Tests place_web_extension, which writes a module's bytes into a folder under a base directory
 * and answers that folder's path. The folder is named from the module's content and is readable
 * only by its owner. Each test gets its own base folder in the temp directory, named by process id
 * and test name; SetUp clears it and TearDown removes it. The tests cover naming and modes,
 * keeping an unchanged file, replacing an altered one, refusing a shared or linked folder, and the
 * error when the base cannot be made.
 */
#include "extension_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "web_extension_protocol.hpp"

namespace hearthkit::gtk {
namespace {

namespace fs = std::filesystem;

class ExtensionFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid keeps concurrent runs apart and the test name keeps tests apart; remove_all clears
    // anything an earlier run left behind.
    base_ = fs::temp_directory_path() /
            ("hk-extension-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Owner rights are restored before removal in case a test changed the folder's mode; the
    // error_code overloads keep a failing cleanup from throwing.
    fs::permissions(base_, fs::perms::owner_all, ignored);
    fs::remove_all(base_, ignored);
  }

  static std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the file as raw bytes; a missing file leaves the stream failed and yields an empty
    // string.
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path base_;
  // The NUL byte inside makes the content check a byte-for-byte comparison, not a C-string one.
  const std::vector<std::uint8_t> module_{'E', 'L', 'F', 0, 1, 2};
};

TEST_F(ExtensionFolder, WritesTheModuleIntoAPrivateFolderNamedByItsContent) {
  auto placed = place_web_extension(base_.string(), module_);
  ASSERT_TRUE(placed.ok()) << placed.error().message;
  const fs::path dir(*placed);
  EXPECT_EQ(dir.parent_path(), base_);
  // rfind from position 0 matches only at the start, so this is a prefix check.
  EXPECT_EQ(dir.filename().string().rfind("web-extension-", 0), 0u);
  // Masking with perms::all drops type bits, so exactly owner rwx (0700) with nothing for group or
  // others is required.
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
  const fs::path file = dir / kWebExtensionFile;
  EXPECT_EQ(contents(file), std::string(module_.begin(), module_.end()));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // Another build's module gets a folder of its own; the first is left alone.
  const std::vector<std::uint8_t> other{'E', 'L', 'F', 9};
  auto second = place_web_extension(base_.string(), other);
  ASSERT_TRUE(second.ok());
  // The folder name follows the content, so different bytes must give a different path.
  EXPECT_NE(*second, *placed);
  EXPECT_EQ(contents(file), std::string(module_.begin(), module_.end()));
}

TEST_F(ExtensionFolder, KeepsAnUnchangedFileAndReplacesAChangedOne) {
  auto placed = place_web_extension(base_.string(), module_);
  ASSERT_TRUE(placed.ok());
  const fs::path file = fs::path(*placed) / kWebExtensionFile;
  // A second placement of identical bytes must not rewrite the file, which the unchanged
  // modification time shows.
  const auto written = fs::last_write_time(file);
  ASSERT_TRUE(place_web_extension(base_.string(), module_).ok());
  EXPECT_EQ(fs::last_write_time(file), written);

  // The file is overwritten in place with other bytes; the next placement must detect the mismatch
  // and write the module back.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "tampered";
  ASSERT_TRUE(place_web_extension(base_.string(), module_).ok());
  EXPECT_EQ(contents(file), std::string(module_.begin(), module_.end()));
}

TEST_F(ExtensionFolder, RefusesAFolderOthersCanReachOrThatIsALink) {
  auto placed = place_web_extension(base_.string(), module_);
  ASSERT_TRUE(placed.ok());
  const fs::path dir(*placed);

  // Group read and exec (0750) make the folder reachable by others, which placement must refuse.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  auto shared = place_web_extension(base_.string(), module_);
  ASSERT_FALSE(shared.ok());
  EXPECT_NE(shared.error().message.find("not a private folder"), std::string::npos);

  // The content-named folder swapped for a link to a private folder elsewhere.
  const fs::path elsewhere = base_ / "elsewhere";
  fs::create_directory(elsewhere);
  fs::permissions(elsewhere, fs::perms::owner_all);
  fs::remove_all(dir);
  // The content-named path now is a symlink to a private folder; placement must fail and write
  // nothing through it.
  fs::create_directory_symlink(elsewhere, dir);
  EXPECT_FALSE(place_web_extension(base_.string(), module_).ok());
  EXPECT_FALSE(fs::exists(elsewhere / kWebExtensionFile));
}

TEST_F(ExtensionFolder, AnswersAnErrorWhenTheFolderCannotBeMade) {
  // A regular file at the base path makes creating the folder fail; the parent is made first so
  // only that file stands in the way.
  fs::create_directories(base_.parent_path());
  std::ofstream(base_) << "a file where the folder would go";
  auto placed = place_web_extension(base_.string(), module_);
  ASSERT_FALSE(placed.ok());
  EXPECT_NE(placed.error().message.find("cannot create"), std::string::npos);
}

}  // namespace
}  // namespace hearthkit::gtk
