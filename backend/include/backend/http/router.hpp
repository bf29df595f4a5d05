#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/http/types.hpp"

namespace banterly::http {

/// What a route demands before its handler runs.
enum class Access {
  Open,    ///< nothing (signed file addresses, the provider page)
  ApiKey,  ///< the publishable key
  User,    ///< the publishable key and a signed-in user
};

/// Answers one request.
using Handler = std::function<Response(RequestContext&)>;
/// Answers one request at once, on the connection's own thread, when it can without waiting
/// (say, from kept answers); nothing hands the request to a worker and its `Handler` as usual.
/// On a route that demands a user, `user` holds only the token's kept claims: the handler checks
/// that the session is still active itself, as the usual way does for every request.
using QuickHandler = std::function<std::optional<Response>(RequestContext&)>;

/// One registered route.
struct Route {
  bhttp::verb method;
  std::vector<std::string> segments;  ///< literal segments, or "{name}" placeholders
  Access access;
  ErrorStyle style;
  std::size_t body_limit;
  Handler handler;
  QuickHandler quick = {};
};

/// The outcome of looking a request up.
struct Match {
  const Route* route = nullptr;
  std::map<std::string, std::string> params;
  bool path_known = false;  ///< some route has this path (for 405 rather than 404)
};

class Router;

/// Routes under a common prefix with a common error style; how a service registers its paths.
/// The chat service registers under "/functions/v1/chat" this way:
///   auto chat = router.scope("/functions/v1/chat", ErrorStyle::Function);
///   chat.add(verb::post, "/channels/{channelId}/messages", Access::User, handler);
class RouteScope {
 public:
  RouteScope(Router& router, std::string prefix, ErrorStyle style)
      : router_(router), prefix_(std::move(prefix)), style_(style) {}

  /// Adds a route; `pattern` is relative to the scope's prefix. A body larger than
  /// `body_limit` (0: the server's default) is refused with 413 before the handler runs.
  RouteScope& add(bhttp::verb method, const std::string& pattern, Access access, Handler handler,
                  std::size_t body_limit = 0);
  /// As above, with `quick` tried first (see QuickHandler); it must never block.
  RouteScope& add(bhttp::verb method, const std::string& pattern, Access access, Handler handler,
                  QuickHandler quick);

 private:
  Router& router_;
  std::string prefix_;
  ErrorStyle style_;
};

/// Maps method and path to handlers. Built before the server starts, then only read.
class Router {
 public:
  /// A scope that prefixes patterns and renders errors in `style`.
  RouteScope scope(std::string prefix, ErrorStyle style) {
    return RouteScope(*this, std::move(prefix), style);
  }

  /// Adds a route with a full-path pattern.
  void add(Route route) { routes_.push_back(std::move(route)); }

  /// Finds the route for a method and decoded path.
  Match find(bhttp::verb method, const std::string& path) const;

  /// Splits a path into its segments, ignoring empty ones.
  static std::vector<std::string> split(const std::string& path);

  /// The error style of the service that owns the path (by its first segments).
  ErrorStyle style_for(const std::string& path) const;

 private:
  std::vector<Route> routes_;
};

}  // namespace banterly::http
