/*
 * Delivers mail by writing each message as an .eml file under the data directory's outbox folder,
 * named by the current time plus a random token.
 */
#include "backend/util/outbox.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "backend/util/crypto.hpp"
#include "backend/util/time.hpp"

namespace banterly {

void write_outbox(const Config& config, const std::string& to, const std::string& subject,
                  const std::string& body) {
  auto dir = config.data_dir / "outbox";
  std::filesystem::create_directories(dir);
  auto name = format_iso(now_ms()) + "-" + random_token(6) + ".eml";
  // Colons from the ISO time are replaced, as some file systems forbid them in names.
  for (char& c : name) {
    if (c == ':') c = '-';
  }
  std::ofstream out(dir / name, std::ios::binary);
  out << "To: " << to << "\r\nFrom: Banterly <no-reply@banterly.local>\r\nSubject: " << subject
      << "\r\nDate: " << format_iso(now_ms())
      << "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
      << body;
  // Checked once after all writes; a failed open also leaves the stream failed.
  if (!out) throw std::runtime_error("cannot write to the outbox");
}

}  // namespace banterly
