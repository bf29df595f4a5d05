// The GTK/WebKitGTK platform shell: application, windows, content scheme and command channel.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <sstream>

#include "extension_folder.hpp"
#include "gobject_ptr.hpp"
#include "hearthkit/builder.hpp"
#include "hearthkit/router.hpp"
#include "hearthkit/services/app_info.hpp"
#include "hearthkit/services/deep_link.hpp"
#include "hearthkit/services/desktop.hpp"
#include "hearthkit/services/events.hpp"
#include "hearthkit/services/image.hpp"
#include "hearthkit/services/path.hpp"
#include "hearthkit/services/single_instance.hpp"
#include "hearthkit/services/unavailable.hpp"
#include "hearthkit/services/window.hpp"
#include "web_extension_protocol.hpp"
#include "web_window.hpp"

// The web-process extension's module, embedded at build time.
std::span<const std::uint8_t> hearthkit_web_extension_module();

namespace hearthkit {
namespace gtk {
namespace {

// The process's own arguments, which GApplication forwards to a running instance.
std::vector<std::string> process_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string current;
  // Each NUL ends an argument, so "app\0\0x" gives app, an empty argument and x. Text after the
  // last NUL is kept only when it is not empty.
  for (char c : all) {
    if (c == '\0') {
      args.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) args.push_back(std::move(current));
  // An unreadable file still yields a program name as the first argument.
  if (args.empty()) args.emplace_back("hearthkit");
  return args;
}

// Decodes PNG, JPEG and the other formats gdk-pixbuf knows into straight RGBA.
Result<Image> decode_image(std::span<const std::uint8_t> bytes) {
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  GError* raw = nullptr;
  // The loader detects the format from the bytes; both write and close must succeed before a
  // pixbuf exists.
  if (gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &raw) == FALSE ||
      gdk_pixbuf_loader_close(loader.get(), &raw) == FALSE) {
    // Either call may have set the error; the GErrorPtr frees it.
    GErrorPtr error(raw);
    return Error{std::string("cannot decode the image: ") +
                 (error ? error->message : "unknown format")};
  }
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (decoded == nullptr) return Error{"cannot decode the image"};
  // add_alpha returns a new pixbuf with an alpha channel whether or not the source had one, so
  // every pixel is four bytes. The copy is owned and released here.
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  Image image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf.get()));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf.get()));
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  image.rgba.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
  // Rows are copied one at a time because the rowstride may pad each row. A 3-pixel-wide image
  // copies 12 bytes per row even when the stride is 16, so rgba ends up packed at width times 4
  // bytes per row.
  for (std::uint32_t row = 0; row < image.height; ++row) {
    const guchar* start = pixels + static_cast<std::ptrdiff_t>(row) * stride;
    image.rgba.insert(image.rgba.end(), start, start + image.width * 4);
  }
  return image;
}

// Where WebKit finds the shell's web-process extension: the copy the executable carries, written
// under the user's runtime directory. Without it the pages run as before, only nothing gives
// their unused memory back early.
std::optional<std::string> web_extension_dir(const std::string& identifier) {
  // The extension is placed in a directory named after the identifier, under the user's runtime
  // directory.
  GCharPtr base(g_build_filename(g_get_user_runtime_dir(), identifier.c_str(), nullptr));
  auto placed = place_web_extension(base.get(), hearthkit_web_extension_module());
  if (!placed) {
    // A failure is only logged, and the shell continues without the extension.
    g_printerr("the web-process extension is not loaded: %s\n", placed.error().message.c_str());
    return std::nullopt;
  }
  return std::move(placed).value();
}

bool automation_requested() {
#ifdef HEARTHKIT_AUTOMATION
  // Test builds turn on automation only when WebKit's inspector-server variable is set; other
  // builds never turn it on.
  return g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
#else
  return false;
#endif
}

// The shell is also the AppHandle handed to services, commands and the setup hook, which reach
// windows, events and other services through it.
class GtkShell final : public Shell, public AppHandle {
 public:
  GtkShell(Context context, std::vector<std::unique_ptr<Service>> services, SetupHook setup,
           CommandHandler commands)
      : context_(std::move(context)),
        services_(std::move(services)),
        setup_(std::move(setup)),
        commands_(std::move(commands)),
        automation_(automation_requested()) {}

  // Windows go first, then the web context they were created in, then the application they belong
  // to.
  ~GtkShell() override {
    windows_.clear();
    web_context_.reset();
    app_.reset();
  }

  Status init() {
    const auto& identity = context_.manifest.identity;
    // The program name and application name are set before the application object exists.
    g_set_prgname(identity.package_name.c_str());
    g_set_application_name(identity.product_name.c_str());
    single_instance_ = service_as<SingleInstanceService>("single-instance");
    deep_link_ = service_as<DeepLinkService>("deep-link");
    auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN);
    // Without a single-instance service, every launch runs as its own instance. With one, later
    // launches reach the first instance through activate or open.
    if (single_instance_ == nullptr) {
      flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
    }
    app_.reset(gtk_application_new(identity.identifier.c_str(), flags));
    // gtk_application_new returns null for an identifier that is not a valid application id.
    if (!app_) return Error{"invalid application identifier " + identity.identifier};
    g_signal_connect(app_.get(), "startup", G_CALLBACK(&GtkShell::on_startup), this);
    g_signal_connect(app_.get(), "activate", G_CALLBACK(&GtkShell::on_activate), this);
    g_signal_connect(app_.get(), "open", G_CALLBACK(&GtkShell::on_open), this);
    g_signal_connect(app_.get(), "shutdown", G_CALLBACK(&GtkShell::on_shutdown), this);
    // Services are initialised in order. The first failure stops the loop, leaves later services
    // uninitialised and names the failing service in the message.
    for (const auto& service : services_) {
      if (auto status = service->init(*this); !status) {
        return Error{"service " + std::string(service->name()) + ": " + status.error().message};
      }
    }
    return success();
  }

  int run() override {
    // The command line is read back from the process so that GApplication can parse it and forward
    // it.
    auto args = process_arguments();
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int status =
        g_application_run(G_APPLICATION(app_.get()), static_cast<int>(args.size()), argv.data());
    // A non-zero status passed to exit takes precedence over the one g_application_run returns.
    return exit_status_ != 0 ? exit_status_ : status;
  }

  // AppHandle
  [[nodiscard]] const Context& context() const override { return context_; }

  WindowHandle* window(std::string_view label) override {
    const auto it = windows_.find(std::string(label));
    return it == windows_.end() ? nullptr : it->second.get();
  }

  std::vector<WindowHandle*> windows() override {
    std::vector<WindowHandle*> all;
    for (auto& [label, window] : windows_) all.push_back(window.get());
    return all;
  }

  void emit(std::string_view event, const Json& payload) override {
    // Listener threads (the OAuth listener) emit too; pages are only touched on the main thread.
    if (g_main_context_is_owner(g_main_context_default()) == FALSE) {
      struct Pending {
        GtkShell* shell;
        std::string event;
        Json payload;
      };
      // The event name and payload are copied because the caller's arguments may not outlive the
      // deferred call. The idle callback takes ownership and calls emit again on the main thread.
      auto pending = std::make_unique<Pending>(Pending{this, std::string(event), payload});
      g_idle_add_once(
          [](gpointer data) {
            std::unique_ptr<Pending> owned(static_cast<Pending*>(data));
            owned->shell->emit(owned->event, owned->payload);
          },
          pending.release());
      return;
    }
    const std::string name(event);
    const std::string payload_text = payload.dump();
    // Json(name).dump() quotes the name, so emit("ready", {"a":1}) runs
    // window.__HEARTHKIT__&&window.__HEARTHKIT__.__dispatch("ready",{"a":1}). The guard makes the
    // script do nothing on a page without the bridge.
    const std::string script = "window.__HEARTHKIT__&&window.__HEARTHKIT__.__dispatch(" +
                               Json(name).dump() + "," + payload_text + ")";
    for (auto& [label, window] : windows_) {
      if (window->shows_builtin_content()) window->evaluate(script);
    }
    const auto it = listeners_.find(name);
    if (it == listeners_.end()) return;
    const auto listeners = it->second;  // a listener may add listeners
    // Native listeners receive the payload as JSON text, the same text the pages got.
    for (const auto& listener : listeners) listener(payload_text);
  }

  void listen(std::string_view event, EventListener listener) override {
    listeners_[std::string(event)].push_back(std::move(listener));
  }

  // A linear search returns the first service with the name, so an application service shadows a
  // shell service of the same name.
  Service* service(std::string_view name) override {
    for (const auto& service : services_) {
      if (service->name() == name) return service.get();
    }
    return nullptr;
  }

  void exit(int status) override {
    exit_status_ = status;
    // Quitting makes run return, with exit_status_ as its result when it is non-zero.
    g_application_quit(G_APPLICATION(app_.get()));
  }

 private:
  static void on_startup(GApplication* /*app*/, gpointer self) {
    static_cast<GtkShell*>(self)->startup();
  }

  static void on_activate(GApplication* /*app*/, gpointer self_pointer) {
    auto* self = static_cast<GtkShell*>(self_pointer);
    // The first activation is the launch itself; any later one comes from another launch and is
    // forwarded with no arguments.
    if (self->launched_) {
      self->second_launch({});
      return;
    }
    self->launched_ = true;
  }

  static void on_open(GApplication* /*app*/, GFile** files, gint count, gchar* /*hint*/,
                      gpointer self_pointer) {
    auto* self = static_cast<GtkShell*>(self_pointer);
    std::vector<std::string> urls;
    for (gint i = 0; i < count; ++i) {
      GCharPtr uri(g_file_get_uri(files[i]));
      if (uri) urls.emplace_back(uri.get());
    }
    // The flag is read before it is set, so a first launch opened with URLs does not count as a
    // second launch. Deep links get the URLs either way.
    const bool second = self->launched_;
    self->launched_ = true;
    if (second) self->second_launch(urls);
    if (self->deep_link_ != nullptr) self->deep_link_->open_urls(*self, urls);
  }

  static void on_shutdown(GApplication* /*app*/, gpointer self_pointer) {
    auto* self = static_cast<GtkShell*>(self_pointer);
    // Every service hears about the exit, in registration order, while the application shuts down.
    for (const auto& service : self->services_) service->exiting(*self);
  }

  void second_launch(const std::vector<std::string>& args) {
    if (single_instance_ == nullptr) return;
    GCharPtr cwd(g_get_current_dir());
    // The forwarded arguments come with this process's working directory, or with an empty string
    // when it cannot be read.
    single_instance_->second_launch(*this, args, cwd ? cwd.get() : "");
  }

  void startup() {
    // The web context comes first because every window is created in it. The setup hook runs last,
    // so it can find the manifest's windows.
    create_web_context();
    for (const auto& definition : context_.manifest.windows) create_window(definition);
    if (setup_) {
      if (auto status = setup_(*this); !status) {
        g_printerr("error while running %s: %s\n", context_.manifest.identity.product_name.c_str(),
                   status.error().message.c_str());
        // A failing setup hook ends the application with status 1.
        exit(1);
      }
    }
  }

  void create_web_context() {
    const std::string& identifier = context_.manifest.identity.identifier;
    // Website data and cache go to per-identifier directories under the user's data and cache
    // directories.
    GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
    GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
    GObjectPtr<WebKitWebsiteDataManager> data_manager(WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(),
                     "base-cache-directory", cache_dir.get(), nullptr)));
    web_context_.reset(WEBKIT_WEB_CONTEXT(g_object_new(
        WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager.get(), nullptr)));
    if (auto extensions = web_extension_dir(identifier)) {
      webkit_web_context_set_web_extensions_directory(web_context_.get(), extensions->c_str());
    }
    // Requests for the content scheme are answered by serve_content, with the shell as user data.
    webkit_web_context_register_uri_scheme(web_context_.get(), kContentScheme,
                                           &GtkShell::serve_content, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
    // Registering the scheme as secure and CORS-enabled lets its pages count as a secure context
    // and take part in cross-origin requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, kContentScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kContentScheme);
#ifdef HEARTHKIT_AUTOMATION
    if (automation_) {
      // Automation is allowed only when a test build asked for it; sessions are configured in
      // on_automation_started.
      webkit_web_context_set_automation_allowed(web_context_.get(), TRUE);
      g_signal_connect(web_context_.get(), "automation-started",
                       G_CALLBACK(&GtkShell::on_automation_started), this);
    }
#endif
  }

#ifdef HEARTHKIT_AUTOMATION
  static void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session,
                                    gpointer self_pointer) {
    auto* self = static_cast<GtkShell*>(self_pointer);
    const auto& identity = self->context_.manifest.identity;
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, identity.package_name.c_str());
    // The session reports the package name with a fixed version of 1.0.0.
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkShell::on_create_web_view), self);
  }

  static WebKitWebView* on_create_web_view(WebKitAutomationSession* /*session*/,
                                           gpointer self_pointer) {
    auto* self = static_cast<GtkShell*>(self_pointer);
    // The map is ordered by label, so the session drives the window whose label sorts first, or
    // nothing when no window exists.
    auto* main = self->windows_.empty() ? nullptr : self->windows_.begin()->second.get();
    return main != nullptr ? main->web_view() : nullptr;
  }
#endif

  void create_window(const WindowDefinition& definition) {
    auto window = std::make_unique<WebWindow>(
        GTK_APPLICATION(app_.get()), web_context_.get(), definition, content_origin(),
        context_.manifest.default_icon_png,
        [this](Invocation invocation, Responder responder) {
          // Every page command goes through dispatch with the manifest's permissions, the services
          // and the application's command handler.
          dispatch(invocation, *this, context_.permissions, services_, commands_, responder);
        },
        automation_);
    auto* raw = window.get();
    const std::string label = definition.label;
    window->on_destroyed([this, label] {
      // Deferred: the window object is still on the stack of its own signal handler.
      auto node = windows_.extract(label);
      if (!node.empty()) {
        // The window leaves the map at once, so lookups no longer find it, and is deleted on the
        // next idle pass. If the label is already gone, nothing happens.
        auto* orphan = node.mapped().release();
        g_idle_add_once([](gpointer w) { delete static_cast<WebWindow*>(w); }, orphan);
      }
    });
    windows_.emplace(label, std::move(window));
    // Services see the window before its page loads: the notification service answers WebKit's
    // permission set-up, which starts with the page's web process.
    for (const auto& service : services_) service->window_created(*this, *raw);
    // The page loads and the window appears only after every service has seen the window.
    raw->load();
    raw->reveal();
  }

  // The development server when the build asks for it, else the built-in content scheme.
  [[nodiscard]] std::string content_origin() const {
    const Manifest& manifest = context_.manifest;
    // Both the flag and a development URL are needed; if either is missing, the built-in origin is
    // used.
    if (manifest.use_dev_url && manifest.dev_url) return *manifest.dev_url;
    return kContentOrigin;
  }

  static void serve_content(WebKitURISchemeRequest* request, gpointer self_pointer) {
    auto* self = static_cast<GtkShell*>(self_pointer);
    const gchar* path = webkit_uri_scheme_request_get_path(request);
    // A request without a path is looked up as an empty string, and the production policy is
    // passed to lookup_asset with it.
    auto response = lookup_asset(self->context_.assets, path != nullptr ? path : "",
                                 self->context_.manifest.production_policy);
    if (!response) {
      // Every lookup failure reaches WebKit as not found, carrying the lookup's message.
      GErrorPtr error(
          g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, response.error().message.c_str()));
      webkit_uri_scheme_request_finish_error(request, error.get());
      return;
    }
    // The body moves into a heap string that the GBytes owns; the free function deletes the string
    // when the last reference goes.
    auto* body = new std::string(std::move(response->bytes));  // NOLINT: freed by GBytes
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer b) { delete static_cast<std::string*>(b); }, body);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
    // The memory stream holds its own reference to the bytes, so this one can be dropped once the
    // length has been read.
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> scheme_response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(scheme_response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(scheme_response.get(),
                                                response->content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", response->content_type.c_str());
    // The Content-Security-Policy header is added only when the asset carries one.
    if (response->content_security_policy) {
      soup_message_headers_append(headers, "Content-Security-Policy",
                                  response->content_security_policy->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(scheme_response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, scheme_response.get());
  }

  Context context_;
  std::vector<std::unique_ptr<Service>> services_;
  SetupHook setup_;
  CommandHandler commands_;
  // Fixed at construction from the environment. It controls both the web views' automation flag
  // and the web context's automation set-up.
  bool automation_;
  GObjectPtr<GtkApplication> app_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::map<std::string, std::unique_ptr<WebWindow>> windows_;
  std::map<std::string, std::vector<EventListener>> listeners_;
  // Looked up by name in init; null when the application registered no such service.
  SingleInstanceService* single_instance_ = nullptr;
  DeepLinkService* deep_link_ = nullptr;
  // False until the first activate or open; after that, these signals mean another launch.
  bool launched_ = false;
  // Stays 0 until exit stores a status, and run returns the stored status only when it is
  // non-zero.
  int exit_status_ = 0;
};

}  // namespace
}  // namespace gtk

Builder& Builder::service(std::unique_ptr<Service> service) {
  // Services keep the order they are added in, which is also the order of their init,
  // window_created and exiting calls.
  services_.push_back(std::move(service));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::commands(CommandHandler handler) {
  commands_ = std::move(handler);
  return *this;
}

// Consumes the builder: the services, hook and handler move into the shell, which is returned only
// after init succeeds.
Result<std::unique_ptr<Shell>> Builder::build(Context context) && {
  // The shell's own services come after the application's.
  auto resources = std::make_shared<ResourceTable>();
  services_.push_back(std::make_unique<AppInfoService>());
  services_.push_back(std::make_unique<EventService>());
  services_.push_back(make_window_badge_service());
  services_.push_back(std::make_unique<WebviewService>());
  services_.push_back(std::make_unique<PathService>());
  // The resources and image services share one resource table.
  services_.push_back(std::make_unique<ResourcesService>(resources));
  services_.push_back(std::make_unique<ImageService>(resources, &gtk::decode_image));
  // Menu and tray are registered as unavailable, each with the reason it reports.
  services_.push_back(std::make_unique<UnavailableService>(
      "menu", "the window has no menu bar the page can change on this platform"));
  services_.push_back(std::make_unique<UnavailableService>(
      "tray", "this desktop offers no tray icon area to the application"));
  auto shell = std::make_unique<gtk::GtkShell>(std::move(context), std::move(services_),
                                               std::move(setup_), std::move(commands_));
  // On failure the shell is destroyed here, and only the error is returned.
  if (auto status = shell->init(); !status) return status.error();
  return std::unique_ptr<Shell>(std::move(shell));
}

}  // namespace hearthkit
