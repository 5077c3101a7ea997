// The service section of config.ini: which values are taken, which are
// refused, when a file counts as a saved mailbox; and, against the stand-in
// on loopback, that every service request goes through a configured proxy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "service/FormBody.h"
#include "service/Service.h"
#include "service/ServiceSettings.h"
#include "tests/service/Socks5Server.h"
#include "tests/web/LoopbackServers.h"
#include "text/CodePage.h"
#include "text/Text.h"
#include "tools/standin/StandInService.h"
#include "web/Base64.h"
#include "web/Cookies.h"
#include "web/WebAccess.h"

namespace mailvane {
namespace {

using ::testing::HasSubstr;

// A folder of its own for each test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mailvane-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes UTF-8 text as the settings file holds it: code page 936, CR LF lines.
void WriteConfig(const std::string& path, const std::string& utf8) {
  std::string local = Utf8ToLocal(utf8);
  std::string withCr;
  for (char c : local) {
    if (c == '\n') withCr += '\r';
    withCr += c;
  }
  std::ofstream(path, std::ios::binary) << withCr;
}

ServiceEndpoints Defaults() {
  return {"http://builtin.example/", "http://captcha.builtin.example/?m=tool&act=caption&rnd=",
          {"builtin.example", "second.builtin.example"}};
}

TEST(ServiceSettingsUrl, TakesHttpAndHttpsUrlsOnly) {
  struct Case {
    const char* text;
    bool endWithSlash;
    std::optional<std::string> url;  // nothing: refused
  };
  const Case cases[] = {
      {"http://mail.example.com/", true, "http://mail.example.com/"},
      {"https://mail.example.com", true, "https://mail.example.com/"},
      {"HTTPS://Mail.Example.com/box/", true, "https://Mail.Example.com/box/"},
      {"http://127.0.0.1:8080/", true, "http://127.0.0.1:8080/"},
      {"http://[::1]:8080/", true, "http://[::1]:8080/"},
      {"http://c.example.com/?m=tool&act=caption&rnd=", false,
       "http://c.example.com/?m=tool&act=caption&rnd="},
      {"https://c.example.com/img?rnd=", false, "https://c.example.com/img?rnd="},
      {"ftp://mail.example.com/", true, std::nullopt},
      {"mail.example.com/", true, std::nullopt},
      {"http://", true, std::nullopt},
      {"http:///path", true, std::nullopt},
      {"http://mail example.com/", true, std::nullopt},
      {"http://mail.example.com:0/", true, std::nullopt},
      {"http://mail.example.com:70000/", true, std::nullopt},
      {"http://-bad-.example.com/", true, std::nullopt},
      {"http://mail.example.com/\xD6\xD0", true, std::nullopt},  // a local character
      {"javascript:alert(1)", false, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string url = "unchanged";
    EXPECT_EQ(ReadServiceUrl(c.text, c.endWithSlash, &url), c.url.has_value()) << c.text;
    EXPECT_EQ(url, c.url.value_or("unchanged")) << c.text;
  }
}

TEST(ServiceSettingsDomains, TakesExactlyTwoDomainNames) {
  struct Case {
    const char* text;
    std::optional<std::array<std::string, 2>> domains;
  };
  const Case cases[] = {
      {"a.example;b.example", std::array<std::string, 2>{"a.example", "b.example"}},
      {" a.example , mail.b-c.example ", std::array<std::string, 2>{"a.example", "mail.b-c.example"}},
      {"a.example", std::nullopt},
      {"a.example;", std::nullopt},
      {"a.example;b.example;c.example", std::nullopt},  // the second part is no name
      {"localhost;b.example", std::nullopt},            // one label is no mail domain
      {"a..example;b.example", std::nullopt},
      {"a_b.example;b.example", std::nullopt},
      {"@a.example;b.example", std::nullopt},
      {"a.example;-b.example", std::nullopt},
  };
  for (const Case& c : cases) {
    std::array<std::string, 2> domains{"x", "y"};
    EXPECT_EQ(ReadMailDomains(c.text, &domains), c.domains.has_value()) << c.text;
    EXPECT_EQ(domains, c.domains.value_or(std::array<std::string, 2>{"x", "y"})) << c.text;
  }
}

TEST(ServiceSettingsProxy, HttpWithCredentialsAndSocks5hOnly) {
  struct Case {
    const char* text;
    bool taken;
    const char* address = "";
    const char* user = "";
    const char* password = "";
  };
  const Case cases[] = {
      {"http://127.0.0.1:3128", true, "http://127.0.0.1:3128", "", ""},
      {"http://proxy.example:8080/", true, "http://proxy.example:8080", "", ""},
      {"HTTP://proxy.example:8080", true, "http://proxy.example:8080", "", ""},
      {"http://user:secret@proxy.example:8080", true, "http://proxy.example:8080", "user", "secret"},
      {"http://us%40er:pa%3Ass:w@proxy.example:8080", true, "http://proxy.example:8080", "us@er",
       "pa:ss:w"},
      {"http://user@proxy.example:8080", true, "http://proxy.example:8080", "user", ""},
      {"socks5h://127.0.0.1:9050", true, "socks5h://127.0.0.1:9050", "", ""},
      {"socks5h://tor.example:9050/", true, "socks5h://tor.example:9050", "", ""},
      {"http://proxy.example", false},              // no port
      {"http://:pw@proxy.example:8080", false},     // no user name
      {"http://us%4ger:pw@proxy.example:8080", false},  // a broken escape
      {"http://proxy.example:8080/path", false},
      {"https://proxy.example:8080", false},
      {"socks5://127.0.0.1:9050", false},  // would resolve names here, not at the proxy
      {"socks4://127.0.0.1:9050", false},
      {"socks5h://user:pw@127.0.0.1:9050", false},
      {"127.0.0.1:3128", false},
      {"direct", false},
  };
  for (const Case& c : cases) {
    std::string address = "a", user = "u", password = "p";
    EXPECT_EQ(ReadProxy(c.text, &address, &user, &password), c.taken) << c.text;
    if (!c.taken) {
      EXPECT_EQ(address + user + password, "aup") << c.text;  // left alone
      continue;
    }
    EXPECT_EQ(address, c.address) << c.text;
    EXPECT_EQ(user, c.user) << c.text;
    EXPECT_EQ(password, c.password) << c.text;
  }
}

TEST(ServiceSettingsFile, ValidValuesReplaceTheBuiltInOnes) {
  TempDir dir;
  const std::string config = dir.File("config.ini");
  WriteConfig(config,
              "[保存数据]\nServiceRoot=http://not.this.section/\n"
              "[ 服务 ]\nserviceroot = https://mail.example.com\n"
              "CAPTCHAURL=https://c.example.com/?m=tool&act=caption&rnd=\n"
              "MailDomains=one.example,two.example\nProxy=http://me:pw@127.0.0.1:3128\n");
  const ServiceEndpoints e = ApplyServiceSettings(Defaults(), config);
  EXPECT_EQ(e.serviceRoot, "https://mail.example.com/");
  EXPECT_EQ(e.captchaUrl, "https://c.example.com/?m=tool&act=caption&rnd=");
  EXPECT_EQ(e.mailDomains, (std::array<std::string, 2>{"one.example", "two.example"}));
  EXPECT_EQ(e.proxyAddress, "http://127.0.0.1:3128");
  EXPECT_EQ(e.proxyUser, "me");
  EXPECT_EQ(e.proxyPassword, "pw");
}

TEST(ServiceSettingsFile, AbsentOrInvalidValuesLeaveTheBuiltInOnesAndNoProxy) {
  TempDir dir;
  const ServiceEndpoints builtIn = Defaults();
  const char* files[] = {
      nullptr,  // no file at all
      "",
      "[保存数据]\n邮箱ID=abc\n",
      "[服务]\n",
      "[服务]\nServiceRoot=\nCaptchaUrl=\nMailDomains=\nProxy=\n",
      "[服务]\nServiceRoot=file:///etc/passwd\nCaptchaUrl=captcha\nMailDomains=only.example\n"
      "Proxy=socks5://127.0.0.1:9050\n",
  };
  for (const char* content : files) {
    const std::string config = dir.File("config.ini");
    std::filesystem::remove(config);
    if (content) WriteConfig(config, content);
    const ServiceEndpoints e = ApplyServiceSettings(builtIn, config);
    const std::string label = content ? content : "(no file)";
    EXPECT_EQ(e.serviceRoot, builtIn.serviceRoot) << label;
    EXPECT_EQ(e.captchaUrl, builtIn.captchaUrl) << label;
    EXPECT_EQ(e.mailDomains, builtIn.mailDomains) << label;
    EXPECT_EQ(e.proxyAddress + e.proxyUser + e.proxyPassword, "") << label;
  }
}

TEST(ServiceSettingsFile, SavedMailboxUnlessOnlyTheServiceSectionIsThere) {
  TempDir dir;
  struct Case {
    const char* content;  // nullptr: no file
    bool saved;
  };
  const Case cases[] = {
      {nullptr, false},
      {"[服务]\nServiceRoot=http://mail.example.com/\n", false},
      {"  [ 服务 ]  \n", false},
      {"[服务]\n[其他]\nx=1\n", false},
      {"[服务]\nProxy=x\n[保存数据]\n邮箱ID=abc\n", true},
      {"[保存数据]\n邮箱ID=abc\n", true},
      {"", true},                  // a file without sections, as before
      {"邮箱ID=abc\n", true},
      {"[服务器]\nx=1\n", true},  // another section, not the service's
      {"; [服务]\n", true},        // not a section line
  };
  for (const Case& c : cases) {
    const std::string config = dir.File("config.ini");
    std::filesystem::remove(config);
    if (c.content) WriteConfig(config, c.content);
    EXPECT_EQ(HoldsSavedMailbox(config), c.saved) << (c.content ? c.content : "(no file)");
  }
  // Something there that cannot be read counts as a saved mailbox (it is
  // never replaced by a fetched one); a path below a regular file is nothing.
  const std::string config = dir.File("config.ini");
  std::filesystem::remove(config);
  std::filesystem::create_directory(config);
  EXPECT_TRUE(HoldsSavedMailbox(config));
  std::filesystem::remove(config);
  WriteConfig(config, "x");
  EXPECT_FALSE(HoldsSavedMailbox(config + "/config.ini"));
}

// ---- Every request through the proxy, against the stand-in ----

// A name nobody resolves but the test's proxies, which take it to 127.0.0.1:
// a request that went around the proxy could not reach the stand-in at all.
constexpr const char* kStandInName = "mailvane-standin.test";

// An HTTP proxy that forwards each request to the loopback port its URL
// names, one request per connection.
testing::RawServer::Responder ForwardingProxy() {
  return [](const testing::RawRequest& request, int fd, int stopFd) {
    const std::string line = request.RequestLine();  // GET http://host:port/path HTTP/1.1
    const std::size_t urlStart = line.find(' ') + 1;
    const std::size_t hostStart = line.find("://", urlStart) + 3;
    const std::size_t pathStart = line.find('/', hostStart);
    const std::size_t colon = line.rfind(':', pathStart);
    const int target = testing::ConnectToLoopback(std::stoi(line.substr(colon + 1, pathStart - colon - 1)));
    if (target < 0) {
      testing::SendAll(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    std::string head = line.substr(0, urlStart) + line.substr(pathStart) + "\r\n";
    for (const std::string& header : request.HeaderLines())
      if (header.rfind("Proxy-", 0) != 0 && header.rfind("Connection:", 0) != 0) head += header + "\r\n";
    head += "Connection: close\r\n\r\n";
    testing::SendAll(target, head + request.body);
    testing::Pipe(fd, target, stopFd);
    ::close(target);
  };
}

class ServiceThroughProxy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitWebAccess(); }
  void SetUp() override { ASSERT_TRUE(service_.Start()); }
  void TearDown() override { service_.Stop(); }

  // The stand-in's address with its host named host.
  static std::string Named(std::string url, const std::string& host) {
    return url.replace(url.find("127.0.0.1"), 9, host);
  }

  ServiceEndpoints Configure(const std::string& root, const std::string& captcha,
                             const std::string& proxy) {
    WriteConfig(config_, "[服务]\nServiceRoot=" + root + "\nCaptchaUrl=" + captcha +
                             "\nMailDomains=mailvane.test;inbox.mailvane.test\nProxy=" + proxy + "\n");
    return ApplyServiceSettings(BuiltInEndpoints(), config_);
  }

  // What the window does at a first start and at a refresh, and a captcha:
  // three requests, to both of the stand-in's hosts.
  void RunOperations(const ServiceEndpoints& endpoints) {
    std::string cookies;
    std::string returned;
    const std::string page = AnswerText(
        ServiceRequest(endpoints, endpoints.serviceRoot, 0, {}, &cookies, &returned));
    const std::string mailbox = TextBetween(page, "value=\"", "\"");
    ASSERT_FALSE(mailbox.empty()) << page;
    cookies = MergeCookies(cookies, returned);
    EXPECT_THAT(AnswerText(ServiceRequest(endpoints, endpoints.serviceRoot, 1, RefreshBody(mailbox),
                                          &cookies)),
                HasSubstr(mailbox + "@mailvane.test"));
    EXPECT_EQ(ServiceRequest(endpoints, endpoints.captchaUrl + RandomFractionText(), 0, {}, &cookies)
                  .substr(0, 4),
              Bytes("\x89PNG"));
  }

  std::vector<std::string> ServersSeen() {
    std::vector<std::string> servers;
    for (const auto& request : service_.Requests()) servers.push_back(request.server);
    return servers;
  }

  standin::StandInService service_;
  TempDir dir_;
  std::string config_ = dir_.File("config.ini");
};

TEST_F(ServiceThroughProxy, HttpProxyCarriesEveryRequestWithItsCredentials) {
  testing::RawServer proxy(ForwardingProxy());
  const ServiceEndpoints endpoints =
      Configure(Named(service_.ServiceRoot(), kStandInName), Named(service_.CaptchaUrl(), kStandInName),
                "http://relay:s%40cret@127.0.0.1:" + std::to_string(proxy.port()));
  ASSERT_EQ(endpoints.proxyUser, "relay");
  RunOperations(endpoints);

  EXPECT_EQ(ServersSeen(), (std::vector<std::string>{"service", "service", "captcha"}));
  ASSERT_TRUE(proxy.WaitForRequests(3));
  const auto carried = proxy.Requests();
  ASSERT_EQ(carried.size(), 3u);
  const std::string credential = "Proxy-Authorization: Basic " + Base64Encode("relay:s@cret");
  for (const auto& request : carried) {
    EXPECT_THAT(request.RequestLine(), HasSubstr(std::string(" http://") + kStandInName + ":"));
    EXPECT_TRUE(request.HasHeaderStartingWith(credential)) << request.head;
  }
}

TEST_F(ServiceThroughProxy, Socks5hProxyResolvesTheNamesAndCarriesEveryRequest) {
  testing::Socks5Server proxy({kStandInName});
  // The service by a name only the proxy knows; the captcha host by address,
  // which goes to the proxy as an IPv4 address.
  const ServiceEndpoints endpoints =
      Configure(Named(service_.ServiceRoot(), kStandInName), service_.CaptchaUrl(),
                "socks5h://127.0.0.1:" + std::to_string(proxy.port()));
  ASSERT_EQ(endpoints.proxyAddress, "socks5h://127.0.0.1:" + std::to_string(proxy.port()));
  RunOperations(endpoints);

  EXPECT_EQ(ServersSeen(), (std::vector<std::string>{"service", "service", "captcha"}));
  const auto connections = proxy.Connections(3);
  int carried = 0;
  bool byName = false;
  bool byAddress = false;
  for (const auto& c : connections) {
    carried += c.requests;
    byName = byName || (c.addressType == 3 && c.host == kStandInName);
    byAddress = byAddress || (c.addressType == 1 && c.host == "127.0.0.1");
  }
  EXPECT_EQ(carried, 3);
  EXPECT_TRUE(byName);
  EXPECT_TRUE(byAddress);
}

}  // namespace
}  // namespace mailvane
