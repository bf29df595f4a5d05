#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hearthkit/app.hpp"
#include "hearthkit/manifest.hpp"
#include "hearthkit/service.hpp"
#include "hearthkit/services/minisign.hpp"
#include "hearthkit/services/version.hpp"

namespace hearthkit {

/// What the endpoint template's placeholders stand for on this machine and build.
struct UpdateTarget {
  std::string target = "linux";
  std::string arch = "x86_64";
  std::string current_version;
  std::string bundle_type = "bin";
};

/// Replaces {{target}}, {{arch}}, {{current_version}} and {{bundle_type}} in an endpoint.
std::string fill_endpoint(std::string_view endpoint, const UpdateTarget& target);

/// One release offered by the feed, resolved for this platform.
struct Release {
  Version version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;
  Json raw;
};

/// Parses the release feed and picks this platform's archive; errors carry the feed's faults.
Result<Release> parse_release(std::string_view text, const UpdateTarget& target);

/// True for an RFC 3339 date and time such as "2026-11-16T21:47:00Z".
bool is_rfc3339(std::string_view text);

/// Download progress: bytes so far and the announced total, if any.
using ProgressCallback =
    std::function<void(std::size_t received, std::optional<std::size_t> total)>;

/// The platform's HTTP client. Calls back on the main thread.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  /// GETs a URL; the whole body on a 2xx answer, an error otherwise (or when cut short).
  virtual void get(const std::string& url, ProgressCallback progress,
                   std::function<void(Result<std::string>)> done) = 0;
};

/// Decompresses a gzip stream.
Result<std::string> gunzip(std::string_view compressed);

/// Replaces `executable` by the executable inside a gzip archive, atomically and keeping its
/// mode; on any failure the installed file is untouched.
Status install_executable(const std::filesystem::path& executable, std::string_view archive);

/// The path of the running executable, as it was when the process started.
std::filesystem::path current_executable();

/// Checks the signed release feed, downloads and verifies archives, installs them. It never
/// runs by itself: only the page asks.
class UpdaterService final : public Service {
 public:
  static constexpr std::string_view kProgressEvent = "updater://download-progress";

  /// `executable` and `settings` replace the running executable and the manifest's update
  /// settings (tests).
  UpdaterService(std::unique_ptr<HttpClient> http, UpdateTarget target,
                 std::optional<std::filesystem::path> executable = std::nullopt,
                 std::optional<UpdaterSettings> settings = std::nullopt)
      : http_(std::move(http)),
        target_(std::move(target)),
        executable_(std::move(executable)),
        settings_(std::move(settings)) {}

  [[nodiscard]] std::string_view name() const override { return "updater"; }
  Status init(AppHandle& app) override;
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;

 private:
  struct Pending {
    Release release;
    std::optional<std::string> verified_archive;
  };
  void check(std::size_t endpoint_index, AppHandle& app, const Responder& responder,
             std::string last_error);
  void download(long long rid, AppHandle& app, std::function<void(Status)> done);
  Status install(long long rid);

  std::unique_ptr<HttpClient> http_;
  UpdateTarget target_;
  std::optional<std::filesystem::path> executable_;
  std::optional<UpdaterSettings> settings_;
  std::vector<std::string> endpoints_;
  std::optional<MinisignPublicKey> key_;
  std::string key_error_;
  std::optional<Version> current_;
  std::map<long long, Pending> pending_;
  long long next_rid_ = 1;
};

}  // namespace hearthkit
