#include "backend/storage/file_store.hpp"

#include <fstream>
#include <regex>

#include "backend/util/crypto.hpp"
#include "backend/util/text.hpp"
#include "backend/util/time.hpp"

namespace banterly::storage {

namespace bhttp = http::bhttp;

namespace {
bool is_uuid(const std::string& s) {
  static const std::regex kUuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  return std::regex_match(s, kUuid);
}

http::Response refused(bhttp::status status, const std::string& message) {
  return http::error_response(http::ErrorStyle::Function, status, "file_address_refused", message);
}
}  // namespace

std::string content_disposition(Disposition disposition, const std::string& filename) {
  std::string fallback;
  for (unsigned char c : filename) {
    fallback.push_back(c >= 0x20 && c < 0x7f && c != '"' && c != '\\' ? static_cast<char>(c) : '_');
  }
  return std::string(disposition == Disposition::Attachment ? "attachment" : "inline") +
         "; filename=\"" + fallback + "\"; filename*=UTF-8''" + percent_encode(filename);
}

FileStore::FileStore(const Config& config, db::Store& store, std::string_view secret)
    : config_(config),
      store_(store),
      // A key of its own, so a file signature can never pass for a token signature.
      key_(hmac_sha256(secret, "banterly file addresses")),
      root_(config.data_dir / "files") {
  std::filesystem::create_directories(root_);
}

std::filesystem::path FileStore::path_of(const std::string& file_id) const {
  return root_ / file_id.substr(0, 2) / file_id;
}

db::StoredFile FileStore::put(std::string_view bytes, const std::string& content_type,
                              const std::string& filename) {
  db::StoredFile f{random_uuid(), content_type, filename, static_cast<std::int64_t>(bytes.size()),
                   format_iso(now_ms())};
  auto path = path_of(f.id);
  std::filesystem::create_directories(path.parent_path());
  // Written to a temporary name and renamed, so a file is either whole or absent.
  auto temp = path;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write a stored file");
  }
  std::filesystem::rename(temp, path);
  store_.insert_stored_file(f);
  return f;
}

void FileStore::remove(const std::string& file_id) {
  if (!is_uuid(file_id)) return;
  std::error_code ec;
  std::filesystem::remove(path_of(file_id), ec);
}

std::string FileStore::signature(const std::string& file_id, const std::string& exp,
                                 const std::string& disposition) const {
  return base64url_encode(hmac_sha256(key_, file_id + "|" + exp + "|" + disposition));
}

SignedUrl FileStore::sign(const std::string& file_id, Disposition disposition) const {
  auto exp_ms = now_ms() + static_cast<std::int64_t>(config_.file_url_lifetime_s) * 1000;
  auto exp = std::to_string(exp_ms / 1000);
  std::string d = disposition == Disposition::Attachment ? "attachment" : "inline";
  return {config_.base_url() + "/storage/v1/files/" + file_id + "?exp=" + exp +
              "&disposition=" + d + "&sig=" + signature(file_id, exp, d),
          format_iso(exp_ms / 1000 * 1000)};
}

void FileStore::register_routes(http::Router& router) {
  router.scope("/storage/v1", http::ErrorStyle::Function)
      .add(bhttp::verb::get, "/files/{fileId}", http::Access::Open,
           [this](auto& c) { return serve(c); });
}

http::Response FileStore::serve(http::RequestContext& ctx) {
  const auto& id = ctx.params.at("fileId");
  auto exp = param(ctx.query, "exp").value_or("");
  auto disposition = param(ctx.query, "disposition").value_or("");
  auto sig = param(ctx.query, "sig").value_or("");
  if (!is_uuid(id) || exp.empty() || exp.size() > 12 ||
      exp.find_first_not_of("0123456789") != std::string::npos ||
      (disposition != "inline" && disposition != "attachment") ||
      !constant_time_equal(sig, signature(id, exp, disposition))) {
    return refused(bhttp::status::forbidden, "This file address is not valid.");
  }
  if (std::stoll(exp) <= now_ms() / 1000) {
    return refused(bhttp::status::forbidden, "This file address has expired.");
  }
  auto file = store_.find_stored_file(id);
  std::ifstream in(path_of(id), std::ios::binary);
  if (!file || !in) return refused(bhttp::status::not_found, "This file is gone.");
  http::Response res{bhttp::status::ok, 11};
  res.body().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  res.set(bhttp::field::content_type, file->content_type);
  res.set(bhttp::field::content_disposition,
          content_disposition(
              disposition == "attachment" ? Disposition::Attachment : Disposition::Inline,
              file->filename));
  res.set(bhttp::field::cache_control, "private, max-age=300");
  res.set("X-Content-Type-Options", "nosniff");
  // Uploaded files are other people's content: never let one run as a page of this origin.
  res.set("Content-Security-Policy", "sandbox; default-src 'none'");
  res.prepare_payload();
  return res;
}

}  // namespace banterly::storage
