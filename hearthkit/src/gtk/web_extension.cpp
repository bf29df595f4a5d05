// The shell's web-process extension: loaded by WebKit into each page's web process, it gives back
// memory the page no longer uses when the shell asks (see IdleReleasePolicy for when). It does
// nothing else and answers no other message.
#include <dlfcn.h>
#include <webkit2/webkit-web-extension.h>

#include <chrono>
#include <cstring>

#include "web_extension_protocol.hpp"

namespace {

using hearthkit::gtk::kReleaseMemoryMessage;

// WebKit's own memory-pressure release (WTF::MemoryPressureHandler::releaseMemory with
// Critical::Yes, Synchronous::Yes): drops caches and compiled code, collects the JavaScript heap
// fully and returns free pages to the system. A full collection alone gives back little, because
// the freed cells sit in partly used blocks and the compiled code keeps its objects alive.
// WebKitGTK has no public call for it, so it is looked up by name; when a WebKit build does not
// export it, the extension answers that nothing ran.
using Singleton = void* (*)();
using Release = void (*)(void* handler, bool critical, bool synchronous);

struct PressureRelief {
  Singleton singleton = nullptr;
  Release release = nullptr;
};

PressureRelief find_relief() {
  PressureRelief relief;
  relief.singleton = reinterpret_cast<Singleton>(
      dlsym(RTLD_DEFAULT, "_ZN3WTF21MemoryPressureHandler9singletonEv"));
  relief.release = reinterpret_cast<Release>(
      dlsym(RTLD_DEFAULT,
            "_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE"));
  return relief;
}

gboolean on_message(WebKitWebPage* /*page*/, WebKitUserMessage* message, gpointer relief_pointer) {
  const char* name = webkit_user_message_get_name(message);
  if (name == nullptr || std::strcmp(name, kReleaseMemoryMessage) != 0) return FALSE;
  // Only the shell can send these; anything carrying data is not ours to act on.
  if (webkit_user_message_get_parameters(message) != nullptr) return FALSE;
  const auto* relief = static_cast<const PressureRelief*>(relief_pointer);
  bool ran = false;
  const auto start = std::chrono::steady_clock::now();
  if (relief->singleton != nullptr && relief->release != nullptr) {
    relief->release(relief->singleton(), true, true);
    ran = true;
  }
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  webkit_user_message_send_reply(
      message, webkit_user_message_new(kReleaseMemoryMessage,
                                       g_variant_new("(bd)", ran ? TRUE : FALSE, took.count())));
  return TRUE;
}

void on_page_created(WebKitWebExtension* /*extension*/, WebKitWebPage* page, gpointer relief) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), relief);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  // Lives as long as the web process; WebKit never unloads its extensions.
  static const PressureRelief relief = find_relief();
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created),
                   const_cast<PressureRelief*>(&relief));
}
