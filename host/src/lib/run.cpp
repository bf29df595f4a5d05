/*
 * Starts the application. It registers the shell services, a setup hook and the command handler,
 * builds the context on a thread with a large stack, then builds the shell and runs its event
 * loop. A second launch only focuses the existing window. Any start-up failure prints a message
 * and ends the process with status 101.
 */
#include "run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "command_handler.hpp"
#include "context.hpp"
#include "focus.hpp"
#include "hearthkit/builder.hpp"
#include "hearthkit/services/deep_link.hpp"
#include "hearthkit/services/desktop.hpp"
#include "hearthkit/services/single_instance.hpp"
#include "resources.hpp"

namespace banterly {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;
constexpr int kFatalStatus = 101;

// _Exit skips atexit handlers and static destructors, so stderr is flushed first to keep the
// message.
[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(kFatalStatus);
}

hearthkit::Result<hearthkit::Context> load_context() {
  auto icon = hearthkit::brotli_decompress(builtin_icon_32());
  if (!icon) return icon.error();
  return build_context(builtin_config_texts(), builtin_assets(), std::move(*icon));
}

// Builds the context on a thread with an 8 MiB stack, as deeply nested configuration needs it.
hearthkit::Result<hearthkit::Context> load_context_on_large_stack() {
  struct Job {
    // The result is optional because a Result can only be produced on the worker thread. Joining
    // before reading guarantees that it has been set.
    std::optional<hearthkit::Result<hearthkit::Context>> result;
  } job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_t thread;
  // If the stack size is refused, pthread_create is never called and started is false.
  const bool started = pthread_attr_setstacksize(&attributes, kContextStackBytes) == 0 &&
                       pthread_create(
                           &thread, &attributes,
                           [](void* data) -> void* {
                             // A lambda with no captures converts to the plain function pointer
                             // that pthread_create requires.
                             static_cast<Job*>(data)->result = load_context();
                             return nullptr;
                           },
                           &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) fatal("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace

void run() {
  hearthkit::Builder builder;
  builder
      .service(std::make_unique<hearthkit::SingleInstanceService>(
          [](hearthkit::AppHandle& app, const std::vector<std::string>& /*args*/,
             const std::string& /*cwd*/) { focus_main(app); }))
      .service(std::make_unique<hearthkit::DeepLinkService>())
      .service(hearthkit::make_window_state_service())
      .service(hearthkit::make_notification_service())
      .service(hearthkit::make_opener_service())
      .service(hearthkit::make_updater_service())
      .service(hearthkit::make_process_service())
      .setup([](hearthkit::AppHandle& app) {
        // The deep-link service is looked up by name. If it is absent, no listener is attached.
        if (auto* deep_link = app.service_as<hearthkit::DeepLinkService>("deep-link")) {
          deep_link->on_open_url(app,
                                 [&app](const std::string& payload) { on_open_url(app, payload); });
        }
        return hearthkit::success();
      })
      .commands(&handle_command);

  auto context = load_context_on_large_stack();
  if (!context) fatal("the application context failed during creation: " + context.error().message);
#ifdef BANTERLY_DEV_SERVER
  // A dev-server build tells the shell to load the manifest's dev URL instead of the built assets.
  context->manifest.use_dev_url = true;
#endif

  auto shell = std::move(builder).build(std::move(*context));
  if (!shell) fatal("error while running Banterly: " + shell.error().message);
  const int status = (*shell)->run();
  // The shell is destroyed explicitly because std::exit does not destroy local objects.
  shell->reset();
  std::exit(status);
}

}  // namespace banterly
