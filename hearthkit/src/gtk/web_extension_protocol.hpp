#pragma once

// What the shell and its web-process extension say to each other (WebKit user messages).
namespace hearthkit::gtk {

/// Asks the page's web process to give back memory it no longer uses. No parameters; the reply
/// (same name) carries "(bd)": whether WebKit's release ran, and how long it took in ms.
inline constexpr const char* kReleaseMemoryMessage = "hearthkit:release-memory";

/// The extension's file name in the folder WebKit loads it from.
inline constexpr const char* kWebExtensionFile = "libhearthkit-web-extension.so";

}  // namespace hearthkit::gtk
