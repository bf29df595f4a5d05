#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hearthkit/result.hpp"

namespace banterly {

/// The publishable key of the local deployment (deploy/local.json); the default of the setting.
inline constexpr const char* kLocalPublishableKey =
    "sb_publishable_banterly_local_demo_key_0000001";

/// Whether new accounts must confirm their e-mail address before signing in.
enum class EmailConfirmation { NotRequired, Required };

/// Every setting of the server; each comes from a flag, else the environment, else its default.
struct Config {
  std::string host = "127.0.0.1";
  unsigned short port = 54321;
  std::filesystem::path data_dir;
  /// The PostgreSQL server's address (`postgresql://…`); empty for SQLite in the data folder.
  /// It may hold a password, so it is never logged.
  std::string database_url;
  /// Where stored files live; empty means "files" inside the data folder. Every backend process
  /// on one machine serving the same database shares this folder.
  std::filesystem::path files_dir;
  std::string publishable_key = kLocalPublishableKey;
  int access_token_lifetime_s = 3600;
  int file_url_lifetime_s = 600;
  EmailConfirmation confirmation = EmailConfirmation::NotRequired;
  /// Where links in e-mails and the provider page point; "http://host:port" when empty.
  std::string public_url;
  /// Redirect targets a provider sign-in may return to (a prefix match on whole URL parts).
  std::vector<std::string> redirect_allow = {"banterly-desktop://auth/callback", "http://127.0.0.1",
                                             "http://localhost"};
  std::size_t body_limit = std::size_t{1024} * 1024;
  std::size_t upload_limit = std::size_t{12} * 1024 * 1024;
  int request_timeout_s = 30;
  int threads = 8;
  bool seed = false;
  /// The password the seed gives every demo account; the seed prints it.
  std::string demo_password = "banterly-demo";
  /// Test builds only: POST /_test/publish broadcasts on any topic. Off unless asked for.
  bool test_hooks = false;
  /// Tests only: the scheduler's clock runs this many seconds ahead, so that scheduled
  /// messages go out early instead of being waited for. 0 (off) unless asked for.
  int scheduler_ahead_s = 0;

  /// The base URL others reach this server at.
  std::string base_url() const;
  /// Where the store lives: the PostgreSQL address, or the SQLite file in the data folder.
  std::string database() const;
  /// The folder of stored files (`files_dir`, else "files" in the data folder).
  std::filesystem::path files_root() const {
    return files_dir.empty() ? data_dir / "files" : files_dir;
  }
};

/// What the command line asks for.
struct Command {
  enum class Kind { Serve, Seed, Help } kind = Kind::Serve;
  Config config;
};

/// Reads an environment variable; injected so parsing stays testable.
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

/// Parses `banterly-backend serve|seed [flags]`; the error names the bad flag or value.
hearthkit::Result<Command> parse_command_line(const std::vector<std::string>& args,
                                              const EnvLookup& env);

/// The text of `--help`.
std::string usage();

/// The default data folder: $XDG_DATA_HOME/banterly-backend or ~/.local/share/banterly-backend.
std::filesystem::path default_data_dir(const EnvLookup& env);

}  // namespace banterly
