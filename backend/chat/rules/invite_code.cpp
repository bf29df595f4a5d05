/*
 * Makes and checks invite codes and e-mailed invitation tokens, drawing randomness from libsodium.
 * make_invite_code draws twelve symbols from the alphabet and groups them. check_invite_code folds
 * typed input onto the same alphabet and grouping, so a typed code and a stored code compare as
 * identical text.
 */
#include "chat/rules/invite_code.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace banterly::chat::rules {
namespace {

constexpr std::string_view kSymbols = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::size_t kCodeSymbols = 12;
constexpr const char* kBadCode = "That invite code doesn't work. Check it, or ask for a new link.";

void ensure_sodium() {
  // sodium_init is idempotent and thread-safe; it fails only when no random source exists.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

std::string grouped(std::string_view symbols) {
  std::string out;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    // A hyphen goes before index 4 and index 8, so twelve symbols give fourteen characters such as
    // "K7M3-QX9P-2HJD".
    if (i > 0 && i % 4 == 0) out.push_back('-');
    out.push_back(symbols[i]);
  }
  return out;
}

}  // namespace

std::string make_invite_code() {
  ensure_sodium();
  std::string symbols;
  for (std::size_t i = 0; i < kCodeSymbols; ++i) {
    // randombytes_uniform picks each of the 32 symbols with equal chance, which gives 60 random
    // bits per code.
    symbols.push_back(kSymbols[randombytes_uniform(static_cast<std::uint32_t>(kSymbols.size()))]);
  }
  return grouped(symbols);
}

Checked<std::string> check_invite_code(std::string_view typed) {
  std::string symbols;
  for (char c : typed) {
    if (c == '-' || c == ' ') continue;
    // Case is folded first, so a lower-case "o", "i" or "l" is also mapped; for example "k7m3
    // qx9p-2hjd" becomes "K7M3-QX9P-2HJD", while "U" stays out of the alphabet and is refused.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    // A thirteenth symbol is refused as soon as it appears, without reading the rest of the input.
    if (kSymbols.find(c) == std::string_view::npos || symbols.size() == kCodeSymbols) {
      return bad_request(kBadCode);
    }
    symbols.push_back(c);
  }
  if (symbols.size() != kCodeSymbols) return bad_request(kBadCode);
  return grouped(symbols);
}

Refusal unknown_invite_code() { return not_found(kBadCode); }

std::string make_invite_token() {
  ensure_sodium();
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                  '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The encoded length counts the NUL that sodium_bin2base64 writes at the end; cutting at that
  // NUL leaves 43 characters for the 32 bytes.
  out.resize(out.find('\0'));
  return out;
}

Refusal unknown_invite_token() {
  return not_found("This invitation doesn't work anymore. Ask for a new one.");
}

}  // namespace banterly::chat::rules
