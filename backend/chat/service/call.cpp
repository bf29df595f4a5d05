/*
 * Carries one chat request through its handler. Call gives the handler the caller, the path ids,
 * the query, a lazily parsed body and the store, and it queues broadcasts. ChatRoutes wraps each
 * handler so that a `Refused` thrown anywhere becomes an error response. Queued broadcasts are
 * published only when the handler returns normally. get and post turn the handler's JSON into a
 * 200 response through raw.
 */
#include "chat/service/call.hpp"

#include "chat/service/body.hpp"
#include "chat/service/refusal.hpp"

namespace banterly::chat {

using nlohmann::json;

Call::Call(http::RequestContext& ctx, Services& services) : ctx_(ctx), services_(services) {}

const std::string& Call::param(const std::string& name) const {
  const auto& value = ctx_.params.at(name);
  // Ids reach SQL only as bound values; a malformed one can name nothing, so it is "not found".
  if (!is_id(value)) refuse(rules::not_found("Not found."));
  return value;
}

const std::string& Call::param(const std::string& name, const rules::Refusal& not_an_id) const {
  const auto& value = ctx_.params.at(name);
  if (!is_id(value)) refuse(not_an_id);
  return value;
}

std::optional<std::string> Call::query(const std::string& name) const {
  // The first pair with this key wins, and later repeats of the key are ignored.
  for (const auto& [key, value] : ctx_.query) {
    if (key == name) return value;
  }
  return std::nullopt;
}

const json& Call::body() {
  // The parsed body is cached, so later calls return the same object. If parsing refuses, body_
  // stays empty and the refusal is thrown again on each call.
  if (!body_) body_ = parse_body(ctx_.request.body());
  return *body_;
}

void Call::broadcast(std::string topic, std::string event, json payload) {
  pending_.push_back({std::move(topic), std::move(event), std::move(payload)});
}

void Call::structure_changed(const std::string& space_id, const std::vector<std::string>& users) {
  broadcast("space:" + space_id, "structure");
  for (const auto& user : users) broadcast("user:" + user, "structure");
}

void Call::membership_removed(const std::string& user_id,
                              const std::optional<std::string>& space_id,
                              const std::optional<std::string>& channel_id) {
  // The scope is "channel" when a channel id is given, else "space". For example, (u1, s1, none)
  // sends {"scope":"space","space_id":"s1"} on user:u1.
  json payload = {{"scope", channel_id ? "channel" : "space"}};
  if (space_id) payload["space_id"] = *space_id;
  if (channel_id) payload["channel_id"] = *channel_id;
  broadcast("user:" + user_id, "membership.removed", std::move(payload));
}

void Call::flush() {
  for (const auto& b : pending_) services_.publisher.publish(b.topic, b.event, b.payload);
  // Clearing the queue makes a second flush send nothing.
  pending_.clear();
}

namespace {

http::Response refusal_response(const rules::Refusal& refusal,
                                const std::optional<std::string>& code) {
  const auto status = static_cast<http::bhttp::status>(refusal.status);
  // A coded route answers in the function error style with its code; other routes send the plain
  // {"error": ...} body with the refusal's status.
  if (code) return http::error_response(http::ErrorStyle::Function, status, *code, refusal.error);
  return http::json_response(status, refusal.body());
}

}  // namespace

ChatRoutes ChatRoutes::coded(std::string code) const {
  // The copy starts from the same scope and services. Only routes added through the copy carry the
  // code, and the original's routes stay uncoded.
  ChatRoutes copy(scope_, services_);
  copy.refusal_code_ = std::move(code);
  return copy;
}

ChatRoutes& ChatRoutes::get(const std::string& pattern, ChatHandler handler) {
  return raw(http::bhttp::verb::get, pattern, [handler = std::move(handler)](Call& call) {
    return http::json_response(http::bhttp::status::ok, handler(call));
  });
}

ChatRoutes& ChatRoutes::post(const std::string& pattern, ChatHandler handler,
                             std::size_t body_limit) {
  return raw(
      http::bhttp::verb::post, pattern,
      [handler = std::move(handler)](Call& call) {
        return http::json_response(http::bhttp::status::ok, handler(call));
      },
      body_limit);
}

ChatRoutes& ChatRoutes::raw(http::bhttp::verb method, const std::string& pattern,
                            std::function<http::Response(Call&)> handler, std::size_t body_limit) {
  scope_.add(
      method, pattern, http::Access::User,
      [&services = services_, code = refusal_code_,
       handler = std::move(handler)](http::RequestContext& ctx) {
        Call call(ctx, services);
        try {
          auto response = handler(call);
          // flush runs only after the handler returned. A Refused skips it, and the queued
          // broadcasts are dropped along with the Call.
          call.flush();
          return response;
        } catch (const Refused& refused) {
          return refusal_response(refused.refusal(), code);
        }
      },
      body_limit);
  return *this;
}

}  // namespace banterly::chat
