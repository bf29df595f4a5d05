#pragma once

#include <cerrno>
#include <stdexcept>

namespace banterly {

/// The disk is full (or the account's share of it). The store and the file store throw it; the
/// request that meets it is answered 507, and nothing half-written is kept.
struct StorageFull : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// What a request that met a full disk is told.
inline constexpr const char* kStorageFullMessage =
    "The server is out of storage space. Try again later.";

/// Whether an errno value says that storage ran out.
inline bool is_out_of_space(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

}  // namespace banterly
