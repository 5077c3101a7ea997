#include "service/ServiceSettings.h"

#include <sys/stat.h>

#include <cstdio>

#include "app/ProfileFile.h"
#include "store/AtomicFile.h"
#include "text/CodePage.h"

namespace mailvane {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != prefix[i]) return false;
  return true;
}

// Printable ASCII without spaces: what a URL typed into a file may hold.
bool IsUrlText(std::string_view text) {
  for (unsigned char c : text)
    if (c <= ' ' || c > '~') return false;
  return true;
}

// One label of a host name: letters, digits and inner hyphens, 1 to 63.
bool IsLabel(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
    return false;
  for (char c : label)
    if (!IsAsciiLetter(c) && !IsDigit(c) && c != '-') return false;
  return true;
}

bool IsHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (std::size_t start = 0;;) {
    const std::size_t dot = host.find('.', start);
    if (!IsLabel(host.substr(start, dot - start))) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// A domain name a mail address can end in: two labels at least.
bool IsMailDomain(std::string_view domain) {
  return IsHostName(domain) && domain.find('.') != std::string_view::npos;
}

// "[hex:digits:...]": the loose shape of an IPv6 literal; curl checks the rest.
bool IsBracketedAddress(std::string_view host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  for (char c : host.substr(1, host.size() - 2))
    if (!IsDigit(c) && !(Lower(c) >= 'a' && Lower(c) <= 'f') && c != ':' && c != '.') return false;
  return true;
}

bool IsPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  int value = 0;
  for (char c : port) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

// "host" or "host:port" (port required when portRequired). Host names and
// dotted IPv4 addresses both pass IsHostName.
bool IsHostAndPort(std::string_view authority, bool portRequired) {
  const std::size_t bracket = authority.rfind(']');
  std::size_t colon = authority.rfind(':');
  if (bracket != std::string_view::npos && colon != std::string_view::npos && colon < bracket)
    colon = std::string_view::npos;  // the colons inside an IPv6 literal
  const std::string_view host = authority.substr(0, colon);
  if (!IsHostName(host) && !IsBracketedAddress(host)) return false;
  if (colon == std::string_view::npos) return !portRequired;
  return IsPort(authority.substr(colon + 1));
}

// "%XX" escapes of a URL's user information decoded; false on a broken one.
bool DecodePercent(std::string_view text, std::string* decoded) {
  auto hex = [](char c) {
    c = Lower(c);
    return IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = hex(text[i + 1]);
    const int low = hex(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  *decoded = std::move(out);
  return true;
}

// The part of a proxy URL after its scheme, without one trailing "/".
std::string_view ProxyAuthority(std::string_view rest) {
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  return rest;
}

void Warn(const char* key) {
  std::fprintf(stderr, "mailvane: config.ini: the value of %s is not in a form the program knows; "
                       "it is not used\n", key);
}

// A section name as the profile reader compares them: blanks around it
// dropped, single-byte letters folded, two-byte characters kept whole.
std::string FoldedName(std::string_view name) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  std::string folded;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (static_cast<unsigned char>(name[i]) >= 0x80) {
      folded.append(name.substr(i, 2));
      ++i;
    } else {
      folded += Lower(name[i]);
    }
  }
  return folded;
}

// The folded name of a "[name]" line, the closing "]" looked for where a
// character begins (the second byte of a character may look like one).
bool SectionLineName(std::string_view line, std::string* name) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (line.empty() || line.front() != '[') return false;
  std::size_t close = 1;
  while (close < line.size() && line[close] != ']')
    close += static_cast<unsigned char>(line[close]) >= 0x80 ? 2 : 1;
  if (close >= line.size()) return false;
  *name = FoldedName(line.substr(1, close - 1));
  return true;
}

bool HoldsSection(std::string_view content, const std::string& section) {
  std::string name;
  while (!content.empty()) {
    const std::size_t feed = content.find('\n');
    if (SectionLineName(content.substr(0, feed), &name) && name == section) return true;
    content.remove_prefix(feed == std::string_view::npos ? content.size() : feed + 1);
  }
  return false;
}

}  // namespace

std::string ServiceSettingsSection() { return Utf8ToLocal("服务"); }

bool ReadServiceUrl(std::string_view text, bool endWithSlash, std::string* url) {
  std::size_t schemeLength = 0;
  if (StartsWithNoCase(text, "http://")) schemeLength = 7;
  if (StartsWithNoCase(text, "https://")) schemeLength = 8;
  if (schemeLength == 0 || !IsUrlText(text)) return false;
  const std::string_view rest = text.substr(schemeLength);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (!IsHostAndPort(authority, false)) return false;
  std::string result(text);
  for (std::size_t i = 0; i + 3 < schemeLength; ++i) result[i] = Lower(result[i]);
  if (endWithSlash && result.back() != '/') result += '/';
  *url = std::move(result);
  return true;
}

bool ReadMailDomains(std::string_view text, std::array<std::string, 2>* domains) {
  const std::size_t split = text.find_first_of(";,");
  if (split == std::string_view::npos) return false;
  auto trim = [](std::string_view part) {
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
    return part;
  };
  const std::string_view first = trim(text.substr(0, split));
  const std::string_view second = trim(text.substr(split + 1));
  if (!IsMailDomain(first) || !IsMailDomain(second)) return false;
  *domains = {std::string(first), std::string(second)};
  return true;
}

bool ReadProxy(std::string_view text, std::string* address, std::string* user,
               std::string* password) {
  if (!IsUrlText(text)) return false;
  if (StartsWithNoCase(text, "socks5h://")) {
    const std::string_view authority = ProxyAuthority(text.substr(10));
    if (!IsHostAndPort(authority, true)) return false;  // no credentials for SOCKS
    *address = "socks5h://" + std::string(authority);
    user->clear();
    password->clear();
    return true;
  }
  if (!StartsWithNoCase(text, "http://")) return false;
  std::string_view authority = ProxyAuthority(text.substr(7));
  std::string decodedUser;
  std::string decodedPassword;
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view userInfo = authority.substr(0, at);
    const std::size_t colon = userInfo.find(':');
    if (colon == 0 || userInfo.empty() ||
        !DecodePercent(userInfo.substr(0, colon), &decodedUser) ||
        (colon != std::string_view::npos &&
         !DecodePercent(userInfo.substr(colon + 1), &decodedPassword)))
      return false;
    authority.remove_prefix(at + 1);
  }
  if (!IsHostAndPort(authority, true)) return false;
  *address = "http://" + std::string(authority);
  *user = std::move(decodedUser);
  *password = std::move(decodedPassword);
  return true;
}

ServiceEndpoints ApplyServiceSettings(ServiceEndpoints builtIn, const std::string& configPath) {
  ServiceEndpoints endpoints = std::move(builtIn);
  const std::string section = ServiceSettingsSection();
  auto value = [&](const char* key) { return ReadProfileString(configPath, section, key); };

  if (const std::string root = value(kServiceRootKey); !root.empty())
    if (!ReadServiceUrl(root, true, &endpoints.serviceRoot)) Warn(kServiceRootKey);
  if (const std::string captcha = value(kCaptchaUrlKey); !captcha.empty())
    if (!ReadServiceUrl(captcha, false, &endpoints.captchaUrl)) Warn(kCaptchaUrlKey);
  if (const std::string domains = value(kMailDomainsKey); !domains.empty())
    if (!ReadMailDomains(domains, &endpoints.mailDomains)) Warn(kMailDomainsKey);
  if (const std::string proxy = value(kProxyKey); !proxy.empty()) {
    if (!ReadProxy(proxy, &endpoints.proxyAddress, &endpoints.proxyUser, &endpoints.proxyPassword)) {
      // Never a proxy half understood: the requests go direct.
      Warn(kProxyKey);
      endpoints.proxyAddress.clear();
      endpoints.proxyUser.clear();
      endpoints.proxyPassword.clear();
    }
  }
  return endpoints;
}

bool HoldsSavedMailbox(const std::string& configPath) {
  std::string content;
  const FileState state = ReadWholeFile(configPath, &content);
  if (state == FileState::kMissing) return false;
  // Something that cannot be read (a directory, a file without read
  // permission) is there all the same: it counts, and is never replaced by
  // a fetched mailbox.
  if (state == FileState::kUnreadable) {
    struct stat there {};
    return stat(configPath.c_str(), &there) == 0;
  }
  return HoldsSection(content, FoldedName(Utf8ToLocal("保存数据"))) ||
         !HoldsSection(content, FoldedName(ServiceSettingsSection()));
}

}  // namespace mailvane
