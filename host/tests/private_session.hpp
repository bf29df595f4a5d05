/*
 * Starts real daemons in child processes for keychain tests and stops each one in its destructor.
 * PrivateBus writes a bus config into its own TempDir, runs dbus-daemon, reads its address from a
 * pipe and exports it into this process's environment. A PrivateKeyring built afterwards inherits
 * that address, keeps its home and runtime directories inside the bus's directory, and polls the
 * bus until the secrets name has an owner. So the bus must be constructed first and must outlive
 * the keyring.
 */
#pragma once

// A private D-Bus session bus and an unlocked gnome-keyring-daemon on it, started by a test and
// stopped by it, so keychain tests never touch the user's real keyring.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace banterly::testing {

/// Runs a shell command and returns its standard output.
inline std::string capture(const std::string& command) {
  std::string out;
  // Reads until end of output; stderr is not captured, and a failed popen gives an empty string.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

/// A temporary directory removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "banterly-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why it gets the writable buffer of pattern.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// A session bus without any activatable service, exported to this process's environment.
class PrivateBus {
 public:
  PrivateBus() {
    const auto config = dir_.path() / "bus.conf";
    // The bus listens on a socket in the temp directory, and its policy allows every send, own and
    // eavesdrop, so tests may own any name.
    std::ofstream(config)
        << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=)"
        << dir_.path().string() << R"(</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>)";
    int output[2];
    if (::pipe(output) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only the address pipe is inherited, so no test harness pipe stays open in the daemon.
      ::dup2(output[1], STDOUT_FILENO);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::close_range(3, ~0U, 0);
      // --print-address=1 writes the address to descriptor 1, which is now the pipe; exit code 127
      // is left if exec fails.
      const std::string config_arg = "--config-file=" + config.string();
      ::execlp("dbus-daemon", "dbus-daemon", config_arg.c_str(), "--nofork", "--print-address=1",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(output[1]);
    // With the parent's write end closed, read returns 0 if the daemon exits without printing, so
    // the loop stops at the first newline or at end of input rather than blocking.
    char buffer[512];
    while (address_.find('\n') == std::string::npos) {
      const ssize_t n = ::read(output[0], buffer, sizeof buffer);
      if (n <= 0) break;
      address_.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(output[0]);
    // Without its newline, the address becomes DBUS_SESSION_BUS_ADDRESS, so later clients in this
    // process and every child started afterwards use this bus, including gdbus in has_owner and
    // the keyring daemon.
    if (const auto newline = address_.find('\n'); newline != std::string::npos) {
      address_.resize(newline);
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }
  ~PrivateBus() {
    // The daemon is terminated and reaped here, before dir_ is destroyed, so its socket directory
    // is removed only after it has stopped.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // False when the pipe failed or no address was read.
  [[nodiscard]] bool ok() const { return pid_ > 0 && !address_.empty(); }
  [[nodiscard]] const std::string& address() const { return address_; }
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_.path(); }

  /// Whether a name has an owner on this bus.
  [[nodiscard]] bool has_owner(const std::string& name) const {
    // The call prints a tuple holding true or false; its errors are discarded, so a failed call
    // reads as no owner.
    return capture(
               "gdbus call --session --dest org.freedesktop.DBus --object-path "
               "/org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner " +
               name + " 2>/dev/null")
               .find("true") != std::string::npos;
  }

 private:
  TempDir dir_;
  std::string address_;
  pid_t pid_ = -1;
};

/// gnome-keyring-daemon serving secrets on the bus, its login keyring created and unlocked.
class PrivateKeyring {
 public:
  explicit PrivateKeyring(const PrivateBus& bus) {
    const auto home = bus.dir() / "home";
    const auto runtime = bus.dir() / "run";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(runtime);
    // The runtime directory is made accessible to its owner only.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    int input[2];
    if (::pipe(input) != 0) return;
    pid_ = ::fork();
    // The child reads the password from the pipe, and HOME and the XDG variables point into the
    // bus directory, so the login keyring is created there. They are set only after the fork, so
    // the test process keeps its own.
    if (pid_ == 0) {
      ::dup2(input[0], STDIN_FILENO);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::close_range(3, ~0U, 0);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      ::execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock",
               "--components=secrets", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    static constexpr char kPassword[] = "test-password";
    // The password is written without its terminating NUL, and closing the write end gives the
    // daemon end of input for --unlock.
    [[maybe_unused]] const auto written = ::write(input[1], kPassword, sizeof kPassword - 1);
    ::close(input[1]);
    // Polls at most 100 times at 100 ms, about 10 s, for the secrets service to appear on the bus.
    for (int i = 0; i < 100 && !bus.has_owner("org.freedesktop.secrets"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ready_ = bus.has_owner("org.freedesktop.secrets");
  }
  ~PrivateKeyring() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;

  [[nodiscard]] bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace banterly::testing
