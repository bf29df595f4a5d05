#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace banterly::db {

/// A number that moves with every write to the store, for answers kept between requests: an
/// answer built from a snapshot taken at generation g is still the answer while the generation is
/// g. Every write moves it when it starts and again when it has ended (committed or rolled
/// back), so while a write is under way no generation is stable and nothing is kept or served.
/// Commits made by other connections (another process on the same file) are reported with
/// `others_committed` by the reader that notices them.
class WriteGeneration {
 public:
  /// The current generation, or nullopt while a write is under way. Read it before the
  /// snapshot an answer is built from begins.
  [[nodiscard]] std::optional<std::uint64_t> stable() const {
    auto s = state_.load(std::memory_order_acquire);
    if ((s & kWritersMask) != 0) return std::nullopt;
    return s;
  }

  /// True while the generation is still `g` (nothing was written since it was read).
  [[nodiscard]] bool still(std::uint64_t g) const {
    return state_.load(std::memory_order_acquire) == g;
  }

  /// A write is about to begin (before its transaction starts).
  void write_begins() { state_.fetch_add(kStep + 1, std::memory_order_acq_rel); }
  /// A write has ended (after its commit or rollback).
  void write_ends() { state_.fetch_add(kStep - 1, std::memory_order_acq_rel); }
  /// Another connection committed something.
  void others_committed() { state_.fetch_add(kStep, std::memory_order_acq_rel); }

 private:
  // The low bits count the writes under way; the rest is the generation proper, moved by every
  // event, so two reads that agree saw no event between them.
  static constexpr std::uint64_t kWritersMask = (std::uint64_t{1} << 20) - 1;
  static constexpr std::uint64_t kStep = std::uint64_t{1} << 20;
  std::atomic<std::uint64_t> state_{0};
};

}  // namespace banterly::db
