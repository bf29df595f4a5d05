/*
 * Tests the updater, from building the feed URL to replacing the executable. fill_endpoint fills
 * the endpoint template from the target, and parse_release turns a feed's JSON into the version,
 * notes, date, download URL and signature for that target, with exact error texts. The file also
 * covers is_rfc3339 and install_executable, which must either swap in a gzip-packed executable
 * while keeping the file mode or leave the old file alone. UpdaterService's check and install
 * commands run through a fake HTTP client that answers from a fixed map.
 */
#include "hearthkit/services/updater.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "fake_app.hpp"

namespace hearthkit {
namespace {

// Target, architecture, current version and bundle type. They fill the endpoint placeholders and
// choose the platform keys "linux-x86_64" and "linux-x86_64-bin".
const UpdateTarget kTarget{"linux", "x86_64", "2026.1116.2147", "bin"};

TEST(FillEndpoint, ReplacesEveryPlaceholder) {
  // Every occurrence is replaced, including the second {{target}}.
  EXPECT_EQ(fill_endpoint("https://w.example/desktop/{{target}}-{{arch}}/latest.json?v="
                          "{{current_version}}&b={{bundle_type}}&t={{target}}",
                          kTarget),
            "https://w.example/desktop/linux-x86_64/latest.json?v=2026.1116.2147&b=bin&t=linux");
}

TEST(ParseRelease, ReadsEveryField) {
  // The doubled "v" prefix is removed before parsing, so the bare number comes back. The darwin
  // entry only shows that other platforms are skipped.
  auto release = parse_release(R"({"version":"vv2026.1116.2148","notes":"Fixes","pub_date":
      "2026-11-17T09:00:00Z","platforms":{"darwin-aarch64":{"url":"x","signature":"y"},
      "linux-x86_64":{"url":"https://w/a.gz","signature":"sig"}}})",
                               kTarget);
  ASSERT_TRUE(release.ok()) << release.error().message;
  EXPECT_EQ(release->version.text(), "2026.1116.2148");
  EXPECT_EQ(release->notes, "Fixes");
  EXPECT_EQ(release->pub_date, "2026-11-17T09:00:00Z");
  EXPECT_EQ(release->url, "https://w/a.gz");
  EXPECT_EQ(release->signature, "sig");
  // raw keeps the whole feed, not only the chosen platform.
  EXPECT_EQ(release->raw["platforms"].size(), 2U);
}

TEST(ParseRelease, AcceptsNameAndASinglePlatformFeed) {
  // Without "version", "name" supplies it. Without "platforms", the top-level url and signature
  // are used. notes stays empty when absent.
  auto release = parse_release(R"({"name":"v1.2.3","url":"u","signature":"s"})", kTarget);
  ASSERT_TRUE(release.ok()) << release.error().message;
  EXPECT_EQ(release->version.text(), "1.2.3");
  EXPECT_FALSE(release->notes.has_value());
  EXPECT_EQ(release->url, "u");
}

TEST(ParseRelease, PrefersTheEntryForThisBundleType) {
  // The entry keyed with the bundle type suffix wins over the plain target-architecture entry.
  auto release = parse_release(R"({"version":"1.0.0","platforms":{
      "linux-x86_64":{"url":"plain","signature":"s"},
      "linux-x86_64-bin":{"url":"bundled","signature":"s"}}})",
                               kTarget);
  EXPECT_EQ(release->url, "bundled");
}

struct FeedError {
  const char* feed;
  const char* message;
};

class BadFeed : public ::testing::TestWithParam<FeedError> {};

TEST_P(BadFeed, GivesTheExactError) {
  auto release = parse_release(GetParam().feed, kTarget);
  ASSERT_FALSE(release.ok());
  EXPECT_EQ(release.error().message, GetParam().message);
}

// The first two cases show that url is checked before signature. HTML and a JSON array both get
// the "not a JSON object" error.
INSTANTIATE_TEST_SUITE_P(
    Feeds, BadFeed,
    ::testing::Values(
        FeedError{R"({"version":"1.0.0","signature":"s"})",
                  "the `url` field was not set on the updater response"},
        FeedError{R"({"version":"1.0.0","url":"u"})",
                  "the `signature` field was not set on the updater response"},
        FeedError{R"({"version":"1.0.0","platforms":{"linux-x86_64":{"signature":"s"}}})",
                  "the `url` field was not set on the updater response"},
        FeedError{R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"u"}}})",
                  "the `signature` field was not set on the updater response"},
        FeedError{
            R"({"version":"1.0.0","platforms":{"darwin-aarch64":{"url":"u","signature":"s"}}})",
            "the platform `linux-x86_64` was not found on the response `platforms` object"},
        FeedError{"<html>Not found</html>", "the updater response is not a JSON object"},
        FeedError{"[]", "the updater response is not a JSON object"},
        FeedError{R"({"url":"u","signature":"s"})",
                  "the `version` field was not set on the updater response"},
        FeedError{R"({"version":"latest","url":"u","signature":"s"})",
                  "the `version` field of the updater response is invalid: `latest` is not a "
                  "semantic version"},
        FeedError{R"({"version":1,"url":"u","signature":"s"})",
                  "the `version` field of the updater response is not a text"},
        FeedError{R"({"version":"1.0.0","pub_date":"yesterday","url":"u","signature":"s"})",
                  "the `pub_date` field of the updater response is not an RFC 3339 date: "
                  "yesterday"},
        FeedError{R"({"version":"1.0.0","platforms":[],"url":"u","signature":"s"})",
                  "the `platforms` field of the updater response is not an object"}));

class Rfc3339 : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(Rfc3339, RecognisesDates) { EXPECT_EQ(is_rfc3339(GetParam().first), GetParam().second); }

// A space is accepted in place of the "T". A missing offset, month 13 and a bare date are refused.
INSTANTIATE_TEST_SUITE_P(Dates, Rfc3339,
                         ::testing::Values(std::pair{"2026-11-16T21:47:00Z", true},
                                           std::pair{"2026-11-16T21:47:00.123+01:00", true},
                                           std::pair{"2026-11-16 21:47:00-05:30", true},
                                           std::pair{"2026-11-16", false},
                                           std::pair{"2026-13-16T21:47:00Z", false},
                                           std::pair{"2026-11-16T21:47:00", false}));

// Passing 16 + MAX_WBITS asks zlib for a gzip wrapper instead of a zlib header. The buffer gets
// deflateBound plus a margin, so a single Z_FINISH call completes. total_out then gives the real
// length.
std::string gzip(std::string_view data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Reads the whole file as binary. A missing file gives an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class InstallExecutable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the directory after the process and the test keeps concurrent runs apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("hk-install-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    exe_ = dir_ / "banterly-desktop";
    // The literal is split because "\x7fE" would read the E as part of the hex escape.
    std::ofstream(exe_) << "\x7f"
                           "ELF old";
    ::chmod(exe_.c_str(), 0755);
  }
  // Removes the directory and everything in it, whatever a test left behind.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::filesystem::path exe_;
};

TEST_F(InstallExecutable, ReplacesTheFileAndKeepsItsMode) {
  ASSERT_TRUE(install_executable(exe_, gzip("\x7f"
                                            "ELF new"))
                  .ok());
  EXPECT_EQ(read_file(exe_),
            "\x7f"
            "ELF new");
  struct stat info {};
  ::stat(exe_.c_str(), &info);
  // The mode set in SetUp survives the replacement.
  EXPECT_EQ(info.st_mode & 0777, 0755U);
  // Exactly one entry means no temporary or backup file is left next to the executable.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

class RefusedArchive : public InstallExecutable,
                       public ::testing::WithParamInterface<std::pair<const char*, std::string>> {};

TEST_P(RefusedArchive, LeavesTheInstalledFileUntouched) {
  auto status = install_executable(exe_, GetParam().second);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(read_file(exe_),
            "\x7f"
            "ELF old");
  // Refused input must neither change the old bytes nor leave a partial file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// Raw ELF bytes are not gzip. The first 200 bytes of a longer stream are truncated. A gzipped
// shell script decompresses but is not an executable.
INSTANTIATE_TEST_SUITE_P(
    Archives, RefusedArchive,
    ::testing::Values(std::pair{"not gzip", std::string("\x7f"
                                                        "ELF raw")},
                      std::pair{"truncated", gzip(std::string(100000, 'x')).substr(0, 200)},
                      std::pair{"not an executable", gzip("#!/bin/sh\necho hi\n")}),
    [](const auto& info) {
      // Spaces become underscores because test names built from these labels may not contain
      // spaces.
      std::string name = info.param.first;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

// Serves fixed answers by URL, at once.
class FakeHttp final : public HttpClient {
 public:
  // Answers synchronously from the map. requested records every URL in call order.
  explicit FakeHttp(std::map<std::string, Result<std::string>> answers)
      : answers_(std::move(answers)) {}
  void get(const std::string& url, ProgressCallback progress,
           std::function<void(Result<std::string>)> done) override {
    requested.push_back(url);
    const auto it = answers_.find(url);
    // Unknown URLs fail with a 404-style error, which lets a test make one endpoint unreachable.
    if (it == answers_.end()) return done(Error{"the server answered with status 404"});
    // Progress is reported once, as complete, and only for successful answers.
    if (progress && it->second.ok()) progress(it->second->size(), it->second->size());
    done(it->second);
  }
  std::vector<std::string> requested;

 private:
  std::map<std::string, Result<std::string>> answers_;
};

// The first endpoint has no answer, so the service must move on to the second. The feed's version
// equals the current one, so check answers null, meaning no update.
TEST(UpdaterService, TriesTheNextEndpointAndComparesVersions) {
  testing::FakeApp app;
  app.context_.manifest.identity.version = "2026.1116.2147";
  app.context_.manifest.updater.endpoints = {"http://a/{{target}}-{{arch}}", "http://b/feed"};
  auto http = std::make_unique<FakeHttp>(std::map<std::string, Result<std::string>>{
      {"http://b/feed", std::string(R"({"version":"2026.1116.2147","url":"u","signature":"s"})")}});
  auto* requests = http.get();
  UpdaterService updater(std::move(http), kTarget, "/nonexistent");
  ASSERT_TRUE(updater.init(app).ok());
  auto answer = testing::call(updater, app, "check");
  ASSERT_TRUE(answer && answer->ok()) << (answer ? answer->error().message : "no answer");
  EXPECT_TRUE(answer->value().is_null());
  // The order shows that the first URL was tried first, with its placeholders filled in.
  EXPECT_EQ(requests->requested,
            (std::vector<std::string>{"http://a/linux-x86_64", "http://b/feed"}));
}

TEST(UpdaterService, RefusesToInstallWhatWasNotVerified) {
  testing::FakeApp app;
  app.context_.manifest.identity.version = "1.0.0";
  app.context_.manifest.updater.endpoints = {"http://feed"};
  auto http = std::make_unique<FakeHttp>(std::map<std::string, Result<std::string>>{
      {"http://feed",
       std::string(R"({"version":"1.0.1","notes":"n","url":"http://a","signature":"s"})")}});
  UpdaterService updater(std::move(http), kTarget, "/nonexistent");
  ASSERT_TRUE(updater.init(app).ok());
  auto update = testing::call(updater, app, "check");
  ASSERT_TRUE(update && update->ok());
  // A newer version answers an object: notes come back as "body", and "rid" is the handle that
  // later calls pass back.
  EXPECT_EQ(update->value()["version"], "1.0.1");
  EXPECT_EQ(update->value()["body"], "n");
  const Json rid = {{"rid", update->value()["rid"]}};
  // install alone is refused until download_and_install has verified the update.
  EXPECT_EQ(testing::call(updater, app, "install", rid)->error().message,
            "the update has not been downloaded and verified");
  // No usable key in the manifest: nothing can verify, so nothing downloads.
  EXPECT_FALSE(testing::call(updater, app, "download_and_install", rid)->ok());
  // An rid that check never issued names itself in the error.
  EXPECT_EQ(testing::call(updater, app, "install", {{"rid", 99}})->error().message,
            "no update with resource id 99");
}

}  // namespace
}  // namespace hearthkit
