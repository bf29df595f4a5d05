/*
 * Checks that a byte range is exactly one JSON array of objects and counts its top-level items,
 * using one cursor that each grammar rule advances. array_of_objects accepts only '{' at item
 * positions and hands each item to value. value dispatches on the first byte to object, array,
 * string, literal or number, and the containers recurse back into value with a depth counter. Each
 * rule returns false at the first mismatch, and the top then returns nullopt, so the cursor
 * position after a failure does not matter. Whitespace may follow the array, but any other
 * trailing byte rejects the input.
 */
#include "json_shape.hpp"

namespace bench {

namespace {

// A recursive-descent recogniser over the bytes: no values are built, nothing is allocated.
class Scanner {
 public:
  // The pointers refer to the caller's bytes, which must outlive the scanner.
  explicit Scanner(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  std::optional<std::size_t> array_of_objects() {
    skip_space();
    if (!take('[')) return std::nullopt;
    std::size_t items = 0;
    skip_space();
    if (!take(']')) {
      do {
        skip_space();
        // The '{' check comes before value, so an array, number or other item rejects the whole
        // input. Passing 1 makes each item object depth 2.
        if (at_ == end_ || *at_ != '{' || !value(1)) return std::nullopt;
        ++items;
        skip_space();
      } while (take(','));
      if (!take(']')) return std::nullopt;
    }
    skip_space();
    if (at_ != end_) return std::nullopt;
    return items;
  }

 private:
  // Deep enough for any answer; a bound so hostile nesting cannot exhaust the stack.
  static constexpr int kMaxDepth = 128;

  bool take(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

  void skip_space() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool value(int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return object(depth + 1);
      case '[':
        return array(depth + 1);
      case '"':
        return string();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      default:
        return number();
    }
  }

  bool object(int depth) {
    // The item object is depth 2, so about 127 containers fit before the depth passes 128 and the
    // input is refused instead of recursing further.
    if (depth > kMaxDepth) return false;
    // Steps over the brace that value already saw.
    ++at_;
    skip_space();
    // After a comma another member is required, so "{\"a\":1,}" fails in string().
    if (take('}')) return true;
    do {
      skip_space();
      if (!string()) return false;
      skip_space();
      if (!take(':')) return false;
      skip_space();
      if (!value(depth)) return false;
      skip_space();
    } while (take(','));
    return take('}');
  }

  bool array(int depth) {
    if (depth > kMaxDepth) return false;
    ++at_;
    skip_space();
    if (take(']')) return true;
    do {
      skip_space();
      if (!value(depth)) return false;
      skip_space();
    } while (take(','));
    return take(']');
  }

  // Bytes below 0x20, such as a raw newline, end the string as invalid. Bytes from 0x80 up pass as
  // they are.
  bool string() {
    if (!take('"')) return false;
    while (at_ != end_) {
      const auto c = static_cast<unsigned char>(*at_++);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (at_ == end_) return false;
      const char e = *at_++;
      if (e == 'u') {
        for (int i = 0; i < 4; ++i) {
          if (at_ == end_ || !is_hex(*at_++)) return false;
        }
      } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' &&
                 e != 'r' && e != 't') {
        return false;
      }
    }
    return false;
  }

  // Accepts an optional minus, then either a lone 0 or a digit run starting 1–9. "01" passes here
  // as 0, and the caller then meets '1' where ',' or '}' is needed and fails. Any unexpected first
  // byte also lands here and fails for lack of digits.
  bool number() {
    take('-');
    if (take('0')) {
      // No leading zeros.
    } else if (!digits()) {
      return false;
    }
    if (take('.') && !digits()) return false;
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      ++at_;
      // The exponent sign is optional and may be '+' or '-'.
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }

  bool digits() {
    const char* start = at_;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
    return at_ != start;
  }

  bool word(std::string_view w) {
    // The length check comes first so the comparison never reads past end_; "nul" at the end
    // fails.
    if (static_cast<std::size_t>(end_ - at_) < w.size() || std::string_view(at_, w.size()) != w) {
      return false;
    }
    at_ += w.size();
    return true;
  }

  static bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

  const char* at_;
  const char* end_;
};

}  // namespace

// Uses a fresh scanner for each call.
std::optional<std::size_t> count_object_items(std::string_view text) {
  return Scanner(text).array_of_objects();
}

}  // namespace bench
