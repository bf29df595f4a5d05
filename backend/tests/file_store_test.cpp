/*
 * Tests the file store through the same router that serves HTTP requests. Files are put, given a
 * signed address, and fetched back through that address; the tests also cover tampered and expired
 * addresses, a write that fails for lack of space, and the sweep of leftover ".part" files when a
 * store starts. A second FileStore built on the same config and database acts as a freshly started
 * process.
 */
#include "backend/storage/file_store.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "backend/db/sql_store.hpp"
#include "backend/shared_state.hpp"
#include "backend/util/storage_full.hpp"

namespace banterly::storage {
namespace {

namespace bhttp = http::bhttp;

class FileStoreTest : public testing::Test {
 protected:
  // Members are built in their declared order: make_config creates the temporary folder before the
  // database file inside it is opened, and the token service and file store share that database
  // and the same 48-character secret.
  FileStoreTest()
      : dir_(std::filesystem::temp_directory_path() / ("bb-files-" + std::to_string(::getpid()))),
        config_(make_config(dir_)),
        store_((dir_ / "db").string()),
        tokens_(store_, std::string(48, 's'), config_),
        files_(config_, store_, std::string(48, 's')),
        state_(config_, store_, tokens_) {
    // Without these routes, state_.handle would not reach the file handler at all.
    files_.register_routes(state_.router());
  }
  ~FileStoreTest() override { std::filesystem::remove_all(dir_); }

  static Config make_config(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    Config c;
    c.data_dir = dir;
    return c;
  }

  http::Response get(const std::string& url) {
    // Signed URLs are absolute, so only the part from "/storage/" on is passed to the router, as
    // an HTTP/1.1 GET.
    http::Request req{bhttp::verb::get, url.substr(url.find("/storage/")), 11};
    return state_.handle(req, "127.0.0.1");
  }

  std::filesystem::path dir_;
  Config config_;
  db::SqlStore store_;
  auth::TokenService tokens_;
  FileStore files_;
  SharedState state_;
};

TEST_F(FileStoreTest, ServesASignedAddressWithTypeAndDisposition) {
  auto file = files_.put("%PDF-1.4", "application/pdf", "Büdget 2026.pdf");
  auto signed_url = files_.sign(file.id, Disposition::Attachment);
  EXPECT_FALSE(signed_url.expires_at.empty());
  auto res = get(signed_url.url);
  ASSERT_EQ(res.result(), bhttp::status::ok);
  EXPECT_EQ(res.body(), "%PDF-1.4");
  EXPECT_EQ(res[bhttp::field::content_type], "application/pdf");
  // In the plain filename each byte of the two-byte UTF-8 "ü" becomes "_", giving "B__dget";
  // filename* carries the exact name, percent-encoded.
  EXPECT_EQ(res[bhttp::field::content_disposition],
            "attachment; filename=\"B__dget 2026.pdf\"; filename*=UTF-8''B%C3%BCdget%202026.pdf");
}

TEST_F(FileStoreTest, RefusesChangedAndExpiredAddresses) {
  auto file = files_.put("x", "text/html", "page.html");
  auto url = files_.sign(file.id, Disposition::Inline).url;
  auto changed_disposition = url;
  // Each tampered copy changes one signed field: the disposition, the expiry (a "9" is put before
  // its digits), or the signature itself.
  changed_disposition.replace(url.find("inline"), 6, "attachment");
  auto changed_exp = url;
  changed_exp.insert(url.find("exp=") + 4, "9");
  for (const auto& bad :
       {changed_disposition, changed_exp, url.substr(0, url.find("&sig=")) + "&sig=AAAA"}) {
    EXPECT_EQ(get(bad).result(), bhttp::status::forbidden) << bad;
  }
  // With a lifetime of zero, a freshly signed address has already expired; once the lifetime is
  // restored, the address signed earlier still works.
  config_.file_url_lifetime_s = 0;
  EXPECT_EQ(get(files_.sign(file.id, Disposition::Inline).url).result(), bhttp::status::forbidden);
  config_.file_url_lifetime_s = 600;
  auto ok = get(url);
  EXPECT_EQ(ok.result(), bhttp::status::ok);
  // HTML served inline must carry a sandboxing Content-Security-Policy.
  EXPECT_NE(std::string(ok["Content-Security-Policy"]).find("sandbox"), std::string::npos);
}

// Collects the file names of every ".part" file at any depth below dir.
std::vector<std::string> parts_under(const std::filesystem::path& dir) {
  std::vector<std::string> parts;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.path().extension() == ".part") parts.push_back(e.path().filename());
  }
  return parts;
}

// Regression test for #13: a write that fails on a full disk is a StorageFull, not a generic
// failure, and leaves no part of the file behind.
TEST_F(FileStoreTest, AWriteThatRunsOutOfSpaceLeavesNothing) {
  // The file-size limit fails the write as a full disk would (EFBIG rather than ENOSPC).
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  // SIGXFSZ is ignored so that going past the 1024-byte limit makes the write fail with EFBIG
  // instead of killing the test. The old limit and handler are restored before the folder is
  // checked.
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  EXPECT_THROW(files_.put(std::string(64 * 1024, 'x'), "text/plain", "big.txt"), StorageFull);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(parts_under(dir_ / "files"), std::vector<std::string>{});
}

TEST_F(FileStoreTest, SweepsPartsLeftByACrashAtStart) {
  auto kept = files_.put("whole", "text/plain", "kept.txt");
  std::filesystem::create_directories(dir_ / "files" / "ab");
  std::ofstream(dir_ / "files" / "ab" / "abandoned.part") << "half";
  // A FileStore sweeps abandoned parts when it is constructed; the kept file is still served
  // through the routes that files_ registered, because both stores sign with the same secret.
  FileStore again(config_, store_, std::string(48, 's'));
  EXPECT_EQ(parts_under(dir_ / "files"), std::vector<std::string>{});
  EXPECT_EQ(get(again.sign(kept.id, Disposition::Inline).url).body(), "whole");
}

// Several processes share one files folder: a starting process removes only the parts whose
// writer is gone, never another live process's upload in progress.
TEST_F(FileStoreTest, SweepKeepsPartsOfLiveWritersOnly) {
  const auto parts = dir_ / "files" / "cd";
  std::filesystem::create_directories(parts);
  // A process that ran and exited: its id is free again (unless reused, which age covers).
  pid_t gone = ::fork();
  // The child exits at once and waitpid reaps it, so its pid names no live process.
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const auto live_name = "cd01.live." + std::to_string(::getppid()) + ".part";
  const auto own_name = "cd02." + std::to_string(::getpid()) + ".part";
  // The parent's pid and our own pid are live and are kept; the reaped pid, a name with no pid,
  // and a name whose pid is not a number are removed.
  for (const auto& name : {live_name, own_name, "cd03." + std::to_string(gone) + ".part",
                           std::string("cd04.part"), std::string("cd05.x.part")}) {
    std::ofstream(parts / name) << "half";
  }
  // A live writer's part that has not moved for an hour is abandoned all the same.
  std::ofstream(parts / ("cd06." + std::to_string(::getppid()) + ".part")) << "stuck";
  // Backdating the file by an hour makes it count as abandoned even though its writer is still
  // alive.
  std::filesystem::last_write_time(
      parts / ("cd06." + std::to_string(::getppid()) + ".part"),
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  FileStore again(config_, store_, std::string(48, 's'));
  auto left = parts_under(dir_ / "files");
  std::sort(left.begin(), left.end());
  // The names are sorted because "cd01" orders before "cd02", which matches the expected vector.
  EXPECT_EQ(left, (std::vector<std::string>{live_name, own_name}));
}

TEST_F(FileStoreTest, StoresFilesInTheGivenFolder) {
  Config shared = config_;
  shared.files_dir = dir_ / "shared-files";
  FileStore elsewhere(shared, store_, std::string(48, 's'));
  auto file = elsewhere.put("bytes", "text/plain", "a.txt");
  // A file lands at files_dir/<first two characters of id>/<id>, and nothing is written to the
  // default "files" folder.
  EXPECT_TRUE(std::filesystem::exists(shared.files_dir / file.id.substr(0, 2) / file.id));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "files" / file.id.substr(0, 2) / file.id));
}

}  // namespace
}  // namespace banterly::storage
