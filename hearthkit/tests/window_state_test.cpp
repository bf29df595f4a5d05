/*
 * Tests how window geometry is saved and restored. parse_window_states and serialize_window_states
 * convert a per-label map of geometry and flags to and from file text. A damaged entry is dropped
 * while sound ones are kept. user_data_dir picks the data directory by the XDG rules.
 * WindowStateService saves a window's changes as they happen and applies the saved state to a
 * window with the same label in the next run. The restore_state command can restore only selected
 * kinds of state, and write_file_atomically replaces files without leaving temporaries.
 */
#include "hearthkit/services/window_state.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "fake_app.hpp"

namespace hearthkit {
namespace {

TEST(WindowStates, RoundTripThroughTheFileText) {
  // Field order matches the std::tie below. A negative x must survive the round trip.
  const WindowStates states{{"main", {-20, 40, 1300, 900, true, true, false, false}},
                            {"other", {0, 0, 640, 480, false, false, true, true}}};
  const WindowStates read = parse_window_states(serialize_window_states(states));
  ASSERT_EQ(read.size(), 2U);
  for (const auto& [label, g] : states) {
    const auto& r = read.at(label);
    EXPECT_EQ(
        std::tie(r.x, r.y, r.width, r.height, r.maximized, r.visible, r.decorated, r.fullscreen),
        std::tie(g.x, g.y, g.width, g.height, g.maximized, g.visible, g.decorated, g.fullscreen));
  }
}

class DamagedFile : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedFile, YieldsNoStateForTheDamagedWindow) {
  EXPECT_FALSE(parse_window_states(GetParam()).contains("main"));
}

constexpr const char* kFlags =
    R"("maximized":false,"visible":true,"decorated":true,"fullscreen":false)";

// Covers unparsable text, non-object JSON, an entry that is not an object, missing fields, zero
// width, width as text, x written in exponent form and a flag given as text. Each must leave no
// "main" state.
INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedFile,
    ::testing::Values(
        "", "{", "\x00\xff garbage", "[]", "null", R"({"main":[]})",
        R"({"main":{"x":0,"y":0,"width":1200}})",
        R"({"main":{"x":0,"y":0,"width":0,"height":800,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})",
        R"({"main":{"x":0,"y":0,"width":"1200","height":800,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})",
        R"({"main":{"x":1e9,"y":0,"width":1200,"height":800,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})",
        R"({"main":{"x":0,"y":0,"width":1200,"height":800,"maximized":"yes","visible":true,"decorated":true,"fullscreen":false}})"));

TEST(WindowStates, KeepsTheSoundEntriesOfAPartlyDamagedFile) {
  // The entry "bad" lacks fields and is dropped, while "main" is still read.
  const std::string text =
      std::string(R"({"bad":{"x":1},"main":{"x":5,"y":6,"width":700,"height":600,)") + kFlags +
      "}}";
  const auto states = parse_window_states(text);
  EXPECT_FALSE(states.contains("bad"));
  EXPECT_EQ(states.at("main").width, 700);
}

TEST(UserDataDir, FollowsTheXdgRules) {
  // The second argument is used only when it is an absolute path. A relative path or null falls
  // back to ".local/share" under the home directory.
  EXPECT_EQ(user_data_dir("co.x", "/data", "/home/u"), "/data/co.x");
  EXPECT_EQ(user_data_dir("co.x", "relative", "/home/u"), "/home/u/.local/share/co.x");
  EXPECT_EQ(user_data_dir("co.x", nullptr, "/home/u"), "/home/u/.local/share/co.x");
}

class WindowStateServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("hk-state-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run with the same process id and test name.
    std::filesystem::remove_all(dir_);
    app_.windows_ = {&window_};
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string file_text() const {
    std::ifstream in(dir_ / ".window-state.json");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
  testing::FakeApp app_;
  testing::FakeWindow window_{"main"};
};

TEST_F(WindowStateServiceTest, WritesChangesAndRestoresThemInTheNextRun) {
  {
    // The inner block ends this service's life before the second run starts.
    WindowStateService service(dir_);
    ASSERT_TRUE(service.init(app_).ok());
    service.window_created(app_, window_);
    window_.change({100, 50, 1400, 900});
    window_.change({100, 50, 1920, 1080, true});  // maximised: the size before is kept
    // The file is already written before exiting, which shows that each change is saved as it
    // happens.
    EXPECT_EQ(parse_window_states(file_text()).at("main").width, 1400);
    service.exiting(app_);
  }
  testing::FakeWindow next("main");
  WindowStateService service(dir_);
  ASSERT_TRUE(service.init(app_).ok());
  // window_created restores the saved state onto a new window with the same label.
  service.window_created(app_, next);
  const auto g = next.geometry();
  EXPECT_EQ(g.x, 100);
  EXPECT_EQ(g.y, 50);
  EXPECT_EQ(g.width, 1400);
  EXPECT_EQ(g.height, 900);
  EXPECT_TRUE(g.maximized);
}

TEST_F(WindowStateServiceTest, ADamagedFileLeavesTheDefaultsAndIsReplacedOnSave) {
  std::filesystem::create_directories(dir_);
  // Truncated JSON makes the entry for "main" unreadable.
  std::ofstream(dir_ / ".window-state.json") << "{\"main\": {\"x\": 3,";
  WindowStateService service(dir_);
  ASSERT_TRUE(service.init(app_).ok());
  service.window_created(app_, window_);
  // With nothing restorable, the window keeps its default 1200 width.
  EXPECT_EQ(window_.geometry().width, 1200);
  auto saved = testing::call(service, app_, "save_window_state", {{"flags", 63}});
  ASSERT_TRUE(saved && saved->ok());
  // Saving rewrites the damaged file with the window's current geometry.
  EXPECT_EQ(parse_window_states(file_text()).at("main").height, 800);
}

TEST_F(WindowStateServiceTest, RestoresOnlyTheKindsAsked) {
  WindowStateService first(dir_);
  ASSERT_TRUE(first.init(app_).ok());
  // This service never saw window_created, so the change is stored only by the explicit save
  // below.
  window_.change({10, 20, 1500, 950});
  ASSERT_TRUE(testing::call(first, app_, "save_window_state")->ok());

  WindowStateService service(dir_);
  ASSERT_TRUE(service.init(app_).ok());
  // Resets the geometry so the restore below is visible.
  window_.apply_geometry({0, 0, 1200, 800});
  const unsigned size_only = static_cast<unsigned>(StateFlags::Size);
  ASSERT_TRUE(
      testing::call(service, app_, "restore_state", {{"label", "main"}, {"flags", size_only}})
          ->ok());
  // Only the size came back: the width is the saved 1500, and x stays at the reset 0.
  EXPECT_EQ(window_.geometry().width, 1500);
  EXPECT_EQ(window_.geometry().x, 0);
  EXPECT_EQ(testing::call(service, app_, "filename")->value(), ".window-state.json");
  // A negative flags value is refused.
  EXPECT_FALSE(testing::call(service, app_, "restore_state", {{"flags", -1}})->ok());
}

TEST(WriteFileAtomically, LeavesNoTemporaryFileBehind) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("hk-atomic-" + std::to_string(::getpid()));
  // The first write creates the missing "nested" parent directories.
  ASSERT_TRUE(write_file_atomically(dir / "nested" / "f.json", "one").ok());
  ASSERT_TRUE(write_file_atomically(dir / "nested" / "f.json", "two").ok());
  // One entry after two writes means the second replaced the first and no temporary file stayed
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "nested"), {}), 1);
  // A path whose parent cannot be created reports failure rather than throwing.
  EXPECT_FALSE(write_file_atomically("/proc/no/such/place.json", "x").ok());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hearthkit
