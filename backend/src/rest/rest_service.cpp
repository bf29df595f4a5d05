/*
 * Serves the message REST routes in PostgREST's style: a GET of message rows driven by the parsed
 * table query, and a search RPC whose JSON arguments are checked and normalised into
 * db::SearchArgs. Errors carry PostgREST codes, and parse failures also get a details field.
 * read_message asks the store for rows; kept_message is handed to the router alongside it and
 * yields no response when parsing or the store fails. rows_response returns either one object or
 * an array with a Content-Range header.
 */
#include "backend/rest/rest_service.hpp"

#include "backend/util/crypto.hpp"
#include "backend/util/json.hpp"
#include "backend/util/time.hpp"

namespace banterly::rest {

using hearthkit::Error;
using http::Access;
using http::ErrorStyle;
using nlohmann::json;
namespace bhttp = http::bhttp;

namespace {

// With details, the body that error_response built is parsed again, given "details", and its
// payload length recomputed.
http::Response pg_error(bhttp::status status, const std::string& code, const std::string& message,
                        const std::optional<std::string>& details = std::nullopt) {
  auto res = http::error_response(ErrorStyle::PostgREST, status, code, message);
  if (details) {
    auto body = json::parse(res.body());
    body["details"] = *details;
    // Details quote the request, which may hold bytes that are not UTF-8.
    res.body() = body.dump(-1, ' ', false, json::error_handler_t::replace);
    res.prepare_payload();
  }
  return res;
}

// Missing and null give nullopt; a non-string or a string over 200 bytes sets bad and also gives
// nullopt, so callers must test bad, not just the result. bad is never cleared here, so a failure
// carries over into later calls.
std::optional<std::string> opt_text(const json& body, const char* name, bool& bad) {
  auto it = body.find(name);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_string() || it->get<std::string>().size() > 200) {
    bad = true;
    return std::nullopt;
  }
  return it->get<std::string>();
}

}  // namespace

hearthkit::Result<db::SearchArgs> parse_search_args(const json& body) {
  if (!body.is_object()) return Error{"the arguments must be a JSON object"};
  static const char* const kKnown[] = {"p_space_id", "p_query",  "p_conversation_id", "p_sender_id",
                                       "p_after",    "p_before", "p_limit",           "p_cursor"};
  // Any key outside the known list is refused, worded like PostgREST's missing-function error.
  for (const auto& [k, v] : body.items()) {
    bool known = false;
    for (const char* name : kKnown) known = known || k == name;
    if (!known) {
      return Error{"Could not find the function public.search_messages with the argument " + k};
    }
  }
  db::SearchArgs a;
  bool bad = false;
  auto space = opt_text(body, "p_space_id", bad);
  auto query = body.find("p_query");
  if (bad || !space || space->empty()) return Error{"p_space_id must be a space id"};
  if (query == body.end() || !query->is_string() || query->get<std::string>().size() > 1000) {
    return Error{"p_query must be a text of at most 1000 characters"};
  }
  a.space_id = *space;
  a.query = query->get<std::string>();
  if (!is_clean_text(a.query)) return Error{"p_query must be a text without NUL characters"};
  a.conversation_id = opt_text(body, "p_conversation_id", bad);
  a.sender_id = opt_text(body, "p_sender_id", bad);
  // One check covers both fields because bad builds up across the two calls.
  if (bad) return Error{"p_conversation_id and p_sender_id must be ids or null"};
  // Times are parsed and reformatted, so any accepted ISO 8601 form reaches the store in
  // format_iso's form.
  for (auto [name, target] : {std::pair{"p_after", &a.after}, std::pair{"p_before", &a.before}}) {
    auto text = opt_text(body, name, bad);
    if (bad) return Error{std::string(name) + " must be an ISO 8601 time or null"};
    if (text) {
      auto ms = parse_iso(*text);
      if (!ms) return Error{std::string(name) + " must be an ISO 8601 time or null"};
      *target = format_iso(*ms);
    }
  }
  auto limit = body.find("p_limit");
  if (limit != body.end() && !limit->is_null()) {
    // Only integers from 1 to 100 pass, so 1.5 and "10" are refused; a missing or null p_limit
    // leaves the default in SearchArgs.
    if (!limit->is_number_integer() || *limit < 1 || *limit > 100) {
      return Error{"p_limit must be a whole number from 1 to 100"};
    }
    a.limit = limit->get<int>();
  }
  auto cursor = opt_text(body, "p_cursor", bad);
  if (bad) return Error{"p_cursor is not a cursor of this search"};
  if (cursor) {
    std::string decoded;
    json parts;
    // A cursor is base64url text of a JSON array of two strings; if decoding fails, parts stays
    // null and the check below refuses it.
    if (base64url_decode(*cursor, decoded)) parts = parse_json(decoded);
    if (!parts.is_array() || parts.size() != 2 || !parts[0].is_string() || !parts[1].is_string()) {
      return Error{"p_cursor is not a cursor of this search"};
    }
    a.cursor = std::pair{parts[0].get<std::string>(), parts[1].get<std::string>()};
  }
  return a;
}

void RestService::register_routes(http::Router& router) {
  router.scope("/rest/v1", ErrorStyle::PostgREST)
      .add(
          bhttp::verb::get, "/message", Access::User, [this](auto& c) { return read_message(c); },
          [this](auto& c) { return kept_message(c); })
      .add(bhttp::verb::post, "/rpc/search_messages", Access::User,
           [this](auto& c) { return search(c); });
}

http::Response RestService::read_message(http::RequestContext& ctx) {
  auto query = parse_table_query(ctx.query);
  if (!query) {
    return pg_error(bhttp::status::bad_request, "PGRST100",
                    "\"failed to parse filter\" (" + query.error().message + ")",
                    query.error().message);
  }
  auto rows = store_.read_message_rows(*query, ctx.user->id);
  if (!rows) {
    const auto& msg = rows.error().message;
    // The store's message chooses the code: text starting "column " maps to 42703, "Could not
    // find" to PGRST200, and anything else to 22P02.
    auto code = msg.rfind("column ", 0) == 0          ? "42703"
                : msg.rfind("Could not find", 0) == 0 ? "PGRST200"
                                                      : "22P02";
    return pg_error(bhttp::status::bad_request, code, msg);
  }
  return rows_response(ctx, *query, std::move(*rows));
}

std::optional<http::Response> RestService::kept_message(http::RequestContext& ctx) {
  auto query = parse_table_query(ctx.query);
  if (!query) return std::nullopt;
  auto rows = store_.kept_message_rows(*query, ctx.user->id, ctx.user->session_id);
  if (!rows) return std::nullopt;
  return rows_response(ctx, *query, std::move(*rows));
}

http::Response RestService::rows_response(http::RequestContext& ctx, const TableQuery& query,
                                          db::MessageRows rows) {
  auto count = rows.rows.size();
  auto accept = ctx.header("accept");
  // Only an Accept header starting with the single-object type asks for exactly one row; zero or
  // several rows then give 406.
  if (accept.rfind("application/vnd.pgrst.object+json", 0) == 0) {
    if (count != 1) {
      return pg_error(bhttp::status::not_acceptable, "PGRST116",
                      "JSON object requested, multiple (or no) rows returned",
                      "The result contains " + std::to_string(count) + " rows");
    }
    // Each row is a (start, length) slice of rows.text, so one row is cut out of the text without
    // encoding it again.
    auto [from, length] = rows.rows[0];
    return http::json_text_response(bhttp::status::ok, rows.text.substr(from, length));
  }
  auto res = http::json_text_response(bhttp::status::ok, std::move(rows.text));
  auto offset = query.offset.value_or(0);
  res.set(bhttp::field::content_range,
          count == 0 ? std::string("*/*")
                     : std::to_string(offset) + "-" +
                           std::to_string(offset + static_cast<long>(count) - 1) + "/*");
  return res;
}

http::Response RestService::search(http::RequestContext& ctx) {
  auto body = parse_json(ctx.request.body());
  if (body.is_discarded()) {
    return pg_error(bhttp::status::bad_request, "PGRST102", "Empty or invalid json");
  }
  auto args = parse_search_args(body);
  if (!args) return pg_error(bhttp::status::bad_request, "22023", args.error().message);
  return http::json_response(bhttp::status::ok, store_.search_messages(*args, ctx.user->id));
}

}  // namespace banterly::rest
