#pragma once

#include <boost/beast/http.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/util/text.hpp"

namespace banterly {
class WorkPool;
}

namespace banterly::http {

namespace bhttp = boost::beast::http;
using Request = bhttp::request<bhttp::string_body>;
using Response = bhttp::response<bhttp::string_body>;

/// Sends the answer to one request; may be called from any thread.
using Respond = std::function<void(Response)>;

/// The signed-in caller of a request, from a verified access token of a live session.
struct AuthUser {
  std::string id;
  std::string email;
  std::string session_id;
  std::int64_t expires_at_s = 0;  ///< the token's `exp`, in seconds since the epoch
};

/// How a service words its errors, so that each client reads them as it expects.
enum class ErrorStyle {
  Auth,       ///< {"code", "error_code", "msg", "message"} as the auth client reads them
  PostgREST,  ///< {"code", "message", "details", "hint"}
  Function,   ///< {"error": text} as the chat client reads it
};

/// Everything a handler gets about one request.
struct RequestContext {
  const Request& request;
  std::string path;                           ///< percent-decoded path, no query
  Params query;                               ///< decoded query parameters, in order
  std::map<std::string, std::string> params;  ///< `{name}` parts of the route pattern
  std::optional<AuthUser> user;               ///< set on routes that require a user
  std::string remote;
  /// Set by the server where a request can wait: runs the given work (on whatever thread calls
  /// this) and sends its response, or an error answer when it throws.
  std::function<void(std::function<Response()>)> answer_later = {};
  /// True once the answer was handed to `answer_later`; the handler's return value is ignored.
  bool deferred = false;

  /// A request header, or empty.
  std::string header(std::string_view name) const;

  /// Runs `work` on `pool` and answers with its response from there, keeping the request
  /// threads free; a handler returns what this returns. That is `busy` when the pool's queue is
  /// full, and `work`'s own response where the request cannot wait (it then runs here).
  Response defer_to(WorkPool& pool, std::function<Response()> work, Response busy);
};

/// A JSON response with the given status.
Response json_response(bhttp::status status, const nlohmann::json& body);
/// The same for a body already written as JSON text.
Response json_text_response(bhttp::status status, std::string body);

/// An error response in the style of the service; `code` is the machine-readable code.
Response error_response(ErrorStyle style, bhttp::status status, const std::string& code,
                        const std::string& message);

/// A redirect to `location`.
Response redirect_response(const std::string& location);

/// An HTML page.
Response html_response(bhttp::status status, std::string body);

}  // namespace banterly::http
