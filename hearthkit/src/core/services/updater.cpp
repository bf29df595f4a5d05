/*
 * Checks update feeds, downloads and signature-checks archives, and replaces the running
 * executable. A check tries each configured endpoint in order, parses the first feed that answers,
 * and, when its version is newer than the app's, parks the release in pending_ under a fresh
 * resource id. Download and install then refer to that id: download stores the archive only after
 * minisign verification with the key read at init, and install unpacks the gzip archive, checks
 * that it holds an ELF executable and swaps it in through a staged file.
 */
#include "hearthkit/services/updater.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <regex>

#include "hearthkit/services/window_state.hpp"

namespace hearthkit {
namespace {

Error feed_error(std::string_view message) { return Error{std::string(message)}; }

// A text field of the feed: absent or null is nullopt, another type is an error.
Result<std::optional<std::string>> optional_text(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) {
    return Error{std::string("the `") + key + "` field of the updater response is not a text"};
  }
  return std::optional<std::string>(it->get<std::string>());
}

// Both url and signature must be texts; the url is checked first, so a feed lacking both reports
// the url.
Result<std::pair<std::string, std::string>> archive_of(const Json& object) {
  auto url = optional_text(object, "url");
  if (!url) return url.error();
  if (!*url) return feed_error("the `url` field was not set on the updater response");
  auto signature = optional_text(object, "signature");
  if (!signature) return signature.error();
  if (!*signature) return feed_error("the `signature` field was not set on the updater response");
  return std::make_pair(std::move(**url), std::move(**signature));
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the placeholder is
  // not expanded again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Any integer is accepted here; whether it names a pending update is checked by the caller.
Result<long long> rid_argument(const Invocation& invocation) {
  const auto it = invocation.args.find("rid");
  if (it == invocation.args.end() || !it->is_number_integer()) {
    return Error{"invalid args `rid` for command `" + invocation.name +
                 "`: expected the update's resource id"};
  }
  return it->get<long long>();
}

}  // namespace

// E.g. "/{{target}}/{{arch}}?v={{current_version}}" with target "linux", arch "x86_64" and version
// "1.0.0" becomes "/linux/x86_64?v=1.0.0"; other placeholders stay as written.
std::string fill_endpoint(std::string_view endpoint, const UpdateTarget& target) {
  std::string url(endpoint);
  url = replace_all(std::move(url), "{{target}}", target.target);
  url = replace_all(std::move(url), "{{arch}}", target.arch);
  url = replace_all(std::move(url), "{{current_version}}", target.current_version);
  url = replace_all(std::move(url), "{{bundle_type}}", target.bundle_type);
  return url;
}

bool is_rfc3339(std::string_view text) {
  // Accepts a T, t or space between date and time, an optional fraction of a second, seconds up to
  // 60, and either Z or a numeric offset.
  static const std::regex pattern(
      R"(\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])[Tt ]([01]\d|2[0-3]):[0-5]\d:([0-5]\d|60)(\.\d+)?([Zz]|[+-]([01]\d|2[0-3]):[0-5]\d))");
  return std::regex_match(text.begin(), text.end(), pattern);
}

Result<Release> parse_release(std::string_view text, const UpdateTarget& target) {
  const Json json = Json::parse(text, nullptr, false);
  if (!json.is_object()) return feed_error("the updater response is not a JSON object");
  Release release;
  release.raw = json;

  auto version_text = optional_text(json, "version");
  if (!version_text) return version_text.error();
  // name is used only when version is absent or null.
  if (!*version_text) {
    version_text = optional_text(json, "name");
    if (!version_text) return version_text.error();
  }
  if (!*version_text) return feed_error("the `version` field was not set on the updater response");
  std::string_view bare = **version_text;
  while (bare.starts_with('v')) bare.remove_prefix(1);
  auto version = parse_version(bare);
  if (!version) {
    return Error{"the `version` field of the updater response is invalid: " +
                 version.error().message};
  }
  release.version = std::move(*version);

  auto notes = optional_text(json, "notes");
  if (!notes) return notes.error();
  release.notes = std::move(*notes);
  auto date = optional_text(json, "pub_date");
  if (!date) return date.error();
  if (*date && !is_rfc3339(**date)) {
    return Error{"the `pub_date` field of the updater response is not an RFC 3339 date: " + **date};
  }
  release.pub_date = std::move(*date);

  const Json* source = &json;
  // With platforms, the entry for target-arch-bundle_type wins over target-arch, e.g.
  // "linux-x86_64-deb" before "linux-x86_64"; without platforms, url and signature come from the
  // top level.
  if (const auto platforms = json.find("platforms"); platforms != json.end()) {
    if (!platforms->is_object()) {
      return feed_error("the `platforms` field of the updater response is not an object");
    }
    const std::string key = target.target + "-" + target.arch;
    const std::string bundled = key + "-" + target.bundle_type;
    if (platforms->contains(bundled)) {
      source = &platforms->at(bundled);
    } else if (platforms->contains(key)) {
      source = &platforms->at(key);
    } else {
      return Error{"the platform `" + key + "` was not found on the response `platforms` object"};
    }
    if (!source->is_object()) {
      return Error{"the platform `" + key + "` entry of the updater response is not an object"};
    }
  }
  auto archive = archive_of(*source);
  if (!archive) return archive.error();
  release.url = std::move(archive->first);
  release.signature = std::move(archive->second);
  return release;
}

Result<std::string> gunzip(std::string_view compressed) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Error{"cannot start decompression"};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  std::array<char, 65536> buffer{};
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = buffer.size();
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - stream.avail_out);
    // A buffer error with all input consumed means the stream ended early; the check below then
    // reports damage.
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  // Trailing bytes after the gzip stream also count as damage.
  if (status != Z_STREAM_END || stream.avail_in != 0) return Error{"the update archive is damaged"};
  return out;
}

Status install_executable(const std::filesystem::path& executable, std::string_view archive) {
  auto contents = gunzip(archive);
  if (!contents) return contents.error();
  if (!std::string_view(*contents).starts_with("\x7f"
                                               "ELF")) {
    return Error{"the update archive does not hold an executable"};
  }
  struct stat info {};
  // Stat first: the file must exist, and its mode is copied onto the new file.
  if (::stat(executable.c_str(), &info) != 0) {
    return Error{"the installed executable " + executable.string() + " is missing"};
  }
  std::filesystem::path staged = executable;
  // Staged beside the executable so the rename replaces it within one directory, leaving either
  // the old file or the new one in place.
  staged += ".update";
  auto status = write_file_atomically(staged, *contents);
  if (!status) return status;
  if (::chmod(staged.c_str(), info.st_mode & 07777) != 0 ||
      std::rename(staged.c_str(), executable.c_str()) != 0) {
    ::unlink(staged.c_str());
    return Error{"cannot replace " + executable.string()};
  }
  return success();
}

std::filesystem::path current_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  // An unreadable link yields an empty path, which install treats as unknown.
  return error ? std::filesystem::path() : path;
}

Status UpdaterService::init(AppHandle& app) {
  const auto& manifest = app.context().manifest;
  // Settings handed to the service take precedence over the manifest's updater section.
  const UpdaterSettings& settings = settings_ ? *settings_ : manifest.updater;
  endpoints_ = settings.endpoints;
  target_.current_version = manifest.identity.version;
  auto current = parse_version(manifest.identity.version);
  if (!current) return Error{"the application version: " + current.error().message};
  current_ = std::move(*current);
  // A missing or bad key only fails the operations that need it, so a build without update
  // settings still starts.
  auto key = parse_minisign_public_key(settings.pubkey);
  if (key) {
    key_ = *key;
  } else {
    key_error_ = "the updater's public key is unusable: " + key.error().message;
  }
  // An executable set beforehand is kept; otherwise it is read now, before any install can replace
  // the file.
  if (!executable_) executable_ = current_executable();
  return success();
}

bool UpdaterService::handle(std::string_view operation, const Invocation& invocation,
                            AppHandle& app, const Responder& responder) {
  if (operation == "check") {
    if (endpoints_.empty()) {
      responder.reject("the updater has no endpoint");
    } else {
      check(0, app, responder, "");
    }
    return true;
  }
  if (operation != "download" && operation != "install" && operation != "download_and_install") {
    return false;
  }
  auto rid = rid_argument(invocation);
  if (!rid) {
    responder.reject(rid.error().message);
    return true;
  }
  // Install and download both need an id from a successful check that is still pending.
  if (!pending_.contains(*rid)) {
    responder.reject("no update with resource id " + std::to_string(*rid));
    return true;
  }
  if (operation == "install") {
    auto status = install(*rid);
    status ? responder.resolve(nullptr) : responder.reject(status.error().message);
    return true;
  }
  const bool then_install = operation == "download_and_install";
  // The callback captures the id rather than a reference into pending_, since install may erase
  // the entry.
  download(*rid, app, [this, rid = *rid, then_install, responder](Status status) {
    if (status && then_install) status = install(rid);
    status ? responder.resolve(nullptr) : responder.reject(status.error().message);
  });
  return true;
}

void UpdaterService::check(std::size_t endpoint_index, AppHandle& app, const Responder& responder,
                           std::string last_error) {
  // Only transport failures move on to the next endpoint; once all have failed, the last failure's
  // message is reported, e.g. with two endpoints that both fail, the second's error.
  if (endpoint_index >= endpoints_.size()) {
    responder.reject(last_error);
    return;
  }
  const std::string url = fill_endpoint(endpoints_[endpoint_index], target_);
  http_->get(url, nullptr, [this, endpoint_index, &app, responder](Result<std::string> body) {
    if (!body) {
      check(endpoint_index + 1, app, responder, body.error().message);
      return;
    }
    auto release = parse_release(*body, target_);
    // A feed that answers but cannot be parsed rejects at once, without trying further endpoints.
    if (!release) {
      responder.reject(release.error().message);
      return;
    }
    // An equal or older version resolves with null, meaning no update.
    if (release->version <= *current_) {
      responder.resolve(nullptr);
      return;
    }
    // Ids come from an increasing counter, so each check that finds a newer release adds its own
    // pending entry, even for the same version.
    const long long rid = next_rid_++;
    Json answer = {{"rid", rid},
                   {"currentVersion", target_.current_version},
                   {"version", release->version.text()},
                   {"date", release->pub_date ? Json(*release->pub_date) : Json(nullptr)},
                   {"body", release->notes ? Json(*release->notes) : Json(nullptr)},
                   {"rawJson", release->raw}};
    pending_.emplace(rid, Pending{std::move(*release), std::nullopt});
    responder.resolve(std::move(answer));
  });
}

void UpdaterService::download(long long rid, AppHandle& app, std::function<void(Status)> done) {
  // Without a usable key nothing is downloaded; the stored message says why parsing the key
  // failed.
  if (!key_) {
    done(Error{key_error_});
    return;
  }
  Pending& pending = pending_.at(rid);
  app.emit(kProgressEvent, {{"rid", rid}, {"event", "Started"}});
  // Reports the bytes received since the previous report: totals of 100 then 250 give chunkLength
  // 100 then 150.
  auto progress = [&app, rid, last = std::size_t{0}](std::size_t received,
                                                     std::optional<std::size_t> total) mutable {
    Json data = {{"chunkLength", received - last}};
    if (total) data["contentLength"] = *total;
    last = received;
    app.emit(kProgressEvent, {{"rid", rid}, {"event", "Progress"}, {"data", data}});
  };
  http_->get(
      pending.release.url, progress,
      [this, &app, rid, done = std::move(done)](Result<std::string> body) {
        // Looked up again, since the entry may no longer exist when the download completes.
        auto found = pending_.find(rid);
        if (found == pending_.end()) return done(Error{"the update was dropped"});
        if (!body) return done(Error{"the update download failed: " + body.error().message});
        auto verified = verify_minisign(*key_, found->second.release.signature, *body);
        if (!verified) {
          return done(Error{"the update's signature was refused: " + verified.error().message});
        }
        // Only a verified archive is stored, so install never sees unchecked bytes.
        found->second.verified_archive = std::move(*body);
        app.emit(kProgressEvent, {{"rid", rid}, {"event", "Finished"}});
        done(success());
      });
}

Status UpdaterService::install(long long rid) {
  Pending& pending = pending_.at(rid);
  if (!pending.verified_archive) return Error{"the update has not been downloaded and verified"};
  if (!executable_ || executable_->empty()) return Error{"the installed executable is unknown"};
  auto status = install_executable(*executable_, *pending.verified_archive);
  // A successful install erases the entry, so the same id cannot be installed twice.
  if (status) pending_.erase(rid);
  return status;
}

}  // namespace hearthkit
