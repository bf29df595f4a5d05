/*
 * Parses notification requests from call arguments and shows them through the injected notifier_,
 * recording each shown one in active_ under the id the notifier returns. Batches are shown one
 * after another, each started from the previous one's completion callback. Permission queries are
 * answered from whether the notifier is available, channels are kept only as their raw argument
 * objects, and scheduling, actions and listeners are accepted without effect.
 */
#include "hearthkit/services/notification.hpp"

namespace hearthkit {
namespace {

// An absent or null field is an error only when required, and otherwise an empty text; a present
// value that is not a text is always an error.
Result<std::string> text_field(const Json& object, const char* key, bool required) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    if (required) return Error{std::string("a notification needs a `") + key + "` text"};
    return std::string();
  }
  if (!it->is_string()) return Error{std::string("the notification's `") + key + "` is not a text"};
  return it->get<std::string>();
}

}  // namespace

Result<NotificationRequest> parse_notification(const Json& args) {
  // Accepts the request either wrapped as {"options": {...}} or given directly, e.g. {"title":
  // "Hi"} yields title "Hi" and an empty body.
  const Json& options = args.is_object() && args.contains("options") ? args["options"] : args;
  if (!options.is_object()) return Error{"a notification must be an object"};
  auto title = text_field(options, "title", true);
  if (!title) return title.error();
  auto body = text_field(options, "body", false);
  if (!body) return body.error();
  return NotificationRequest{std::move(*title), std::move(*body)};
}

void NotificationService::show(const NotificationRequest& request,
                               std::function<void(Result<std::uint32_t>)> done) {
  // The request is copied into the callback so it can be recorded once the id arrives; failures
  // are passed on without touching active_.
  notifier_->show(request, [this, request, done = std::move(done)](Result<std::uint32_t> id) {
    if (id) active_[*id] = request;
    if (done) done(std::move(id));
  });
}

void NotificationService::show_all(std::vector<NotificationRequest> requests, std::size_t next,
                                   const Responder& responder) {
  // Recursion ends once every request is shown. With three requests where the second fails, the
  // first stays shown, the call rejects with the second's error, and the third is never attempted.
  if (next == requests.size()) return responder.resolve(nullptr);
  // Copied out before requests is moved into the callback's capture.
  const NotificationRequest request = requests[next];
  show(request, [this, requests = std::move(requests), next, responder](auto id) mutable {
    if (!id) return responder.reject(id.error().message);
    show_all(std::move(requests), next + 1, responder);
  });
}

bool NotificationService::handle(std::string_view operation, const Invocation& invocation,
                                 AppHandle& /*app*/, const Responder& responder) {
  const Json& args = invocation.args;
  if (operation == "is_permission_granted") {
    notifier_->available([responder](bool up) { responder.resolve(up); });
  } else if (operation == "permission_state" || operation == "request_permission" ||
             operation == "check_permissions") {
    // Nothing to ask the user: permission follows whether a server is there to show them.
    notifier_->available([responder](bool up) { responder.resolve(up ? "granted" : "denied"); });
  } else if (operation == "notify" || operation == "show") {
    auto request = parse_notification(args);
    if (!request) return responder.reject(request.error().message), true;
    show(*request, [responder](Result<std::uint32_t> id) {
      id ? responder.resolve(*id) : responder.reject(id.error().message);
    });
  } else if (operation == "batch") {
    const auto list = args.find("notifications");
    if (list == args.end() || !list->is_array()) {
      return responder.reject("a batch needs a `notifications` list"), true;
    }
    std::vector<NotificationRequest> requests;
    for (const auto& item : *list) {
      auto request = parse_notification(item);
      // One invalid entry rejects the whole batch before anything is shown.
      if (!request) return responder.reject(request.error().message), true;
      requests.push_back(std::move(*request));
    }
    show_all(std::move(requests), 0, responder);
  } else if (operation == "get_active") {
    Json active = Json::array();
    for (const auto& [id, request] : active_) {
      active.push_back({{"id", id}, {"title", request.title}, {"body", request.body}});
    }
    responder.resolve(std::move(active));
  } else if (operation == "remove_active") {
    const auto list = args.find("notifications");
    if (list == args.end() || !list->is_array()) {
      return responder.reject("`notifications` must be a list of {id}"), true;
    }
    for (const auto& item : *list) {
      // Entries that are not objects with a non-negative integer id are skipped silently; only ids
      // still in active_ are closed on the notifier.
      if (item.is_object() && item.contains("id") && item["id"].is_number_integer() &&
          item["id"].get<long long>() >= 0) {
        const auto id = static_cast<std::uint32_t>(item["id"].get<long long>());
        if (active_.erase(id) > 0) notifier_->close(id);
      }
    }
    responder.resolve(nullptr);
  } else if (operation == "get_pending") {
    responder.resolve(Json::array());  // nothing is ever scheduled for later on this platform
  } else if (operation == "cancel" || operation == "register_action_types" ||
             operation == "register_listener" || operation == "remove_listener") {
    // Notifications here carry no actions and nothing is scheduled, so there is nothing to
    // cancel and no action ever fires.
    responder.resolve(nullptr);
  } else if (operation == "create_channel") {
    const auto id = args.find("id");
    if (id == args.end() || !id->is_string())
      return responder.reject("a channel needs an `id`"), true;
    // Stores the whole argument object under its id, so creating the same id again replaces the
    // earlier channel.
    channels_[id->get<std::string>()] = args;
    responder.resolve(nullptr);
  } else if (operation == "delete_channel") {
    auto id = string_argument(invocation, "id");
    if (!id) return responder.reject(id.error().message), true;
    // Deleting an unknown id still resolves.
    channels_.erase(*id);
    responder.resolve(nullptr);
  } else if (operation == "list_channels") {
    Json list = Json::array();
    for (const auto& [id, channel] : channels_) list.push_back(channel);
    responder.resolve(std::move(list));
  } else {
    return false;
  }
  return true;
}

}  // namespace hearthkit
