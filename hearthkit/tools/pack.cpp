// Build-time generator: turns files into C++ sources compiled into the executable.
//
//   hk-pack assets OUT.cpp FUNCTION DIST_DIR
//       Brotli-compresses every file under DIST_DIR and emits `FUNCTION()` returning the table,
//       with the CSP hash of each inline script of its HTML pages.
//   hk-pack scripts OUT.cpp FUNCTION NAME=FILE...
//       Embeds scripts the shell injects, with the CSP hash of each.
//   hk-pack texts OUT.cpp FUNCTION NAME=FILE...
//       Embeds files as texts, looked up by name.
//   hk-pack bytes OUT.cpp FUNCTION FILE
//       Embeds one file as it is; `FUNCTION()` returns its bytes as a std::span.
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Throws when the file cannot be opened, so main reports the path and exits with 1.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string brotli(const std::string& input) {
  // BrotliEncoderCompress writes at most the buffer size given through size, then stores the real
  // output length there. That length is used by the resize below.
  std::string out(BrotliEncoderMaxCompressedSize(input.size()) + 1024, '\0');
  std::size_t size = out.size();
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                            input.size(), reinterpret_cast<const std::uint8_t*>(input.data()),
                            &size, reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_TRUE) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// Returns the CSP source form "'sha256-<base64>'" of the script's SHA-256 digest, in standard
// base64 with padding.
std::string csp_hash(const std::string& script) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(script.data()), script.size());
  std::string b64(sodium_base64_encoded_len(sizeof digest, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(b64.data(), b64.size(), digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  // sodium_base64_encoded_len counts the terminating NUL, so the string is cut at the first NUL to
  // drop it.
  b64.resize(std::strlen(b64.c_str()));
  return "'sha256-" + b64 + "'";
}

// Emits a C++ array definition with 24 values per line.
std::string byte_array(const std::string& name, const std::string& bytes) {
  std::ostringstream out;
  out << "alignas(16) const std::uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) out << "\n";
    out << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ",";
  }
  // An empty input still gets one zero element, because C++ rejects a zero-length array.
  if (bytes.empty()) out << "0";
  out << "};\n";
  return out.str();
}

// A raw string literal split into pieces, since compilers cap the length of one literal.
std::string string_literal(const std::string& text) {
  std::ostringstream out;
  // Each piece becomes its own raw literal, and the pieces are joined with std::string
  // concatenation at run time.
  constexpr std::size_t kPiece = 8000;
  out << "std::string()";
  for (std::size_t i = 0; i < text.size(); i += kPiece) {
    out << " + std::string(R\"hk_pack(" << text.substr(i, kPiece) << ")hk_pack\")";
  }
  return out.str();
}

// Every argument from index first on must contain "=". The name is the text before the first "=",
// and the path is everything after it, so a path may itself contain "=".
std::vector<std::pair<std::string, fs::path>> named_files(int argc, char** argv, int first) {
  std::vector<std::pair<std::string, fs::path>> files;
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    if (eq == std::string::npos) throw std::runtime_error("expected NAME=FILE, got " + arg);
    files.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
  }
  return files;
}

void write_if_changed(const fs::path& path, const std::string& content) {
  // Equal content leaves the output file and its modification time untouched, so a timestamp-based
  // build does not recompile it.
  if (fs::exists(path) && read_file(path) == content) return;
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The text of each inline script of an HTML page (a script element without a src attribute),
// byte for byte as the browser hashes it.
std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> scripts;
  std::size_t at = 0;
  for (;;) {
    // The search for "<script" is plain text, and so is the search for " src=" within the opening
    // tag.
    const std::size_t open = html.find("<script", at);
    if (open == std::string::npos) break;
    const std::size_t tag_end = html.find('>', open);
    if (tag_end == std::string::npos) break;
    const std::size_t close = html.find("</script>", tag_end + 1);
    if (close == std::string::npos) break;
    const std::string tag = html.substr(open, tag_end - open);
    if (tag.find(" src=") == std::string::npos) {
      // Takes the bytes between the tag's ">" and "</script>" without trimming, since any change
      // would alter the hash.
      scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    }
    // Scanning resumes after the closing tag, so scripts are found in page order.
    at = close + 1;
  }
  return scripts;
}

std::string emit_assets(const std::string& function, const fs::path& dist) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Sorting gives a stable order whatever order the directory is iterated in. The index i then
  // ties each kAsset array to its key below.
  std::sort(files.begin(), files.end());
  std::ostringstream out;
  out << "#include <cstdint>\n#include \"hearthkit/assets.hpp\"\n\nnamespace {\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out << byte_array("kAsset" + std::to_string(i), brotli(read_file(files[i])));
  }
  out << "}  // namespace\n\nhearthkit::AssetTable " << function << "() {\n"
      << "  hearthkit::AssetTable table;\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Keys are paths relative to DIST_DIR with forward slashes and a leading "/". For example,
    // DIST_DIR/js/app.js becomes "/js/app.js".
    const std::string key = "/" + fs::relative(files[i], dist).generic_string();
    out << "  table.entries.push_back({\"" << key << "\", kAsset" << i << "});\n";
    // Only .html files are scanned for inline scripts. They are read again uncompressed, because
    // the hash must cover the original text.
    if (files[i].extension() != ".html") continue;
    const auto scripts = inline_scripts(read_file(files[i]));
    if (scripts.empty()) continue;
    out << "  table.page_script_hashes.push_back({\"" << key << "\", {";
    // Leaves a trailing comma after the last hash, which a braced initializer list accepts.
    for (const auto& script : scripts) out << "\"" << csp_hash(script) << "\", ";
    out << "}});\n";
  }
  out << "  return table;\n}\n";
  return out.str();
}

std::string emit_scripts(const std::string& function,
                         const std::vector<std::pair<std::string, fs::path>>& files) {
  std::ostringstream out;
  out << "#include \"hearthkit/injected_scripts.hpp\"\n\n"
      << "const std::vector<hearthkit::InjectedScript>& " << function << "() {\n"
      << "  static const std::vector<hearthkit::InjectedScript> scripts{\n";
  for (const auto& [name, path] : files) {
    const std::string source = read_file(path);
    // The hash is taken over the exact source that is embedded, so the injected text and its CSP
    // entry match.
    out << "      {\"" << name << "\", " << string_literal(source) << ", \"" << csp_hash(source)
        << "\"},\n";
  }
  out << "  };\n  return scripts;\n}\n";
  return out.str();
}

std::string emit_texts(const std::string& function,
                       const std::vector<std::pair<std::string, fs::path>>& files) {
  std::ostringstream out;
  out << "#include <string>\n#include <string_view>\n#include <map>\n\n"
      << "const std::map<std::string, std::string, std::less<>>& " << function << "() {\n"
      << "  static const std::map<std::string, std::string, std::less<>> texts{\n";
  for (const auto& [name, path] : files) {
    out << "      {\"" << name << "\", " << string_literal(read_file(path)) << "},\n";
  }
  out << "  };\n  return texts;\n}\n";
  return out.str();
}

std::string emit_bytes(const std::string& function, const fs::path& file) {
  std::ostringstream out;
  out << "#include <cstdint>\n#include <span>\n\nnamespace {\n"
      << byte_array("kBytes", read_file(file)) << "}  // namespace\n\n"
      << "std::span<const std::uint8_t> " << function << "() { return kBytes; }\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // libsodium must be initialised before crypto_hash_sha256 is used.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    if (argc < 4)
      throw std::runtime_error("usage: hk-pack assets|scripts|texts|bytes OUT FUNCTION ...");
    const std::string mode = argv[1];
    const fs::path out = argv[2];
    const std::string function = argv[3];
    std::string content;
    // assets and bytes take exactly one more argument. scripts and texts take any number of
    // NAME=FILE pairs, so none at all yields an empty table.
    if (mode == "assets" && argc == 5) {
      content = emit_assets(function, argv[4]);
    } else if (mode == "scripts") {
      content = emit_scripts(function, named_files(argc, argv, 4));
    } else if (mode == "bytes" && argc == 5) {
      content = emit_bytes(function, argv[4]);
    } else if (mode == "texts") {
      content = emit_texts(function, named_files(argc, argv, 4));
    } else {
      throw std::runtime_error("unknown mode or wrong arguments: " + mode);
    }
    // Only writes once the whole content is built. Any exception before this leaves an existing
    // output file as it was.
    write_if_changed(out, content);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "hk-pack: " << e.what() << "\n";
    return 1;
  }
}
