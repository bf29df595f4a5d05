#include "backend/db/wal_checkpointer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "test_database.hpp"

namespace banterly::db {
namespace {

using testing_support::TempDir;

// Writes `count` transactions of one 4 KB row each on `writer`.
void write_rows(SqliteDatabase& writer, std::mutex& lock, int count) {
  for (int i = 0; i < count; ++i) {
    std::lock_guard writing(lock);
    Transaction tx(writer);
    writer.prepare("INSERT INTO item (data) VALUES (?1)").bind_all({std::string(4096, 'x')}).run();
    tx.commit();
  }
}

std::int64_t rows(const std::string& path) {
  SqliteDatabase reader(path);
  auto s = reader.prepare("SELECT count(*) FROM item");
  s.step();
  return s.integer(0);
}

class WalCheckpointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SqliteDatabase(path_).exec("CREATE TABLE item (id INTEGER PRIMARY KEY, data TEXT NOT NULL)");
  }
  std::uintmax_t file_size() const { return std::filesystem::file_size(path_); }

  std::mutex lock_;
  TempDir dir_;
  std::string path_ = dir_.file("test.db");
};

TEST_F(WalCheckpointerTest, CommitsLeaveTheCheckpointToItsThread) {
  SqliteDatabase writer(path_);
  // A threshold never reached: SQLite's own checkpoint (after 1,000 pages) would have copied
  // these 1,500 pages into the file on the committing thread.
  WalCheckpointer checkpointer(path_, writer, lock_, 1'000'000);
  const auto before = file_size();
  write_rows(writer, lock_, 1500);
  EXPECT_EQ(file_size(), before);
  EXPECT_EQ(checkpointer.finished(), 0U);
  EXPECT_EQ(rows(path_), 1500);  // committed, in the log
}

TEST_F(WalCheckpointerTest, CopiesTheLogIntoTheFileOnceItPassesTheThreshold) {
  SqliteDatabase writer(path_);
  WalCheckpointer checkpointer(path_, writer, lock_, 64);
  const auto before = file_size();
  write_rows(writer, lock_, 200);
  checkpointer.wait_finished(1);
  EXPECT_GT(file_size(), before);
  EXPECT_EQ(rows(path_), 200);
}

TEST_F(WalCheckpointerTest, TheLogStartsOverAfterACompleteCopy) {
  SqliteDatabase writer(path_);
  WalCheckpointer checkpointer(path_, writer, lock_, 64);
  const auto wal = path_ + "-wal";
  for (int round = 0; round < 5; ++round) {
    const auto seen = checkpointer.finished();
    write_rows(writer, lock_, 100);
    checkpointer.wait_finished(seen + 1);
  }
  // Each row takes two or three pages of the log: kept whole, five rounds would take some
  // 1,400 pages; starting over, the log never holds much more than two rounds.
  EXPECT_LT(std::filesystem::file_size(wal), 1000U * (4096 + 24));
  EXPECT_EQ(rows(path_), 500);
}

}  // namespace
}  // namespace banterly::db
