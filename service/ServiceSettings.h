#pragma once
// The service and the proxy a user names in config.ini, section "服务". The
// program only reads that section; the built-in addresses (CMake cache
// variables) stand wherever it names nothing usable. No Qt here.
//
//   [服务]
//   ServiceRoot=https://mail.example.com/
//   CaptchaUrl=https://captcha.example.com/?m=tool&act=caption&rnd=
//   MailDomains=example.com;example.net
//   Proxy=socks5h://127.0.0.1:9050
#include <array>
#include <string>
#include <string_view>

#include "service/Service.h"

namespace mailvane {

// The section's name and keys, as local text (code page 936).
std::string ServiceSettingsSection();
constexpr const char* kServiceRootKey = "ServiceRoot";  // http(s) URL; a "/" is added when missing
constexpr const char* kCaptchaUrlKey = "CaptchaUrl";    // http(s) URL a random number is appended to
constexpr const char* kMailDomainsKey = "MailDomains";  // two domain names, ";" or "," between
constexpr const char* kProxyKey = "Proxy";              // http://[user:password@]host:port or socks5h://host:port

// builtIn with every valid value of the section put in its place; an absent
// or invalid value leaves the built-in one (a note on stderr tells of an
// invalid one). A Proxy in no form above means no proxy at all; an absent one
// leaves builtIn's, which has none. No environment variable is read.
ServiceEndpoints ApplyServiceSettings(ServiceEndpoints builtIn, const std::string& configPath);

// True when config.ini exists and holds the section "保存数据" or no section
// "服务": a file that holds only the service section is a first start, while
// a file without sections still counts as a saved mailbox.
bool HoldsSavedMailbox(const std::string& configPath);

// The parts, for the tests. Each returns false and leaves its outputs alone
// when the text is not in its form.
bool ReadServiceUrl(std::string_view text, bool endWithSlash, std::string* url);
bool ReadMailDomains(std::string_view text, std::array<std::string, 2>* domains);
bool ReadProxy(std::string_view text, std::string* address, std::string* user, std::string* password);

}  // namespace mailvane
