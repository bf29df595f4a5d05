#pragma once

#include <libsoup/soup.h>

#include "../gobject_ptr.hpp"
#include "hearthkit/services/updater.hpp"

namespace hearthkit::gtk {

/// HTTP GETs through libsoup on the main loop.
class SoupHttpClient final : public HttpClient {
 public:
  SoupHttpClient();
  void get(const std::string& url, ProgressCallback progress,
           std::function<void(Result<std::string>)> done) override;

 private:
  GObjectPtr<SoupSession> session_;
};

}  // namespace hearthkit::gtk
