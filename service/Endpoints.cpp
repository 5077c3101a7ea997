/*
 * Builds the service endpoints compiled into the program and sends every service request through
 * WebAccess with the endpoints' proxy address and credentials.
 */
#include "service/BuiltInEndpoints.h"
#include "service/Service.h"
#include "web/WebAccess.h"

namespace mailvane {

ServiceEndpoints BuiltInEndpoints() {
  ServiceEndpoints endpoints{MAILVANE_SERVICE_ROOT, MAILVANE_CAPTCHA_URL, {}};
  const std::string domains = MAILVANE_MAIL_DOMAINS;
  // The domain text is split at its first ';': "a;b" gives "a" and "b", and with no ';' the whole
  // text is the first domain and the second stays empty.
  const std::size_t split = domains.find(';');
  endpoints.mailDomains[0] = domains.substr(0, split);
  if (split != std::string::npos) endpoints.mailDomains[1] = domains.substr(split + 1);
  return endpoints;
}

Bytes ServiceRequest(const ServiceEndpoints& endpoints, const std::string& url, int method,
                     const std::string& bodyText, std::string* cookies,
                     std::string* returnedCookies) {
  return WebAccess(url, method, bodyText, cookies, returnedCookies, nullptr, nullptr, nullptr,
                   false, {}, endpoints.proxyAddress, 0, endpoints.proxyUser,
                   endpoints.proxyPassword);
}

}  // namespace mailvane
