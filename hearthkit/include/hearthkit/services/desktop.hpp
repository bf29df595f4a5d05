#pragma once

#include <memory>

#include "hearthkit/service.hpp"

namespace hearthkit {

/// The desktop services with their platform halves, in their default settings.
/// The shell's built-in window service (its launcher badge).
std::unique_ptr<Service> make_window_badge_service();
std::unique_ptr<Service> make_window_state_service();
std::unique_ptr<Service> make_notification_service();
std::unique_ptr<Service> make_opener_service();
std::unique_ptr<Service> make_updater_service();
std::unique_ptr<Service> make_process_service();

}  // namespace hearthkit
