#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "backend/config.hpp"
#include "backend/db/store.hpp"
#include "backend/http/router.hpp"
#include "hearthkit/result.hpp"

namespace banterly::storage {

/// How a browser should treat a served file.
enum class Disposition { Inline, Attachment };

/// A short-lived address of a stored file, as the chat service hands it out.
struct SignedUrl {
  std::string url;
  std::string expires_at;  ///< ISO 8601 text
};

/// Whether a `*.part` file in the files folder was left by a writer that is gone: it names no
/// process, or one that no longer runs, or it has not been written to for a quarter of an hour.
/// Several backend processes may share the folder; a live one's upload in progress is kept.
bool part_abandoned(const std::filesystem::path& part, std::filesystem::file_time_type now);

/// Keeps files in the files folder (`--files`, by default inside the data folder) and serves them
/// at signed addresses that expire. The signature covers the file, the expiry and the disposition,
/// so none of them can be changed.
class FileStore {
 public:
  FileStore(const Config& config, db::Store& store, std::string_view secret);

  /// Stores the bytes under a new id; throws StorageFull when the disk is full (nothing is
  /// left behind then).
  db::StoredFile put(std::string_view bytes, const std::string& content_type,
                     const std::string& filename);

  /// Deletes a file's bytes (its record is removed by whoever owned it); its addresses then
  /// answer "This file is gone.".
  void remove(const std::string& file_id);

  /// A signed address for the file, valid for the configured lifetime.
  SignedUrl sign(const std::string& file_id, Disposition disposition) const;

  /// Adds GET /storage/v1/files/{fileId}.
  void register_routes(http::Router& router);

 private:
  std::string signature(const std::string& file_id, const std::string& exp,
                        const std::string& disposition) const;
  std::filesystem::path path_of(const std::string& file_id) const;
  [[noreturn]] static void fail_write(int err);
  /// Removes the parts of files that a crash or a full disk left unfinished (see part_abandoned).
  void sweep_parts();
  http::Response serve(http::RequestContext& ctx);

  const Config& config_;
  db::Store& store_;
  std::string key_;
  std::filesystem::path root_;
};

/// The Content-Disposition value for a file name: an ASCII fallback plus the UTF-8 form.
std::string content_disposition(Disposition disposition, const std::string& filename);

}  // namespace banterly::storage
