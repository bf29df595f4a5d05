// The platform halves of the desktop services: launcher badge, URL opener, HTTP for the
// updater and the restart's exec, and the factories that wire them to their services.
#include "hearthkit/services/desktop.hpp"

#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "../gobject_ptr.hpp"
#include "hearthkit/services/opener.hpp"
#include "hearthkit/services/process.hpp"
#include "hearthkit/services/updater.hpp"
#include "hearthkit/services/window.hpp"
#include "hearthkit/services/window_state.hpp"
#include "notifier.hpp"
#include "session_bus.hpp"
#include "soup_http.hpp"

namespace hearthkit {
namespace gtk {
namespace {

// Publishes the count as a launcher-entry Update signal on the session bus, addressed to the
// application's desktop file; a launcher that listens for it draws the badge.
class DBusLauncherBadge final : public LauncherBadge {
 public:
  void set_count(std::optional<std::int64_t> count) override {
    GDBusConnection* bus = session_bus();
    GApplication* app = g_application_get_default();
    // Without a bus or a default application there is no one to address, so the call does nothing.
    if (bus == nullptr || app == nullptr) return;
    const std::string uri =
        std::string("application://") + g_application_get_application_id(app) + ".desktop";
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    // set_count(3) sends count 3 with count-visible true; std::nullopt sends count 0 with
    // count-visible false, which hides the badge.
    g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
    g_variant_builder_add(&properties, "{sv}", "count-visible",
                          g_variant_new_boolean(count.has_value() ? TRUE : FALSE));
    // Failures are ignored: a desktop without a launcher simply shows no badge.
    g_dbus_connection_emit_signal(bus, nullptr, "/co/lumenfold/banterly/launcher_entry",
                                  "com.canonical.Unity.LauncherEntry", "Update",
                                  g_variant_new("(sa{sv})", uri.c_str(), &properties), nullptr);
  }
};

using StatusDone = std::function<void(Status)>;

// Completion for every URI launch in this file. It takes back the heap callback, so the callback
// is freed after exactly this one call, and reports success or the GIO error's message.
void finish_launch(GObject* /*source*/, GAsyncResult* result, gpointer data) {
  std::unique_ptr<StatusDone> done(static_cast<StatusDone*>(data));
  GError* raw = nullptr;
  const gboolean ok = g_app_info_launch_default_for_uri_finish(result, &raw);
  GErrorPtr error(raw);
  (*done)(ok ? success() : Status(Error{error ? error->message : "cannot open the URL"}));
}

class GioLauncher final : public DesktopLauncher {
 public:
  // The callback moves to the heap because the C API carries only a pointer; finish_launch deletes
  // it.
  void open_uri(const std::string& uri, std::function<void(Status)> done) override {
    g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, &finish_launch,
                                            new StatusDone(std::move(done)));  // NOLINT
  }

  // Asks the file manager over the session bus to show the file selected. It falls back to opening
  // the containing folder when there is no bus or the call fails.
  void reveal(const std::string& path, std::function<void(Status)> done) override {
    GDBusConnection* bus = session_bus();
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GCharPtr uri(g_file_get_uri(file.get()));
    if (bus == nullptr) return open_folder(path, std::move(done));
    // The file manager's own interface selects the file; without one, open its folder.
    const gchar* uris[] = {uri.get(), nullptr};
    // Job carries the path and the callback through the asynchronous call, so the fallback can
    // still open the folder; the callback's unique_ptr deletes it.
    struct Job {
      std::string path;
      StatusDone done;
    };
    // ShowItems takes the URI list and an empty startup id. A call still unanswered after 5000 ms
    // fails and also takes the fallback.
    g_dbus_connection_call(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Job> job(static_cast<Job*>(data));
          GError* raw = nullptr;
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
          GErrorPtr error(raw);
          if (reply != nullptr) {
            g_variant_unref(reply);
            job->done(success());
            return;
          }
          // The bus error is dropped here, so the caller hears only how opening the folder went.
          open_folder(job->path, std::move(job->done));
        },
        new Job{path, std::move(done)});  // NOLINT: released in the callback
  }

 private:
  static void open_folder(const std::string& path, StatusDone done) {
    GCharPtr folder(g_path_get_dirname(path.c_str()));
    GObjectPtr<GFile> file(g_file_new_for_path(folder.get()));
    GCharPtr uri(g_file_get_uri(file.get()));
    g_app_info_launch_default_for_uri_async(uri.get(), nullptr, nullptr, &finish_launch,
                                            new StatusDone(std::move(done)));  // NOLINT
  }
};

// Splits the NUL-separated command line. For "app\0--x\0" the two finds return 3 and 8, which
// gives app and --x. The final NUL moves start to the end, so no empty argument trails. An
// unreadable file gives an empty vector.
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < all.size();) {
    const auto end = all.find('\0', start);
    args.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

// Replaces the process image with the given executable and keeps the current arguments after
// argv[0], which is always set to the executable.
Status exec_again(const std::filesystem::path& executable) {
  auto args = own_arguments();
  if (args.empty()) args.emplace_back(executable.string());
  args[0] = executable.string();
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  // execv needs a null-terminated array of mutable pointers; they point into args, which stays
  // alive until the exec.
  argv.push_back(nullptr);
  ::execv(executable.c_str(), argv.data());
  // execv returns only on failure, so reaching this line means the process was not replaced.
  return Error{std::string("cannot restart: ") + std::strerror(errno)};
}

}  // namespace
}  // namespace gtk

std::unique_ptr<Service> make_window_badge_service() {
  return std::make_unique<WindowService>(std::make_unique<gtk::DBusLauncherBadge>());
}

std::unique_ptr<Service> make_window_state_service() {
  return std::make_unique<WindowStateService>();
}

std::unique_ptr<Service> make_notification_service() {
  return std::make_unique<gtk::GtkNotificationService>();
}

std::unique_ptr<Service> make_opener_service() {
  return std::make_unique<OpenerService>(std::make_unique<gtk::GioLauncher>());
}

// The settings stay empty, leaving the updater's defaults in force, unless a test build finds both
// variables set.
std::unique_ptr<Service> make_updater_service() {
  std::optional<UpdaterSettings> settings;
#ifdef HEARTHKIT_AUTOMATION
  // Test builds only: end-to-end tests point the updater at their own feed and key.
  const char* endpoint = g_getenv("HEARTHKIT_TEST_UPDATE_ENDPOINT");
  const char* pubkey = g_getenv("HEARTHKIT_TEST_UPDATE_PUBKEY");
  if (endpoint != nullptr && pubkey != nullptr) settings = UpdaterSettings{{endpoint}, pubkey};
#endif
  return std::make_unique<UpdaterService>(std::make_unique<gtk::SoupHttpClient>(), UpdateTarget{},
                                          std::nullopt, std::move(settings));
}

// The process service restarts by calling exec_again.
std::unique_ptr<Service> make_process_service() {
  return std::make_unique<ProcessService>(&gtk::exec_again);
}

}  // namespace hearthkit
