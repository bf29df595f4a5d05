#pragma once

#include <string>
#include <vector>

namespace hearthkit {

/// A script the shell injects into every page at document start, with its CSP source.
struct InjectedScript {
  std::string name;
  std::string source;
  std::string csp_hash;  ///< "'sha256-…'"
};

/// The shell's injected scripts, in injection order; generated at build time.
const std::vector<InjectedScript>& injected_scripts();

/// The CSP sources of all injected scripts, for the asset table's global hashes.
std::vector<std::string> injected_script_hashes();

}  // namespace hearthkit
