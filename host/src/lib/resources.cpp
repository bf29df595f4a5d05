/*
 * Wraps the tables generated at build time (UI assets, icons and configuration texts) in the forms
 * the rest of the host uses.
 */
#include "resources.hpp"

#include <map>
#include <string>

#include "hearthkit/injected_scripts.hpp"

// Generated at build time from ui/dist, host/config and the deployment file.
hearthkit::AssetTable banterly_ui_assets();
hearthkit::AssetTable banterly_icons();
const std::map<std::string, std::string, std::less<>>& banterly_config_texts();

namespace banterly {

hearthkit::AssetTable builtin_assets() {
  hearthkit::AssetTable table = banterly_ui_assets();
  // The shell's injected-script hashes ride along with the UI table so the policy can allow those
  // scripts.
  table.global_script_hashes = hearthkit::injected_script_hashes();
  return table;
}

ConfigTexts builtin_config_texts() {
  // at() throws std::out_of_range if the generated table lacks any of the four keys.
  const auto& texts = banterly_config_texts();
  return {texts.at("deployment"), texts.at("manifest"), texts.at("policies"),
          texts.at("permissions")};
}

std::span<const std::uint8_t> builtin_icon_32() {
  // The icon table is built on the first call and kept, so the returned span stays valid from then
  // on. A missing icon gives an empty span.
  static const hearthkit::AssetTable icons = banterly_icons();
  const auto* icon = icons.find("/32x32.png");
  return icon != nullptr ? icon->compressed : std::span<const std::uint8_t>{};
}

}  // namespace banterly
