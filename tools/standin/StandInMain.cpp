// mailvane-standin [seconds]: the stand-in service as a program of its own,
// for checks that drive an unmodified Mailvane from outside. It opens a
// session and a mailbox with the sample mails and one HTML mail of a single
// colour, prints what a config.ini needs to reach them, then serves until
// killed or for the given time (120 s).
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/standin/StandInService.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

// The colour the HTML mail paints its whole page in; a check of the rendered
// page looks for it.
constexpr const char* kPageColour = "#1e9e5a";

// "name=value" of a Set-Cookie line, without its attributes.
std::string CookiePair(const std::string& setCookie) { return setCookie.substr(0, setCookie.find(';')); }

// Asks the home page, as the program would: the mailbox it hands out and the
// session cookies that go with it.
bool OpenSession(const std::string& serviceRoot, std::string* mailbox, std::string* cookies) {
  httplib::Client client(serviceRoot.substr(0, serviceRoot.size() - 1));
  client.set_connection_timeout(5);
  client.set_read_timeout(5);
  const auto answer = client.Get("/");
  if (!answer || answer->status != 200) return false;
  const std::string marker = "id=\"mailbox\" type=\"text\" value=\"";
  const std::size_t start = answer->body.find(marker);
  if (start == std::string::npos) return false;
  const std::size_t end = answer->body.find('"', start + marker.size());
  *mailbox = answer->body.substr(start + marker.size(), end - start - marker.size());
  cookies->clear();
  for (const auto& [name, value] : answer->headers) {
    if (name != "Set-Cookie") continue;
    if (!cookies->empty()) *cookies += "; ";
    *cookies += CookiePair(value);
  }
  return !mailbox->empty() && !cookies->empty();
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 120;
  mailvane::standin::StandInService service;
  if (seconds <= 0 || !service.Start()) {
    std::fprintf(stderr, "usage: mailvane-standin [seconds]; it listens on 127.0.0.1\n");
    return 1;
  }
  std::string mailbox;
  std::string cookies;
  if (!OpenSession(service.ServiceRoot(), &mailbox, &cookies)) {
    std::fprintf(stderr, "mailvane-standin: the stand-in's home page did not answer as expected\n");
    return 1;
  }
  service.AddSampleMails(mailbox);
  mailvane::standin::Mail page;
  page.from = "colours@mailvane.test";
  page.subject = "One colour";
  page.content = std::string("<html><body style=\"margin:0;background:") + kPageColour +
                 "\"><div style=\"height:2000px;background:" + kPageColour + "\"></div></body></html>";
  service.AddMail(mailbox, page);  // at the top of the list

  const auto domains = service.MailDomains();
  std::printf("ServiceRoot=%s\nCaptchaUrl=%s\nMailDomains=%s;%s\nMailbox=%s\nDomain=%s\n"
              "Cookies=%s\nPageColour=%s\n",
              service.ServiceRoot().c_str(), service.CaptchaUrl().c_str(), domains[0].c_str(),
              domains[1].c_str(), mailbox.c_str(), domains[0].c_str(), cookies.c_str(), kPageColour);
  std::fflush(stdout);

  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!stopRequested && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  service.Stop();
  return 0;
}
