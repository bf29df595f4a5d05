/*
 * Turns raw RGBA lists, encoded bytes or image files into Image objects, stores each in a
 * ResourceTable under a numeric resource id, and answers later rgba and size queries or close
 * requests by that id. ImageService creates and reads entries, while ResourcesService removes
 * them. Decoding encoded bytes is left to the injected decoder_, and each failure is reported
 * through the responder rather than by returning false, which only means the operation is not
 * handled here.
 */
#include "hearthkit/services/image.hpp"

#include <fstream>
#include <iterator>

#include "hearthkit/commands.hpp"

namespace hearthkit {
namespace {

// Reads a list of byte values (0-255) from an argument.
Result<std::vector<std::uint8_t>> bytes_argument(const Invocation& invocation,
                                                 const std::string& key) {
  // One error serves every failure: a missing key, a non-array, or any element that is not an
  // integer in 0..255, so [0, 256] and [1.5] both fail.
  const Error error{"invalid args `" + key + "` for command `" + invocation.name +
                    "`: expected a list of bytes"};
  if (!invocation.args.is_object() || !invocation.args.contains(key)) return error;
  const Json& list = invocation.args.at(key);
  if (!list.is_array()) return error;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(list.size());
  for (const auto& value : list) {
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
        value.get<std::int64_t>() > 255) {
      return error;
    }
    bytes.push_back(static_cast<std::uint8_t>(value.get<std::int64_t>()));
  }
  return bytes;
}

// Accepts ids from 1 to UINT32_MAX, so 0 and negative values are refused before any table lookup.
Result<std::uint32_t> rid_argument(const Invocation& invocation) {
  auto rid = number_argument(invocation, "rid");
  if (!rid) return rid.error();
  if (*rid < 1 || *rid > UINT32_MAX) return Error{"invalid resource id"};
  return static_cast<std::uint32_t>(*rid);
}

}  // namespace

// Ids come from a counter that only counts up; closing an entry does not lower it.
std::uint32_t ResourceTable::add(std::shared_ptr<const Image> image) {
  const std::uint32_t rid = next_++;
  images_.emplace(rid, std::move(image));
  return rid;
}

// Returns a shared reference, so an image stays alive for its holder even if it is closed
// meanwhile.
std::shared_ptr<const Image> ResourceTable::image(std::uint32_t rid) const {
  const auto it = images_.find(rid);
  return it == images_.end() ? nullptr : it->second;
}

bool ResourceTable::close(std::uint32_t rid) { return images_.erase(rid) > 0; }

bool ImageService::handle(std::string_view operation, const Invocation& invocation,
                          AppHandle& /*app*/, const Responder& responder) {
  // Shared ending for the three creation paths: a failed image rejects with its message, and a
  // good one is stored and its new id resolved.
  const auto answer_image = [&](Result<Image> image) {
    if (!image) {
      responder.reject(image.error().message);
    } else {
      responder.resolve(resources_->add(std::make_shared<const Image>(std::move(*image))));
    }
  };
  if (operation == "new") {
    auto rgba = bytes_argument(invocation, "rgba");
    auto width = number_argument(invocation, "width");
    auto height = number_argument(invocation, "height");
    if (!rgba || !width || !height) {
      // Reports the first failing argument, checked in the order rgba, width, height.
      responder.reject((!rgba ? rgba.error() : !width ? width.error() : height.error()).message);
      return true;
    }
    const auto w = static_cast<std::uint64_t>(*width);
    const auto h = static_cast<std::uint64_t>(*height);
    // Each pixel takes four bytes, e.g. width 2 and height 3 need exactly 24 values.
    if (*width < 1 || *height < 1 || w * h * 4 != rgba->size()) {
      responder.reject("the RGBA data does not match a " + std::to_string(w) + " × " +
                       std::to_string(h) + " image");
      return true;
    }
    answer_image(
        Image{std::move(*rgba), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)});
    return true;
  }
  if (operation == "from_bytes") {
    auto bytes = bytes_argument(invocation, "bytes");
    answer_image(bytes ? decoder_(*bytes) : Result<Image>(bytes.error()));
    return true;
  }
  if (operation == "from_path") {
    auto path = string_argument(invocation, "path");
    if (!path) {
      responder.reject(path.error().message);
      return true;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
      responder.reject("cannot read " + *path);
      return true;
    }
    // Reads the whole file as bytes; whether they form an image is decided by decoder_, not by
    // this read.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    answer_image(decoder_(bytes));
    return true;
  }
  if (operation != "rgba" && operation != "size") return false;
  auto rid = rid_argument(invocation);
  // A malformed rid and an unknown rid both reach the rejection below, each with its own message.
  const auto image = rid ? resources_->image(*rid) : nullptr;
  if (!image) {
    responder.reject(rid ? "no image with resource id " + std::to_string(*rid)
                         : rid.error().message);
  } else if (operation == "rgba") {
    responder.resolve(image->rgba);
  } else {
    responder.resolve({{"width", image->width}, {"height", image->height}});
  }
  return true;
}

// Rejects an unknown or already closed id, so closing the same id twice fails the second time.
bool ResourcesService::handle(std::string_view operation, const Invocation& invocation,
                              AppHandle& /*app*/, const Responder& responder) {
  if (operation != "close") return false;
  auto rid = rid_argument(invocation);
  if (!rid) {
    responder.reject(rid.error().message);
  } else if (!resources_->close(*rid)) {
    responder.reject("no resource with id " + std::to_string(*rid));
  } else {
    responder.resolve(nullptr);
  }
  return true;
}

}  // namespace hearthkit
