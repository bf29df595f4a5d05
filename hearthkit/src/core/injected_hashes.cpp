/*
 * Collects each injected script's CSP hash, in the order injected_scripts() lists them.
 */
#include "hearthkit/injected_scripts.hpp"

namespace hearthkit {

std::vector<std::string> injected_script_hashes() {
  std::vector<std::string> hashes;
  for (const auto& script : injected_scripts()) hashes.push_back(script.csp_hash);
  return hashes;
}

}  // namespace hearthkit
