/*
 * Registers routes under a scope's path prefix and error style, and finds the route for a request.
 * Paths are split into their non-empty segments. A route matches only when it has the same number
 * of segments, each literal segment is equal, and each "{name}" segment binds that part of the
 * path as a parameter. Routes are tried in the order they were added. The match also records
 * whether the path exists under another method, so a caller can tell an unknown path from a wrong
 * verb.
 */
#include "backend/http/router.hpp"

namespace banterly::http {

RouteScope& RouteScope::add(bhttp::verb method, const std::string& pattern, Access access,
                            Handler handler, std::size_t body_limit) {
  router_.add(Route{method, Router::split(prefix_ + pattern), access, style_, body_limit,
                    std::move(handler)});
  return *this;
}

RouteScope& RouteScope::add(bhttp::verb method, const std::string& pattern, Access access,
                            Handler handler, QuickHandler quick) {
  // Routes with a quick handler are stored with a body limit of 0.
  router_.add(Route{method, Router::split(prefix_ + pattern), access, style_, 0, std::move(handler),
                    std::move(quick)});
  return *this;
}

// Empty parts are dropped, so "/rest//v1/" gives ["rest", "v1"] and "" or "/" gives an empty list.
std::vector<std::string> Router::split(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Using <= lets the text after the last slash be taken. It is cut to its end, and the loop
  // leaves through the npos break.
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    auto part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) out.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

Match Router::find(bhttp::verb method, const std::string& path) const {
  Match m;
  auto parts = split(path);
  for (const auto& r : routes_) {
    // No segment can stand for several path parts, so counts must be equal.
    if (r.segments.size() != parts.size()) continue;
    std::map<std::string, std::string> params;
    bool ok = true;
    for (std::size_t i = 0; i < parts.size() && ok; ++i) {
      const auto& seg = r.segments[i];
      // "{}" has size 2 and is compared as a literal. "{id}" binds params["id"].
      if (seg.size() > 2 && seg.front() == '{' && seg.back() == '}') {
        params[seg.substr(1, seg.size() - 2)] = parts[i];
      } else {
        ok = seg == parts[i];
      }
    }
    if (!ok) continue;
    // This is set for any route whose path fits, even when its method differs. The first route
    // with both a fitting path and method wins.
    m.path_known = true;
    if (r.method == method) {
      m.route = &r;
      m.params = std::move(params);
      return m;
    }
  }
  return m;
}

ErrorStyle Router::style_for(const std::string& path) const {
  // rfind(prefix, 0) == 0 is a prefix test. A bare "/auth" without the slash falls to Function.
  if (path.rfind("/auth/", 0) == 0) return ErrorStyle::Auth;
  if (path.rfind("/rest/", 0) == 0) return ErrorStyle::PostgREST;
  return ErrorStyle::Function;
}

}  // namespace banterly::http
