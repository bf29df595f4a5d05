/*
 * Forwards a repeated launch's arguments and working directory to the stored callback, doing
 * nothing when none is set.
 */
#include "hearthkit/services/single_instance.hpp"

namespace hearthkit {

void SingleInstanceService::second_launch(AppHandle& app, const std::vector<std::string>& args,
                                          const std::string& cwd) {
  if (callback_) callback_(app, args, cwd);
}

}  // namespace hearthkit
