/*
 * Keeps uploaded files on disk under the files root, each named by a random UUID inside a folder
 * named for its first two characters, with one database row per file. put writes through a
 * temporary '.part' name, fsyncs it, renames it into place and then inserts the row, removing the
 * file if the insert throws. Write failures throw, and a full disk is reported as StorageFull.
 * Files are read back only through signed addresses: sign builds a URL whose expiry and
 * disposition are bound by an HMAC under a key derived from the server secret, and serve checks
 * both before sending the bytes. The constructor sweeps away abandoned parts.
 */
#include "backend/storage/file_store.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <optional>
#include <regex>

#include "backend/util/crypto.hpp"
#include "backend/util/storage_full.hpp"
#include "backend/util/text.hpp"
#include "backend/util/time.hpp"

namespace banterly::storage {

namespace bhttp = http::bhttp;

namespace {
// Only lowercase hex in the 8-4-4-4-12 layout passes. That also keeps ids free of '/' and '..'
// before they are used in paths.
bool is_uuid(const std::string& s) {
  static const std::regex kUuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  return std::regex_match(s, kUuid);
}

http::Response refused(bhttp::status status, const std::string& message) {
  return http::error_response(http::ErrorStyle::Function, status, "file_address_refused", message);
}

// A part younger than this whose writer still runs is another process's upload in progress.
constexpr auto kPartsStaleAfter = std::chrono::minutes(15);

// The writer's process id in a part's name ("{id}.{pid}.part"), if it carries one.
std::optional<pid_t> part_owner(const std::filesystem::path& part) {
  auto stem = part.stem().string();  // "{id}.{pid}"
  // rfind takes the last dot, and file ids contain none, so 'abc.1234.part' has stem 'abc.1234'
  // and gives 1234. No dot, non-digit text, or a pid of 0 or less gives nullopt.
  auto dot = stem.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  pid_t pid = 0;
  auto digits = std::string_view(stem).substr(dot + 1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  return pid;
}

// Signal 0 only probes the process. Success or EPERM (the process exists but belongs to another
// user) counts as alive. A pid reused by an unrelated process also counts as alive.
bool process_alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }
}  // namespace

// A part older than 15 minutes is abandoned whoever wrote it. A younger part is abandoned only if
// its name carries no pid or its writer is no longer running.
bool part_abandoned(const std::filesystem::path& part, std::filesystem::file_time_type now) {
  std::error_code ec;
  auto modified = std::filesystem::last_write_time(part, ec);
  if (ec) return false;  // gone already
  if (now - modified > kPartsStaleAfter) return true;
  auto owner = part_owner(part);
  return !owner || !process_alive(*owner);
}

// Gives two filename forms. The quoted ASCII fallback replaces control bytes, non-ASCII bytes, '"'
// and '\' with '_', and filename* carries the percent-encoded UTF-8 name. For 'naïve "x".txt' the
// fallback is 'na__ve _x_.txt', because 'ï' is two bytes.
std::string content_disposition(Disposition disposition, const std::string& filename) {
  std::string fallback;
  for (unsigned char c : filename) {
    fallback.push_back(c >= 0x20 && c < 0x7f && c != '"' && c != '\\' ? static_cast<char>(c) : '_');
  }
  return std::string(disposition == Disposition::Attachment ? "attachment" : "inline") +
         "; filename=\"" + fallback + "\"; filename*=UTF-8''" + percent_encode(filename);
}

// Runs at every start. create_directories throws here if the root cannot be made.
FileStore::FileStore(const Config& config, db::Store& store, std::string_view secret)
    : config_(config),
      store_(store),
      // A key of its own, so a file signature can never pass for a token signature.
      key_(hmac_sha256(secret, "banterly file addresses")),
      root_(config.files_root()) {
  std::filesystem::create_directories(root_);
  sweep_parts();
}

// An id starting 'ab' lives at root/ab/<id>. remove and serve check is_uuid before calling this.
std::filesystem::path FileStore::path_of(const std::string& file_id) const {
  return root_ / file_id.substr(0, 2) / file_id;
}

db::StoredFile FileStore::put(std::string_view bytes, const std::string& content_type,
                              const std::string& filename) {
  // The size stored is the byte count given, and the creation time is now.
  db::StoredFile f{random_uuid(), content_type, filename, static_cast<std::int64_t>(bytes.size()),
                   format_iso(now_ms())};
  auto path = path_of(f.id);
  std::error_code dir_error;
  std::filesystem::create_directories(path.parent_path(), dir_error);
  if (dir_error) fail_write(dir_error.value());
  // Written to a temporary name and renamed, so a file is either whole or absent; a part that
  // could not be finished is removed at once (and any left by a crash at the next start). The
  // name carries our process id: other processes sharing the folder leave it alone while we run.
  auto temp = path;
  temp += "." + std::to_string(::getpid()) + ".part";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail_write(errno);
  std::size_t done = 0;
  int err = 0;
  // Loops until every byte is written: a short write continues from done, EINTR retries, and any
  // other error ends the loop.
  while (done < bytes.size() && err == 0) {
    auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  // close always runs. The first error wins, so close's own error is kept only if nothing failed
  // earlier.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    fail_write(err);
  }
  try {
    store_.insert_stored_file(f);
  } catch (...) {
    ::unlink(path.c_str());
    throw;
  }
  return f;
}

// Always throws. It throws StorageFull when is_out_of_space accepts the errno, which SharedState
// answers with 507, and otherwise a runtime_error carrying the errno text.
void FileStore::fail_write(int err) {
  if (is_out_of_space(err)) throw StorageFull("cannot write a stored file: disk full");
  throw std::runtime_error("cannot write a stored file: " +
                           std::error_code(err, std::generic_category()).message());
}

// Walks the whole tree. An error opening or advancing the iterator ends the sweep quietly, and
// errors while removing a part are ignored.
void FileStore::sweep_parts() {
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() == ".part" && part_abandoned(it->path(), now)) {
      std::error_code ignored;
      std::filesystem::remove(it->path(), ignored);
    }
  }
}

// Ids that are not UUIDs are ignored, and a missing file is not an error. The database row is left
// as it is.
void FileStore::remove(const std::string& file_id) {
  if (!is_uuid(file_id)) return;
  std::error_code ec;
  std::filesystem::remove(path_of(file_id), ec);
}

// Binds the id, expiry and disposition together with '|' between them, so changing any one of them
// in a URL fails the check in serve.
std::string FileStore::signature(const std::string& file_id, const std::string& exp,
                                 const std::string& disposition) const {
  return base64url_encode(hmac_sha256(key_, file_id + "|" + exp + "|" + disposition));
}

SignedUrl FileStore::sign(const std::string& file_id, Disposition disposition) const {
  // Expiry is in whole seconds. With now at 12 500 ms and a 60 s lifetime, exp_ms is 72 500 and
  // exp is '72', and the time returned is 72 000 ms, the same second serve compares against.
  auto exp_ms = now_ms() + static_cast<std::int64_t>(config_.file_url_lifetime_s) * 1000;
  auto exp = std::to_string(exp_ms / 1000);
  std::string d = disposition == Disposition::Attachment ? "attachment" : "inline";
  return {config_.base_url() + "/storage/v1/files/" + file_id + "?exp=" + exp +
              "&disposition=" + d + "&sig=" + signature(file_id, exp, d),
          format_iso(exp_ms / 1000 * 1000)};
}

void FileStore::register_routes(http::Router& router) {
  // The route is Open because the signature in the query authorizes the download, not an API key.
  router.scope("/storage/v1", http::ErrorStyle::Function)
      .add(bhttp::verb::get, "/files/{fileId}", http::Access::Open,
           [this](auto& c) { return serve(c); });
}

http::Response FileStore::serve(http::RequestContext& ctx) {
  const auto& id = ctx.params.at("fileId");
  auto exp = param(ctx.query, "exp").value_or("");
  auto disposition = param(ctx.query, "disposition").value_or("");
  auto sig = param(ctx.query, "sig").value_or("");
  // Everything here is checked before any disk or database access. exp is limited to 1–12 digits
  // so stoll cannot overflow. All of these failures share one 403 message.
  if (!is_uuid(id) || exp.empty() || exp.size() > 12 ||
      exp.find_first_not_of("0123456789") != std::string::npos ||
      (disposition != "inline" && disposition != "attachment") ||
      !constant_time_equal(sig, signature(id, exp, disposition))) {
    return refused(bhttp::status::forbidden, "This file address is not valid.");
  }
  // An address expires at its exp second: exp 72 is refused at 72 000 ms, since 72 <= 72.
  if (std::stoll(exp) <= now_ms() / 1000) {
    return refused(bhttp::status::forbidden, "This file address has expired.");
  }
  auto file = store_.find_stored_file(id);
  std::ifstream in(path_of(id), std::ios::binary);
  // A missing row or a missing file gives 404.
  if (!file || !in) return refused(bhttp::status::not_found, "This file is gone.");
  http::Response res{bhttp::status::ok, 11};
  res.body().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  res.set(bhttp::field::content_type, file->content_type);
  res.set(bhttp::field::content_disposition,
          content_disposition(
              disposition == "attachment" ? Disposition::Attachment : Disposition::Inline,
              file->filename));
  // private keeps shared caches from storing the file, and max-age 300 allows reuse for five
  // minutes.
  res.set(bhttp::field::cache_control, "private, max-age=300");
  res.set("X-Content-Type-Options", "nosniff");
  // Uploaded files are other people's content: never let one run as a page of this origin.
  res.set("Content-Security-Policy", "sandbox; default-src 'none'");
  res.prepare_payload();
  return res;
}

}  // namespace banterly::storage
