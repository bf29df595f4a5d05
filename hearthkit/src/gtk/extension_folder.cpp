/*
 * Places the web-process extension module in a private folder under base whose name comes from the
 * module's SHA-256 digest. The folder is created with mode 0700 and then checked with lstat to be
 * a real folder owned by this user with no group or other bits. Any other folder is refused. The
 * module file is rewritten only when its bytes differ, and the folder path is returned.
 */
#include "extension_folder.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "gobject_ptr.hpp"
#include "web_extension_protocol.hpp"

namespace hearthkit::gtk {

Result<std::string> place_web_extension(const std::string& base,
                                        std::span<const std::uint8_t> module) {
  GCharPtr digest(g_compute_checksum_for_data(G_CHECKSUM_SHA256, module.data(), module.size()));
  // Only the first 16 hex characters of the digest go into the name.
  const std::string name = "web-extension-" + std::string(digest.get()).substr(0, 16);
  GCharPtr dir(g_build_filename(base.c_str(), name.c_str(), nullptr));
  if (g_mkdir_with_parents(dir.get(), 0700) != 0) {
    return Error{std::string("cannot create ") + dir.get() + ": " + std::strerror(errno)};
  }
  // lstat does not follow a symbolic link, and a folder that already existed keeps its own mode,
  // so both are checked here.
  GStatBuf stat{};
  if (g_lstat(dir.get(), &stat) != 0 || !S_ISDIR(stat.st_mode) || stat.st_uid != geteuid() ||
      (stat.st_mode & 0077) != 0) {
    return Error{std::string(dir.get()) + " is not a private folder of this user"};
  }
  GCharPtr file(g_build_filename(dir.get(), kWebExtensionFile, nullptr));
  gchar* raw = nullptr;
  gsize length = 0;
  // A missing or unreadable file counts as changed and is written.
  const bool current = g_file_get_contents(file.get(), &raw, &length, nullptr) != FALSE &&
                       length == module.size() && std::memcmp(raw, module.data(), length) == 0;
  g_free(raw);
  if (!current) {
    // Written whole under a temporary name and renamed: a web process starting meanwhile loads
    // either the old file or the new one, never half of one.
    GError* error = nullptr;
    if (g_file_set_contents_full(file.get(), reinterpret_cast<const gchar*>(module.data()),
                                 static_cast<gssize>(module.size()), G_FILE_SET_CONTENTS_CONSISTENT,
                                 0600, &error) == FALSE) {
      GErrorPtr owned(error);
      return Error{std::string("cannot write ") + file.get() + ": " + owned->message};
    }
  }
  return std::string(dir.get());
}

}  // namespace hearthkit::gtk
