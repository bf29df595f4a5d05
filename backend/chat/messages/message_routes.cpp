#include "chat/messages/message_routes.hpp"

#include "backend/util/time.hpp"

namespace banterly::chat::messages {

MessageRoutes::MessageRoutes(const Config& config, const std::string& db_path,
                             storage::FileStore& files, realtime::Publisher& publisher)
    : store_(db_path),
      service_(config, store_, files, publisher),
      scheduler_(
          [] { return now_ms(); },
          [this]() -> std::optional<std::int64_t> {
            auto next = store_.next_due();
            return next ? parse_iso(*next) : std::nullopt;
          },
          [this](std::int64_t now) {
            service_.deliver_due(now);
            service_.send_digests(now);
          }) {
  service_.on_scheduled([this] { scheduler_.wake(); });
}

std::unique_ptr<MessageRoutes> register_message_routes(const Config& config,
                                                       const std::string& db_path,
                                                       storage::FileStore& files,
                                                       realtime::Publisher& publisher,
                                                       http::Router& router,
                                                       http::RouteScope& chat) {
  auto routes = std::make_unique<MessageRoutes>(config, db_path, files, publisher);
  routes->service().register_routes(router, chat);
  return routes;
}

}  // namespace banterly::chat::messages
