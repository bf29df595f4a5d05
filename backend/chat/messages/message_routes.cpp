#include "chat/messages/message_routes.hpp"

#include "backend/util/time.hpp"

namespace banterly::chat {

namespace {

// The message calls own their store and service for as long as the routes exist.
struct MessageCalls {
  explicit MessageCalls(Services& s)
      : store(s.store.pool()), service(s.config, store, s.files, s.publisher) {}
  messages::MessageStore store;
  messages::MessageService service;
};

}  // namespace

void register_message_routes(ChatRoutes& routes) {
  auto calls = std::make_shared<MessageCalls>(routes.services());
  calls->service.register_routes(routes, calls);
}

MessageBackground::MessageBackground(http::Router& router, Services& services)
    : store_(services.store.pool()),
      service_(services.config, store_, services.files, services.publisher),
      // A message scheduled elsewhere is noticed within two seconds; due ones go out on time.
      // A test setting may run the scheduler's clock ahead; it is 0 unless asked for.
      scheduler_([ahead = std::int64_t{services.config.scheduler_ahead_s} *
                          1000] { return now_ms() + ahead; },
                 [this]() -> std::optional<std::int64_t> {
                   auto next = store_.next_due();
                   return next ? parse_iso(*next) : std::nullopt;
                 },
                 [this](std::int64_t now) {
                   service_.deliver_due(now);
                   service_.send_digests(now);
                 },
                 std::chrono::seconds(2)) {
  messages::MessageService::register_media(router);
}

MessageBackground::~MessageBackground() { scheduler_.stop(); }

}  // namespace banterly::chat
