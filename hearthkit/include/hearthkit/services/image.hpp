#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "hearthkit/result.hpp"
#include "hearthkit/service.hpp"

namespace hearthkit {

/// A decoded image: 8-bit RGBA rows without padding.
struct Image {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

/// Objects the page holds by number (resource ids) until it closes them.
class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<const Image> image);
  [[nodiscard]] std::shared_ptr<const Image> image(std::uint32_t rid) const;
  /// Drops a resource; false when no such id is open.
  bool close(std::uint32_t rid);

 private:
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, std::shared_ptr<const Image>> images_;
};

/// Decodes an encoded image (PNG, JPEG, …); supplied by the platform layer.
using ImageDecoder = std::function<Result<Image>(std::span<const std::uint8_t>)>;

/// The image service: makes images from RGBA data, encoded bytes or a file, and reads them back.
class ImageService final : public Service {
 public:
  ImageService(std::shared_ptr<ResourceTable> resources, ImageDecoder decoder)
      : resources_(std::move(resources)), decoder_(std::move(decoder)) {}

  [[nodiscard]] std::string_view name() const override { return "image"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;

 private:
  std::shared_ptr<ResourceTable> resources_;
  ImageDecoder decoder_;
};

/// The resources service: closes a resource the page holds.
class ResourcesService final : public Service {
 public:
  explicit ResourcesService(std::shared_ptr<ResourceTable> resources)
      : resources_(std::move(resources)) {}

  [[nodiscard]] std::string_view name() const override { return "resources"; }
  bool handle(std::string_view operation, const Invocation& invocation, AppHandle& app,
              const Responder& responder) override;

 private:
  std::shared_ptr<ResourceTable> resources_;
};

}  // namespace hearthkit
