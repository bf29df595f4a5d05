/*
 * Tests WindowService and ImageService against an app with one window, "main". Its fake window
 * reports fixed info and two monitors, and it flips its maximised flag when toggled. call()
 * invokes a service's handle directly as window "main". It turns "not handled" into the error
 * "unhandled" and "never answered" into "no answer", so a test can tell an unknown operation from
 * a refused one. Image tests share one ResourceTable between ImageService and ResourcesService, so
 * closing a resource through one makes it unknown to the other.
 */
#include "hearthkit/services/window.hpp"

#include <gtest/gtest.h>

#include "hearthkit/services/image.hpp"

namespace hearthkit {
namespace {

class FakeWindow final : public WindowHandle {
 public:
  [[nodiscard]] const std::string& label() const override { return label_; }
  void unminimize() override {}
  void show() override {}
  void set_focus() override {}
  [[nodiscard]] WindowGeometry geometry() const override { return {}; }
  void apply_geometry(const WindowGeometry&) override {}
  void evaluate(const std::string&) override {}
  void on_state_changed(std::function<void()>) override {}
  [[nodiscard]] WindowInfo info() const override { return info_; }
  // Flipping the flag lets a test see is_maximized change after internal_toggle_maximize.
  void toggle_maximize() override { info_.maximized = !info_.maximized; }
  [[nodiscard]] std::vector<MonitorInfo> monitors() const override {
    // Only the second entry has the final flag set, and primary_monitor answers it. A point at x
    // 1500 lies beyond the first entry's 1000 width, and x -5 lies inside neither.
    return {{"left", {0, 0}, {1000, 800}, 1.0, false},
            {"right", {1000, 0}, {2000, 1200}, 2.0, true}};
  }

  // Fields not named keep their defaults, so is_maximized starts false.
  WindowInfo info_{.inner_size = {1200, 800}, .title = "Banterly"};

 private:
  std::string label_ = "main";
};

class OneWindowApp final : public AppHandle {
 public:
  [[nodiscard]] const Context& context() const override { return context_; }
  WindowHandle* window(std::string_view label) override {
    // Only "main" resolves, so any other label yields "window not found".
    return label == "main" ? &main : nullptr;
  }
  std::vector<WindowHandle*> windows() override { return {&main}; }
  void emit(std::string_view, const Json&) override {}
  void listen(std::string_view, EventListener) override {}
  Service* service(std::string_view) override { return nullptr; }
  void exit(int) override {}

  FakeWindow main;

 private:
  Context context_;
};

CommandResult call(Service& service, AppHandle& app, std::string_view operation,
                   Json args = Json::object()) {
  std::optional<CommandResult> result;
  Responder responder([&](CommandResult r) { result = std::move(r); });
  const bool handled = service.handle(
      operation, {"plugin:x|" + std::string(operation), std::move(args), {"main", true}}, app,
      responder);
  // handle returns false for operations the service does not know.
  if (!handled) return Error{"unhandled"};
  return result.value_or(Error{"no answer"});
}

TEST(WindowServiceTest, ReadsTheCallersWindow) {
  OneWindowApp app;
  WindowService service;
  // Without a label argument, each operation reads the caller's window.
  EXPECT_EQ(call(service, app, "list").value(), Json::array({"main"}));
  EXPECT_EQ(call(service, app, "inner_size").value(), (Json{{"width", 1200}, {"height", 800}}));
  EXPECT_EQ(call(service, app, "title").value(), "Banterly");
  EXPECT_EQ(call(service, app, "is_maximized").value(), false);
  EXPECT_TRUE(call(service, app, "internal_toggle_maximize").ok());
  EXPECT_EQ(call(service, app, "is_maximized").value(), true);
  EXPECT_EQ(call(service, app, "primary_monitor").value()["name"], "right");
  EXPECT_EQ(call(service, app, "available_monitors").value().size(), 2U);
  EXPECT_EQ(call(service, app, "monitor_from_point", {{"x", 1500}, {"y", 10}}).value()["name"],
            "right");
  EXPECT_EQ(call(service, app, "monitor_from_point", {{"x", -5}, {"y", 10}}).value(), nullptr);
}

TEST(WindowServiceTest, AnswersClearErrors) {
  OneWindowApp app;
  WindowService service;
  EXPECT_EQ(call(service, app, "title", {{"label", "other"}}).error().message,
            "window not found: other");
  // x given as text, and y missing, is refused.
  EXPECT_FALSE(call(service, app, "monitor_from_point", {{"x", "1"}}).ok());
  // activity_name and cursor_position are handled but answer with an error. close is not handled
  // at all, as the next line shows.
  EXPECT_FALSE(call(service, app, "activity_name").ok());
  EXPECT_FALSE(call(service, app, "cursor_position").ok());
  EXPECT_EQ(call(service, app, "close").error().message, "unhandled");
}

TEST(ImageServiceTest, KeepsImagesUntilTheirResourceIsClosed) {
  OneWindowApp app;
  auto resources = std::make_shared<ResourceTable>();
  // The decoder always fails, so from_bytes must pass its error on unchanged.
  ImageService images(resources, [](std::span<const std::uint8_t>) -> Result<Image> {
    return Error{"undecodable"};
  });
  ResourcesService closer(resources);
  // Eight values are one row of two pixels with four channels each.
  const Json rgba = Json::array({1, 2, 3, 4, 5, 6, 7, 8});
  const auto rid = call(images, app, "new", {{"rgba", rgba}, {"width", 2}, {"height", 1}});
  ASSERT_TRUE(rid.ok()) << rid.error().message;
  EXPECT_EQ(call(images, app, "rgba", {{"rid", *rid}}).value(), rgba);
  EXPECT_EQ(call(images, app, "size", {{"rid", *rid}}).value(),
            (Json{{"width", 2}, {"height", 1}}));
  EXPECT_TRUE(call(closer, app, "close", {{"rid", *rid}}).ok());
  EXPECT_FALSE(call(images, app, "size", {{"rid", *rid}}).ok());
  // A second close of the same rid fails, since the first removed it from the shared table.
  EXPECT_FALSE(call(closer, app, "close", {{"rid", *rid}}).ok());
}

TEST(ImageServiceTest, RefusesMismatchedOrUndecodableData) {
  OneWindowApp app;
  auto resources = std::make_shared<ResourceTable>();
  ImageService images(resources, [](std::span<const std::uint8_t>) -> Result<Image> {
    return Error{"undecodable"};
  });
  // Three values cannot fill a 1x1 image that needs four, and 300 does not fit in a byte.
  EXPECT_FALSE(call(images, app, "new", {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}).ok());
  EXPECT_FALSE(
      call(images, app, "new", {{"rgba", {1, 2, 3, 300}}, {"width", 1}, {"height", 1}}).ok());
  EXPECT_EQ(call(images, app, "from_bytes", {{"bytes", {1, 2}}}).error().message, "undecodable");
  // A path that does not exist fails before the decoder is reached.
  EXPECT_FALSE(call(images, app, "from_path", {{"path", "/nonexistent/x.png"}}).ok());
}

}  // namespace
}  // namespace hearthkit
