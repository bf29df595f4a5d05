/*
 * Tests the path helpers: normalize_path, join_paths, the dirname, basename and extension helpers,
 * and base_directory. The last resolves an identifier-specific folder from HOME and the XDG
 * variables.
 */
#include "hearthkit/services/path.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace hearthkit {
namespace {

struct NormalizeCase {
  const char* path;
  const char* normal;
};

class NormalizePathTest : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizePathTest, RemovesDotsAndRepeatedSeparators) {
  EXPECT_EQ(normalize_path(GetParam().path), GetParam().normal);
}

// An empty path normalises to "."; ".." above the root is dropped on an absolute path
// ("/a/../../b" gives "/b") but kept on a relative one ("../a/../../b" gives "../../b").
INSTANTIATE_TEST_SUITE_P(Paths, NormalizePathTest,
                         testing::Values(NormalizeCase{"", "."}, NormalizeCase{"/", "/"},
                                         NormalizeCase{"a//b/./c/", "a/b/c"},
                                         NormalizeCase{"/a/../../b", "/b"},
                                         NormalizeCase{"../a/../../b", "../../b"},
                                         NormalizeCase{"a/..", "."},
                                         NormalizeCase{"/x/y/../z", "/x/z"}));

TEST(PathArithmeticTest, SplitsAndJoinsPaths) {
  // The parts are joined and then normalised, so "docs/" followed by "../pics" reduces to "pics";
  // an empty list gives ".".
  EXPECT_EQ(join_paths({"/home/u", "docs/", "../pics", "a.png"}), "/home/u/pics/a.png");
  EXPECT_EQ(join_paths({}), ".");
  EXPECT_EQ(dirname_of("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(dirname_of("/a"), "/");
  EXPECT_EQ(dirname_of("c.txt"), ".");
  EXPECT_EQ(basename_of("/a/b/c.tar.gz"), "c.tar.gz");
  EXPECT_EQ(basename_of("/a/b/c.tar.gz", ".gz"), "c.tar");
  // A suffix that is the whole name is not stripped, so ".gz" stays as it is.
  EXPECT_EQ(basename_of("/a/.gz", ".gz"), ".gz");
  EXPECT_EQ(extension_of("/a/b/c.tar.gz"), "gz");
  // A name that starts with a dot has no extension, and a dot in a directory name does not count.
  EXPECT_EQ(extension_of("/a/.hidden"), "");
  EXPECT_EQ(extension_of("/a.d/file"), "");
}

// setenv changes the whole process. The relative XDG_CONFIG_HOME is ignored in favour of
// $HOME/.config, and the unset XDG_CACHE_HOME falls back to $HOME/.cache. "cache" and "home"
// ignore the identifier, and an unknown name gives nullopt.
TEST(BaseDirectoryTest, FollowsTheXdgVariablesAndTheIdentifier) {
  ::setenv("HOME", "/home/tester", 1);
  ::setenv("XDG_DATA_HOME", "/data", 1);
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  ::unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(base_directory("app_data", "co.lumenfold.banterly"), "/data/co.lumenfold.banterly");
  EXPECT_EQ(base_directory("app_config", "co.lumenfold.banterly"),
            "/home/tester/.config/co.lumenfold.banterly");
  EXPECT_EQ(base_directory("cache", "x"), "/home/tester/.cache");
  EXPECT_EQ(base_directory("home", "x"), "/home/tester");
  EXPECT_EQ(base_directory("nonsense", "x"), std::nullopt);
}

}  // namespace
}  // namespace hearthkit
