#include "backend/storage/file_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "backend/db/sqlite_store.hpp"
#include "backend/shared_state.hpp"

namespace banterly::storage {
namespace {

namespace bhttp = http::bhttp;

class FileStoreTest : public testing::Test {
 protected:
  FileStoreTest()
      : dir_(std::filesystem::temp_directory_path() / ("bb-files-" + std::to_string(::getpid()))),
        config_(make_config(dir_)),
        store_((dir_ / "db").string()),
        tokens_(store_, std::string(48, 's'), config_),
        files_(config_, store_, std::string(48, 's')),
        state_(config_, store_, tokens_) {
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
    http::Request req{bhttp::verb::get, url.substr(url.find("/storage/")), 11};
    return state_.handle(req, "127.0.0.1");
  }

  std::filesystem::path dir_;
  Config config_;
  db::SqliteStore store_;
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
  EXPECT_EQ(res[bhttp::field::content_disposition],
            "attachment; filename=\"B__dget 2026.pdf\"; filename*=UTF-8''B%C3%BCdget%202026.pdf");
}

TEST_F(FileStoreTest, RefusesChangedAndExpiredAddresses) {
  auto file = files_.put("x", "text/html", "page.html");
  auto url = files_.sign(file.id, Disposition::Inline).url;
  auto changed_disposition = url;
  changed_disposition.replace(url.find("inline"), 6, "attachment");
  auto changed_exp = url;
  changed_exp.insert(url.find("exp=") + 4, "9");
  for (const auto& bad :
       {changed_disposition, changed_exp, url.substr(0, url.find("&sig=")) + "&sig=AAAA"}) {
    EXPECT_EQ(get(bad).result(), bhttp::status::forbidden) << bad;
  }
  config_.file_url_lifetime_s = 0;
  EXPECT_EQ(get(files_.sign(file.id, Disposition::Inline).url).result(), bhttp::status::forbidden);
  config_.file_url_lifetime_s = 600;
  auto ok = get(url);
  EXPECT_EQ(ok.result(), bhttp::status::ok);
  EXPECT_NE(std::string(ok["Content-Security-Policy"]).find("sandbox"), std::string::npos);
}

}  // namespace
}  // namespace banterly::storage
