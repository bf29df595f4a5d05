#pragma once

// What the shell and its web-process extension say to each other (WebKit user messages).
namespace hearthkit::gtk {

/// Asks the page's web process to give back memory it no longer uses. No parameters; the reply
/// (same name) carries "(bd)": whether WebKit's release ran, and how long it took in ms.
inline constexpr const char* kReleaseMemoryMessage = "hearthkit:release-memory";

/// The extension's file and the folder it is built into, beside the executable.
inline constexpr const char* kWebExtensionFile = "libhearthkit-web-extension.so";
inline constexpr const char* kWebExtensionDir = "hearthkit-web-extensions";

}  // namespace hearthkit::gtk
