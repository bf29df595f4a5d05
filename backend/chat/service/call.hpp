#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/http/router.hpp"
#include "chat/rules/verdict.hpp"
#include "chat/service/services.hpp"

namespace banterly::chat {

/// One chat request as a handler sees it: the signed-in caller, the path's ids, the JSON body,
/// the store, and the broadcasts to send once the handler has succeeded.
class Call {
 public:
  Call(http::RequestContext& ctx, Services& services);

  /// The signed-in caller's user id (from the verified bearer token).
  [[nodiscard]] const std::string& caller() const { return ctx_.user->id; }

  /// A `{name}` part of the route's path; ends the request with a 404 when it is not an id.
  [[nodiscard]] const std::string& param(const std::string& name) const;
  /// The same, ending the request with `not_an_id` instead: a route whose lookup answers "gone"
  /// in its own words says the same of an id that cannot exist.
  [[nodiscard]] const std::string& param(const std::string& name,
                                         const rules::Refusal& not_an_id) const;

  /// A query parameter, if sent.
  [[nodiscard]] std::optional<std::string> query(const std::string& name) const;

  /// The JSON body, parsed on first use; a body that is not a JSON object ends the request (400).
  const nlohmann::json& body();

  /// The raw request, for calls that do not take JSON (multipart uploads).
  [[nodiscard]] http::RequestContext& context() { return ctx_; }

  /// Everything the service uses.
  [[nodiscard]] Services& services() { return services_; }

  /// Runs `work(db)` on the store under its lock, without a transaction.
  template <class F>
  decltype(auto) read(F&& work) {
    return services_.store.read(std::forward<F>(work));
  }

  /// Runs `work(db)` in one write transaction; a refusal thrown inside rolls everything back.
  template <class F>
  decltype(auto) write(F&& work) {
    return services_.store.write(std::forward<F>(work));
  }

  /// Queues a broadcast; queued broadcasts go out only after the handler succeeded, so nobody
  /// hears of a change that was rolled back.
  void broadcast(std::string topic, std::string event,
                 nlohmann::json payload = nlohmann::json::object());

  /// "structure" on the space topic and on the user topics of `users` (people whose access
  /// changed, who may not be on the space topic any more or yet).
  void structure_changed(const std::string& space_id, const std::vector<std::string>& users = {});

  /// "membership.removed" on the user topic of someone taken out of a space or channel.
  void membership_removed(const std::string& user_id, const std::optional<std::string>& space_id,
                          const std::optional<std::string>& channel_id = std::nullopt);

  /// Sends the queued broadcasts (called by the route wrapper after success).
  void flush();

 private:
  struct Broadcast {
    std::string topic, event;
    nlohmann::json payload;
  };
  http::RequestContext& ctx_;
  Services& services_;
  std::optional<nlohmann::json> body_;
  std::vector<Broadcast> pending_;
};

/// A chat handler: the JSON result object, or throws `Refused`.
using ChatHandler = std::function<nlohmann::json(Call&)>;

/// Registers chat handlers under the chat scope: every route needs a signed-in user, answers
/// refusals as {"error": "..."} with their status, and sends its broadcasts after success.
class ChatRoutes {
 public:
  ChatRoutes(http::RouteScope scope, Services& services)
      : scope_(std::move(scope)), services_(services) {}

  /// The same scope, but routes added through the copy answer refusals as
  /// {"error": "...", "code": `code`} (the message calls have always named their refusals).
  [[nodiscard]] ChatRoutes coded(std::string code) const;

  /// Adds GET `pattern`.
  ChatRoutes& get(const std::string& pattern, ChatHandler handler);
  /// Adds POST `pattern`; `body_limit` 0 keeps the server's default.
  ChatRoutes& post(const std::string& pattern, ChatHandler handler, std::size_t body_limit = 0);
  /// Adds a route whose handler answers with its own response (files, redirects).
  ChatRoutes& raw(http::bhttp::verb method, const std::string& pattern,
                  std::function<http::Response(Call&)> handler, std::size_t body_limit = 0);

  /// Everything the service uses.
  [[nodiscard]] Services& services() { return services_; }

 private:
  http::RouteScope scope_;
  Services& services_;
  std::optional<std::string> refusal_code_;
};

}  // namespace banterly::chat
