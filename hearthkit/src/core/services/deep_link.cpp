/*
 * Remembers the latest URLs the app was opened with and announces each non-empty batch as an
 * event; get_current answers with that batch, or with null until one has arrived.
 */
#include "hearthkit/services/deep_link.hpp"

namespace hearthkit {

void DeepLinkService::open_urls(AppHandle& app, const std::vector<std::string>& urls) {
  // An empty batch keeps the previous URLs and emits nothing.
  if (urls.empty()) return;
  current_ = urls;
  app.emit(kNewUrlEvent, Json(urls));
}

void DeepLinkService::on_open_url(AppHandle& app, EventListener listener) {
  app.listen(kNewUrlEvent, std::move(listener));
}

bool DeepLinkService::handle(std::string_view operation, const Invocation& /*invocation*/,
                             AppHandle& /*app*/, const Responder& responder) {
  if (operation != "get_current") return false;
  responder.resolve(current_ ? Json(*current_) : Json(nullptr));
  return true;
}

}  // namespace hearthkit
