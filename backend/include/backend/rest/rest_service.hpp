#pragma once

#include "backend/db/store.hpp"
#include "backend/http/router.hpp"

namespace banterly::rest {

/// The table interface under /rest/v1: reads of `message` in the PostgREST subset the client
/// sends, and the procedure `search_messages`. Every row is filtered by what the caller may read.
class RestService {
 public:
  explicit RestService(db::Store& store) : store_(store) {}

  /// Adds the service's routes.
  void register_routes(http::Router& router);

 private:
  http::Response read_message(http::RequestContext& ctx);
  /// The same answer from the kept pages, when it is there to be had without waiting.
  std::optional<http::Response> kept_message(http::RequestContext& ctx);
  http::Response rows_response(http::RequestContext& ctx, const TableQuery& query,
                               db::MessageRows rows);
  http::Response search(http::RequestContext& ctx);

  db::Store& store_;
};

/// Validates the named arguments of `search_messages`; the error is the message for a 400.
hearthkit::Result<db::SearchArgs> parse_search_args(const nlohmann::json& body);

}  // namespace banterly::rest
