/*
 * Builds the server's HTTP responses and request helpers. JSON, HTML and redirect answers are
 * HTTP/1.1 responses with their headers and Content-Length set. Error bodies take the shape their
 * ErrorStyle calls for. defer_to either runs work inline or passes it to a pool, with a flag and a
 * callback that carry the real answer later.
 */
#include "backend/http/types.hpp"

#include "backend/util/work_pool.hpp"

namespace banterly::http {

std::string RequestContext::header(std::string_view name) const {
  // Beast looks fields up case-insensitively. A missing header gives an empty string, the same as
  // an empty value.
  auto it = request.find(boost::beast::string_view(name.data(), name.size()));
  return it == request.end() ? std::string() : std::string(it->value());
}

Response RequestContext::defer_to(WorkPool& pool, std::function<Response()> work, Response busy) {
  // With no callback to answer later, the work runs here and its response is returned directly.
  if (!answer_later) return work();
  // The job hands the work itself to the answer callback. The callback is copied into the job so
  // it outlives this request context.
  auto job = [answer = answer_later, work = std::move(work)]() mutable { answer(std::move(work)); };
  // If the pool refuses the job, the busy response is returned at once and deferred stays false.
  if (!pool.submit(std::move(job))) return busy;
  // deferred marks the returned empty Response as a placeholder; the real answer arrives through
  // answer_later.
  deferred = true;
  return Response{};
}

Response json_response(bhttp::status status, const nlohmann::json& body) {
  // Invalid UTF-8 in strings is replaced instead of making dump throw.
  return json_text_response(status,
                            body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Response json_text_response(bhttp::status status, std::string body) {
  // 11 is HTTP/1.1 in Beast's version numbering.
  Response res{status, 11};
  res.set(bhttp::field::content_type, "application/json; charset=utf-8");
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

Response error_response(ErrorStyle style, bhttp::status status, const std::string& code,
                        const std::string& message) {
  nlohmann::json body;
  switch (style) {
    case ErrorStyle::Auth:
      // Auth bodies carry the code and the message twice, each under two names.
      body = {{"code", code}, {"error_code", code}, {"msg", message}, {"message", message}};
      break;
    case ErrorStyle::PostgREST:
      body = {{"code", code}, {"message", message}, {"details", nullptr}, {"hint", nullptr}};
      break;
    case ErrorStyle::Function:
      body = {{"error", message}, {"code", code}};
      break;
  }
  auto res = json_response(status, body);
  // Only Auth-style errors get this version header.
  if (style == ErrorStyle::Auth) res.set("X-Supabase-Api-Version", "2024-01-01");
  return res;
}

Response redirect_response(const std::string& location) {
  Response res{bhttp::status::found, 11};
  res.set(bhttp::field::location, location);
  res.set(bhttp::field::cache_control, "no-store");
  res.prepare_payload();
  return res;
}

Response html_response(bhttp::status status, std::string body) {
  Response res{status, 11};
  res.set(bhttp::field::content_type, "text/html; charset=utf-8");
  res.set(bhttp::field::cache_control, "no-store");
  // No form-action: the provider page's form must be free to redirect to the app's scheme.
  res.set("Content-Security-Policy",
          "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

}  // namespace banterly::http
