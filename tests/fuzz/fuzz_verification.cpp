#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "service/Verification.h"

namespace {

// 4 to 8 digits or capitals, at least one digit, at most one hyphen between.
bool PlausibleCode(const std::string& code) {
  size_t characters = 0;
  size_t hyphens = 0;
  bool digit = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '-') {
      if (i == 0 || i + 1 == code.size()) return false;
      ++hyphens;
    } else if (c >= '0' && c <= '9') {
      digit = true;
      ++characters;
    } else if (c >= 'A' && c <= 'Z') {
      ++characters;
    } else {
      return false;
    }
  }
  return digit && hyphens <= 1 && characters >= 4 && characters <= 8;
}

bool PlausibleLink(const std::string& link) {
  return link.starts_with("http://") || link.starts_with("https://");
}

}  // namespace

// Any bytes, split into a subject and a content, through both finders.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto pieces = SplitFuzzInput(data, size, 2);
  const std::string code = mailvane::FindVerificationCode(pieces[0], pieces[1]);
  if (!code.empty() && !PlausibleCode(code)) std::abort();
  const std::string link = mailvane::FindVerificationLink(pieces[0], pieces[1]);
  if (!link.empty() && !PlausibleLink(link)) std::abort();
  return 0;
}
