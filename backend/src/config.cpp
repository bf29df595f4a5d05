/*
 * Builds the server's configuration from environment variables and command-line flags. A single
 * table of settings drives both sources and the usage text. Each entry pairs a flag with an
 * environment variable and an apply function that validates a value and writes it into Config.
 * parse_command_line picks the command, applies every environment variable found, then the flags,
 * and finally fills in the default data folder, so later sources overwrite earlier ones.
 */
#include "backend/config.hpp"

#include <charconv>

namespace banterly {

using hearthkit::Error;
using hearthkit::Result;

namespace {

// One setting: its flag, its environment variable, and how to apply a value.
struct Setting {
  const char* flag;
  const char* env;
  const char* help;
  // When false, the flag may stand alone and means true, though it still accepts --flag=value.
  bool takes_value;
  // Returns nullopt when the value was accepted and stored, or else an error text that the caller
  // prefixes with the flag or variable name.
  std::function<std::optional<std::string>(Config&, const std::string&)> apply;
};

std::optional<std::string> parse_int(const std::string& v, long lo, long hi, long& out) {
  // The number must fill the whole text and lie within lo..hi: "80x" stops before the end, and
  // with the port's range "70000" is above 65535, so both fail.
  auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  if (ec != std::errc() || ptr != v.data() + v.size() || out < lo || out > hi) {
    return "expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  }
  return std::nullopt;
}

std::optional<std::string> parse_bool(const std::string& v, bool& out) {
  // Only these exact lowercase words are accepted; "TRUE" or "2" leave out unchanged and return an
  // error.
  if (v == "1" || v == "true" || v == "yes" || v == "on")
    out = true;
  else if (v == "0" || v == "false" || v == "no" || v == "off")
    out = false;
  else
    return "expects true or false";
  return std::nullopt;
}

const std::vector<Setting>& settings() {
  // Built once on first use and shared by usage and parse_command_line; the order here is the
  // order of the usage text and of reading the environment.
  static const std::vector<Setting> kSettings = {
      {"--host", "BANTERLY_BACKEND_HOST", "address to listen on (127.0.0.1)", true,
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         if (v.empty()) return "expects an address";
         c.host = v;
         return std::nullopt;
       }},
      {"--port", "BANTERLY_BACKEND_PORT", "port to listen on (54321; 0 picks a free one)", true,
       [](Config& c, const std::string& v) {
         long n = 0;
         auto err = parse_int(v, 0, 65535, n);
         c.port = static_cast<unsigned short>(n);
         return err;
       }},
      {"--data", "BANTERLY_BACKEND_DATA", "data folder (database, files, secret, outbox)", true,
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         if (v.empty()) return "expects a folder";
         c.data_dir = v;
         return std::nullopt;
       }},
      {"--database", "BANTERLY_BACKEND_DATABASE",
       "a postgresql:// address to keep everything on a PostgreSQL server (default: SQLite in "
       "the data folder)",
       true,
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         if (!v.starts_with("postgresql://") && !v.starts_with("postgres://")) {
           return "expects a postgresql:// address (leave it out for SQLite in the data folder)";
         }
         c.database_url = v;
         return std::nullopt;
       }},
      {"--files", "BANTERLY_BACKEND_FILES",
       "folder of stored files, shared by every process on this machine (DATA/files)", true,
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         if (v.empty()) return "expects a folder";
         c.files_dir = v;
         return std::nullopt;
       }},
      {"--publishable-key", "BANTERLY_BACKEND_PUBLISHABLE_KEY",
       "the key every request must carry (the local deployment's key)", true,
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         if (v.size() < 16) return "expects a key of at least 16 characters";
         c.publishable_key = v;
         return std::nullopt;
       }},
      {"--token-lifetime", "BANTERLY_BACKEND_TOKEN_LIFETIME",
       "access token lifetime in seconds (3600)", true,
       [](Config& c, const std::string& v) {
         long n = 0;
         // The allowed range is one second to one week (604800).
         auto err = parse_int(v, 1, 7L * 24 * 3600, n);
         c.access_token_lifetime_s = static_cast<int>(n);
         return err;
       }},
      {"--file-url-lifetime", "BANTERLY_BACKEND_FILE_URL_LIFETIME",
       "lifetime of signed file addresses in seconds (600)", true,
       [](Config& c, const std::string& v) {
         long n = 0;
         auto err = parse_int(v, 1, 7L * 24 * 3600, n);
         c.file_url_lifetime_s = static_cast<int>(n);
         return err;
       }},
      {"--confirm-email", "BANTERLY_BACKEND_CONFIRM_EMAIL",
       "require e-mail confirmation before sign-in (false)", true,
       [](Config& c, const std::string& v) {
         bool b = false;
         auto err = parse_bool(v, b);
         c.confirmation = b ? EmailConfirmation::Required : EmailConfirmation::NotRequired;
         return err;
       }},
      {"--public-url", "BANTERLY_BACKEND_PUBLIC_URL", "base URL used in links (http://HOST:PORT)",
       true,
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
           return "expects an http(s) URL";
         }
         c.public_url = v;
         while (!c.public_url.empty() && c.public_url.back() == '/') c.public_url.pop_back();
         return std::nullopt;
       }},
      {"--redirect-allow", "BANTERLY_BACKEND_REDIRECT_ALLOW",
       "comma-separated redirect targets allowed after provider sign-in", true,
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         c.redirect_allow.clear();
         std::size_t start = 0;
         // Splits on commas and drops empty items. For "a,,b," the result is a and b: at the final
         // start of 5, on a text of length 5, one empty item is read before the break. An empty
         // value yields no items and fails.
         while (start <= v.size()) {
           auto comma = v.find(',', start);
           auto item =
               v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
           if (!item.empty()) c.redirect_allow.push_back(item);
           if (comma == std::string::npos) break;
           start = comma + 1;
         }
         if (c.redirect_allow.empty()) return "expects at least one URL";
         return std::nullopt;
       }},
      {"--threads", "BANTERLY_BACKEND_THREADS", "request worker threads (8)", true,
       [](Config& c, const std::string& v) {
         long n = 0;
         auto err = parse_int(v, 1, 64, n);
         c.threads = static_cast<int>(n);
         return err;
       }},
      {"--seed", "BANTERLY_BACKEND_SEED", "create demo data when the database is empty", false,
       [](Config& c, const std::string& v) {
         bool b = false;
         auto err = parse_bool(v, b);
         c.seed = b;
         return err;
       }},
      {"--demo-password", "BANTERLY_BACKEND_DEMO_PASSWORD",
       "password of every demo account the seed creates (banterly-demo)", true,
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         if (v.size() < 8) return "expects a password of at least 8 characters";
         c.demo_password = v;
         return std::nullopt;
       }},
      {"--test-hooks", "BANTERLY_BACKEND_TEST_HOOKS",
       "tests only: accept POST /_test/publish to broadcast on any topic", false,
       [](Config& c, const std::string& v) {
         bool b = false;
         auto err = parse_bool(v, b);
         c.test_hooks = b;
         return err;
       }},
      {"--scheduler-ahead", "BANTERLY_BACKEND_SCHEDULER_AHEAD",
       "tests only: seconds the scheduler's clock runs ahead, sending scheduled messages early (0)",
       true,
       [](Config& c, const std::string& v) {
         long n = 0;
         auto err = parse_int(v, 0, 30L * 24 * 3600, n);
         c.scheduler_ahead_s = static_cast<int>(n);
         return err;
       }},
  };
  return kSettings;
}

}  // namespace

std::string Config::base_url() const {
  if (!public_url.empty()) return public_url;
  return "http://" + host + ":" + std::to_string(port);
}

std::string Config::database() const {
  // Without a database URL, SQLite is used with the file banterly.db inside the data folder.
  return database_url.empty() ? (data_dir / "banterly.db").string() : database_url;
}

std::filesystem::path default_data_dir(const EnvLookup& env) {
  // An unset or empty XDG_DATA_HOME falls back to HOME, and an unset HOME falls back to the
  // current folder, giving ./.local/share/banterly-backend.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) {
    return std::filesystem::path(*xdg) / "banterly-backend";
  }
  auto home = env("HOME");
  return std::filesystem::path(home ? *home : ".") / ".local/share/banterly-backend";
}

std::string usage() {
  std::string out =
      "Usage: banterly-backend serve [options]   run the local backend\n"
      "       banterly-backend seed [options]    create demo data when the database is empty\n"
      "       banterly-backend --help\n\nOptions (each also read from the environment):\n";
  for (const auto& s : settings()) {
    std::string flag = std::string(s.flag) + (s.takes_value ? " VALUE" : "");
    // Flags are padded to a 26-character column with at least one space: "--port VALUE" (12
    // characters) gets 14 spaces and "--file-url-lifetime VALUE" (25) gets 1. The variable name
    // goes on the next line at column 28.
    out += "  " + flag + std::string(flag.size() < 26 ? 26 - flag.size() : 1, ' ') + s.help + "\n" +
           std::string(28, ' ') + "env " + s.env + "\n";
  }
  return out;
}

Result<Command> parse_command_line(const std::vector<std::string>& args, const EnvLookup& env) {
  Command cmd;
  std::size_t i = 0;
  // Help is recognised as the very first argument before any environment value is checked, so a
  // bad variable cannot block it.
  if (i < args.size() && (args[i] == "--help" || args[i] == "-h" || args[i] == "help")) {
    cmd.kind = Command::Kind::Help;
    return cmd;
  }
  // A first argument is read as the command only if it does not start with "--"; otherwise kind
  // keeps its default and parsing starts at the flags.
  if (i < args.size() && args[i].rfind("--", 0) != 0) {
    if (args[i] == "serve")
      cmd.kind = Command::Kind::Serve;
    else if (args[i] == "seed")
      cmd.kind = Command::Kind::Seed;
    else
      return Error{"unknown command \"" + args[i] + "\" (try --help)"};
    ++i;
  }
  // The environment first, so that flags win.
  for (const auto& s : settings()) {
    if (auto v = env(s.env)) {
      if (auto err = s.apply(cmd.config, *v)) return Error{std::string(s.env) + " " + *err};
    }
  }
  for (; i < args.size(); ++i) {
    std::string flag = args[i];
    if (flag == "--help" || flag == "-h") {
      cmd.kind = Command::Kind::Help;
      return cmd;
    }
    std::optional<std::string> inline_value;
    // Both --flag=value and --flag value are accepted, and the text after the first '=' is the
    // value.
    if (auto eq = flag.find('='); eq != std::string::npos) {
      inline_value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
    }
    const Setting* match = nullptr;
    for (const auto& s : settings()) {
      if (flag == s.flag) match = &s;
    }
    if (!match) return Error{"unknown option " + flag + " (try --help)"};
    // A flag that takes no value means true unless a value is given inline, as in --seed=false.
    std::string value = "true";
    if (match->takes_value) {
      if (inline_value)
        value = *inline_value;
      else if (i + 1 < args.size())
        value = args[++i];
      else
        return Error{flag + " expects a value"};
    } else if (inline_value) {
      value = *inline_value;
    }
    // A repeated flag overwrites the earlier one, since each flag is applied as it is read.
    if (auto err = match->apply(cmd.config, value)) return Error{flag + " " + *err};
  }
  // This is filled last so that it overrides neither source, and only when both left it empty.
  if (cmd.config.data_dir.empty()) cmd.config.data_dir = default_data_dir(env);
  return cmd;
}

}  // namespace banterly
