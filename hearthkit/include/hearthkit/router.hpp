#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "hearthkit/app.hpp"
#include "hearthkit/commands.hpp"
#include "hearthkit/permissions.hpp"
#include "hearthkit/service.hpp"

namespace hearthkit {

/// Splits "plugin:<service>|<operation>" into its two names; nullopt for other names.
std::optional<std::pair<std::string_view, std::string_view>> split_service_command(
    std::string_view name);

/// Routes one invocation: service operations through the permission table to their service,
/// everything else to the application's handler; unhandled names get the shell's error.
void dispatch(const Invocation& invocation, AppHandle& app, const PermissionTable& permissions,
              const std::vector<std::unique_ptr<Service>>& services, const CommandHandler& handler,
              const Responder& responder);

}  // namespace hearthkit
