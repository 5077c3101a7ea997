// The link a mail asks the user to follow. Each http(s) link earns points
// from its text ("Verify email", "激活账号"), from its address (/verify,
// /reset-password) and from the words just before it ("click the link below
// to confirm"); unsubscribe, help, social-media and app-store links are out
// from the start. The link with clearly the most points wins.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "service/Verification.h"

namespace mailvane::verification {

namespace {

enum LinkWord : int {
  kConfirmAction,  // verify, confirm, activate: asked of the user in any mail
  kAccessAction,   // sign in, reset: in a security alert only an offer
  kRefuse,         // unsubscribe, privacy, help: never the link
  kClickHere,      // a link text that says nothing by itself
  kPointer,        // words that point at a link: "click", "below", "按钮"
};

std::vector<Phrase> LinkTextWords() {
  std::vector<Phrase> words;
  auto add = [&](int kind, std::initializer_list<std::u16string_view> texts) {
    for (std::u16string_view text : texts) words.push_back(Phrase{text, kind});
  };
  add(kConfirmAction,
      {u"verify", u"verification", u"verifying", u"confirm", u"confirmation", u"activate",
       u"activation", u"validate", u"magic link", u"complete registration",
       u"complete your registration", u"complete sign up", u"complete signup",
       u"finish signing up", u"finish sign up", u"accept invitation", u"accept the invitation",
       u"accept invite", u"yes, it was me", u"it was me", u"验证", u"激活", u"确认", u"完成注册",
       u"認證", u"驗證", u"啟用", u"確認", u"bestätigen", u"bestätige", u"bestätigung",
       u"verifizieren", u"aktivieren", u"confirmer", u"confirmez", u"vérifier", u"vérifiez",
       u"activer", u"verificar", u"verifica", u"confirmar", u"confirma", u"activar",
       u"認証", u"有効化", u"подтвердить", u"подтвердите", u"подтверждения", u"активировать",
       u"doğrula", u"doğrulayın", u"onayla", u"onaylayın", u"etkinleştir", u"verifikasi",
       u"konfirmasi", u"aktifkan", u"xác nhận", u"xác minh", u"xác thực", u"kích hoạt",
       u"ativar", u"conferma", u"confermare", u"attiva", u"attivare"});
  add(kAccessAction,
      {u"reset", u"reset password", u"sign in", u"sign-in", u"signin", u"log in", u"log-in",
       u"login", u"set password", u"set your password", u"set up your password",
       u"create password", u"create your password", u"choose a password", u"new password",
       u"sign up", u"signing up", u"sign-up", u"signup", u"register", u"registration",
       u"重置", u"登录", u"登陆", u"设置密码", u"找回密码", u"重設", u"登入", u"zurücksetzen",
       u"zurückzusetzen", u"neues passwort", u"passwort festlegen", u"passwort ändern",
       u"anmelden", u"einloggen", u"réinitialiser", u"se connecter", u"connexion",
       u"restablecer", u"iniciar sesión", u"ログイン", u"リセット", u"再設定", u"войти",
       u"сбросить", u"восстановить", u"log me in", u"sign me in", u"giriş yap",
       u"şifreyi sıfırla", u"şifremi sıfırla", u"atur ulang kata sandi", u"masuk", u"đăng nhập",
       u"đặt lại mật khẩu", u"redefinir senha", u"redefinir", u"criar nova senha",
       u"reimposta", u"accedi"});
  add(kRefuse,
      {u"unsubscribe", u"opt out", u"opt-out", u"preferences", u"manage subscription",
       u"manage your subscription", u"email settings", u"notification settings", u"privacy",
       u"terms", u"help", u"help center", u"support", u"faq", u"contact us", u"contact",
       u"feedback", u"survey", u"view in browser", u"view online", u"web version",
       u"view it in your browser", u"view this email", u"online version", u"download",
       u"app store", u"google play", u"facebook", u"twitter", u"instagram", u"linkedin",
       u"youtube", u"weibo", u"wechat", u"tiktok", u"learn more", u"read more",
       u"not you", u"wasn't me", u"wasn’t me", u"not me", u"report", u"cancel", u"decline",
       u"secure your account", u"review activity", u"check activity", u"退订", u"取消订阅",
       u"隐私", u"帮助", u"客服", u"联系我们", u"下载", u"了解更多", u"不是我", u"不是本人",
       u"微博", u"微信", u"abbestellen", u"abmelden", u"datenschutz", u"hilfe",
       u"désabonner", u"désinscrire", u"se désinscrire", u"confidentialité", u"aide",
       u"darse de baja", u"cancelar suscripción", u"privacidad", u"ayuda", u"配信停止",
       u"プライバシー", u"ヘルプ", u"отписаться", u"конфиденциальности", u"помощь"});
  add(kClickHere,
      {u"click here", u"here", u"this link", u"link", u"the link", u"点击这里", u"点击此处",
       u"点此", u"这里", u"此链接", u"链接", u"hier", u"ici", u"aquí", u"aqui", u"こちら",
       u"здесь", u"ссылке", u"ссылку"});
  add(kPointer,
      {u"click", u"tap", u"below", u"following", u"button", u"url", u"open", u"visit",
       u"press", u"use this", u"点击", u"下方", u"以下", u"下面", u"按钮", u"打开", u"访问",
       u"klicken", u"klicke", u"folgenden", u"unten", u"cliquez", u"cliquant", u"ci-dessous",
       u"lien", u"haz clic", u"pulsa", u"enlace", u"siguiente", u"abajo", u"クリック",
       u"ボタン", u"нажмите", u"ниже", u"перейдите", u"ссылк"});
  return words;
}

// Parts of an address that show where a link leads.
constexpr std::u16string_view kActionInUrl[] = {
    u"verif", u"confirm", u"activat", u"reset", u"password", u"passwort", u"magic", u"login",
    u"signin", u"bestaetig", u"aktivier",
    u"sign-in", u"sign_in", u"log-in", u"auth", u"token", u"validat", u"otp", u"register",
    u"signup", u"sign-up", u"invit", u"onboard"};
constexpr std::u16string_view kRefusedInUrl[] = {
    u"unsubscribe", u"unsub", u"optout", u"opt-out", u"opt_out", u"preferences", u"privacy",
    u"/terms", u"/legal", u"/help", u"/support", u"/faq", u"/contact", u"feedback", u"survey",
    u"/logo", u".png", u".jpg", u".jpeg", u".gif", u".svg", u"webversion", u"view-in-browser",
    u"abmelden", u"desabonn", u"desinscri", u"/report", u"not-me", u"notme", u"not_me",
    u"/download"};
constexpr std::u16string_view kRefusedHosts[] = {
    u"facebook.com", u"fb.com", u"twitter.com", u"x.com", u"t.co", u"instagram.com",
    u"linkedin.com", u"youtube.com", u"youtu.be", u"weibo.com", u"weibo.cn", u"weixin.qq.com",
    u"wechat.com", u"tiktok.com", u"douyin.com", u"pinterest.com", u"reddit.com",
    u"discord.gg", u"t.me", u"telegram.me", u"vk.com", u"apps.apple.com", u"itunes.apple.com",
    u"play.google.com", u"appgallery.huawei.com", u"apps.microsoft.com"};

// "Security alert: new sign-in": its reset and sign-in links are offers.
constexpr std::u16string_view kAlertPhrases[] = {
    u"new sign-in", u"new sign in", u"new login", u"new log-in", u"sign-in attempt",
    u"login attempt", u"unusual activity", u"suspicious", u"security alert",
    u"signed in from", u"logged in from", u"was this you", u"登录提醒", u"异地登录",
    u"新设备登录", u"登录通知", u"安全提醒", u"neue anmeldung", u"nouvelle connexion",
    u"nuevo inicio de sesión", u"新しいログイン", u"ログイン通知", u"новый вход"};

bool StartsWithHttp(std::u16string_view lowered) {
  return lowered.starts_with(u"http://") || lowered.starts_with(u"https://");
}

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// The host of an http(s) URL, lowered, without port or credentials.
std::u16string_view HostOf(std::u16string_view loweredUrl) {
  const size_t start = loweredUrl.find(u"//") + 2;
  size_t end = start;
  while (end < loweredUrl.size() && loweredUrl[end] != u'/' && loweredUrl[end] != u'?' &&
         loweredUrl[end] != u'#')
    ++end;
  std::u16string_view host = loweredUrl.substr(start, end - start);
  if (const size_t at = host.rfind(u'@'); at != std::u16string_view::npos) host.remove_prefix(at + 1);
  if (const size_t colon = host.find(u':'); colon != std::u16string_view::npos)
    host = host.substr(0, colon);
  return host;
}

bool HostIs(std::u16string_view host, std::u16string_view domain) {
  return host == domain ||
         (host.size() > domain.size() && host.ends_with(domain) &&
          host[host.size() - domain.size() - 1] == u'.');
}

// Links that are never the one: not http(s), to social media or an app
// store, to an image, to a site's front page, or to leave the mailing list.
bool Refused(std::u16string_view loweredUrl) {
  if (!StartsWithHttp(loweredUrl)) return true;
  const std::u16string_view host = HostOf(loweredUrl);
  if (host.empty()) return true;
  for (std::u16string_view refused : kRefusedHosts)
    if (HostIs(host, refused)) return true;
  const size_t pathStart = loweredUrl.find(host) + host.size();
  const std::u16string_view rest = loweredUrl.substr(pathStart);
  if (rest.empty() || rest == u"/") return true;
  for (std::u16string_view part : kRefusedInUrl)
    if (Contains(rest, part)) return true;
  return false;
}

bool ActionInUrl(std::u16string_view loweredUrl) {
  const std::u16string_view host = HostOf(loweredUrl);
  const std::u16string_view rest = loweredUrl.substr(loweredUrl.find(host) + host.size());
  for (std::u16string_view part : kActionInUrl)
    if (Contains(rest, part)) return true;
  // A sign-in host ("login.example.com", "auth.example.com").
  return host.starts_with(u"login.") || host.starts_with(u"auth.") ||
         host.starts_with(u"accounts.") || host.starts_with(u"account.") ||
         host.starts_with(u"passport.") || host.starts_with(u"signin.");
}

struct Words {
  bool confirm = false;
  bool access = false;
  bool refuse = false;
  bool clickHere = false;
  bool pointer = false;
};

Words WordsIn(std::u16string_view lowered, const PhraseIndex& phrases) {
  Words words;
  for (const PhraseHit& hit : phrases.Find(lowered)) {
    words.confirm |= hit.kind == kConfirmAction;
    words.access |= hit.kind == kAccessAction;
    words.refuse |= hit.kind == kRefuse;
    words.clickHere |= hit.kind == kClickHere;
    words.pointer |= hit.kind == kClickHere || hit.kind == kPointer;
  }
  return words;
}

// The words before a link that say what it is for: up to two line breaks
// back, at most a few sentences, not past the link before (`after`).
std::u16string_view ContextBefore(std::u16string_view text, size_t after, size_t begin) {
  constexpr size_t kReach = 240;
  const size_t from = std::max(after, begin > kReach ? begin - kReach : 0);
  size_t start = begin;
  int breaks = 0;
  while (start > from) {
    if (text[start - 1] != u'\n') {
      --start;
      continue;
    }
    if (++breaks > 2) break;
    while (start > from && text[start - 1] == u'\n') --start;
  }
  return text.substr(start, begin - start);
}

// The last characters of a text on its last line, a few at most.
std::u16string_view LineEnd(std::u16string_view text, size_t most) {
  size_t start = text.size();
  while (start > 0 && text.size() - start < most && text[start - 1] != u'\n') --start;
  return text.substr(start);
}

// The words after a link up to the end of its line, a few at most.
std::u16string_view ContextAfter(std::u16string_view text, size_t end) {
  size_t stop = end;
  while (stop < text.size() && stop - end < 40 && text[stop] != u'\n') ++stop;
  return text.substr(end, stop - end);
}

bool IsAlnum(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Whether a URL carries something that names one user or one request: a
// query value or a path part like a token. A link that verifies, confirms
// or signs in always does; "https://example.com/login" is the site's menu.
bool CarriesToken(std::u16string_view url) {
  const size_t hostStart = url.find(u"//") + 2;
  const size_t pathStart = url.find_first_of(u"/?#", hostStart);
  if (pathStart == std::u16string_view::npos) return false;
  size_t run = 0;       // length of the current part
  bool digit = false;   // the current part holds a digit
  bool inQuery = false;
  for (size_t i = pathStart + 1; i <= url.size(); ++i) {
    const char16_t c = i < url.size() ? url[i] : u'/';
    if (IsAlnum(c) || c == u'-' || c == u'_' || c == u'.' || c == u'%') {
      ++run;
      digit |= c >= u'0' && c <= u'9';
      continue;
    }
    // A part ends: a query value of 4 or more, a path part of 6 or more
    // with a digit, or any long part.
    if ((inQuery && run >= 4) || (run >= 6 && digit) || run >= 20) return true;
    if (c == u'?' || c == u'#' || c == u'=') inQuery = true;
    run = 0;
    digit = false;
  }
  return false;
}

// "Verify your address:" right before the link.
bool ContextEndsWithColon(std::u16string_view before) {
  size_t end = before.size();
  while (end > 0 && (before[end - 1] == u' ' || before[end - 1] == u'\n')) --end;
  return end > 0 && before[end - 1] == u':';
}

struct Claim {
  std::u16string url;
  int score;
};

constexpr size_t kMostLinks = 2000;  // more is no mail a person wrote

}  // namespace

std::u16string ChooseLink(const VisibleMail& mail, bool alertMail) {
  static const PhraseIndex phrases(LinkTextWords());
  std::vector<Claim> claims;
  const std::u16string lowered = LowerForMatch(mail.text);
  // Anchors and written URLs in order of position, so that a URL written
  // inside an anchor's text counts with the anchor.
  size_t anchorEnd = 0;
  size_t previousEnd = 0;
  size_t looked = 0;
  for (const MailLink& link : mail.links) {
    if (++looked > kMostLinks) break;
    if (link.fromAnchor) anchorEnd = std::max(anchorEnd, link.end);
    else if (link.begin < anchorEnd) continue;
    const size_t after = std::min(previousEnd, link.begin);
    previousEnd = std::max(previousEnd, link.end);
    const std::u16string url = LowerForMatch(link.url);
    if (Refused(url) || !CarriesToken(link.url)) continue;
    constexpr size_t kLongestText = 300;  // a button, not a whole mail wrapped in <a>
    const std::u16string text = LowerForMatch(std::u16string_view(link.text).substr(0, kLongestText));
    const Words own = WordsIn(text, phrases);
    if (own.refuse) continue;
    const std::u16string_view before = ContextBefore(lowered, after, link.begin);
    const Words context = WordsIn(before, phrases);

    const bool textIsUrl = StartsWithHttp(text);
    int score = 0;
    if (link.fromAnchor && !textIsUrl && (own.confirm || (own.access && !alertMail))) score += 5;
    if (ActionInUrl(url)) score += 2;
    // Words before the link count when they point at it ("click the button
    // below to verify"), not when they only talk about verifying.
    // Words right after it on its line: "请访问 <URL> 重置您的密码",
    // "<a>Click here</a> to verify".
    const Words following = WordsIn(ContextAfter(lowered, link.end), phrases);
    const bool followingAction = following.confirm || (following.access && !alertMail);
    // A written URL inside its sentence, "Verify your email (<URL>)", or
    // under a line that ends in a colon, "To confirm, visit:".
    std::u16string_view lead = before;
    while (!lead.empty() && lead.back() == u' ') lead.remove_suffix(1);
    if (!lead.empty() && lead.back() == u'\n') {
      while (!lead.empty() && (lead.back() == u'\n' || lead.back() == u' ')) lead.remove_suffix(1);
      if (lead.empty() || lead.back() != u':') lead = {};
    }
    const Words sameLine = WordsIn(LineEnd(lead, 60), phrases);
    const bool sameLineAction = sameLine.confirm || (sameLine.access && !alertMail);
    if ((followingAction && (!link.fromAnchor || own.clickHere)) ||
        (sameLineAction && !link.fromAnchor)) {
      score += 4;
    } else if ((context.confirm || (context.access && !alertMail)) &&
               (context.pointer || own.clickHere || ContextEndsWithColon(before))) {
      score += 2;
      if (own.clickHere) score += 2;
      // A URL written under "Verify your address:" is that link.
      if (!link.fromAnchor || textIsUrl) {
        const std::u16string_view near = before.size() > 100 ? before.substr(before.size() - 100)
                                                             : before;
        const Words nearWords = WordsIn(near, phrases);
        if (nearWords.confirm || (nearWords.access && !alertMail)) score += 1;
      }
    }
    if (score < 4) continue;
    claims.push_back(Claim{link.url, score});
  }
  if (claims.empty()) return {};
  // The best claim of each address, best first.
  std::sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) {
    return a.url != b.url ? a.url < b.url : a.score > b.score;
  });
  std::vector<Claim> best;
  for (Claim& claim : claims)
    if (best.empty() || best.back().url != claim.url) best.push_back(std::move(claim));
  std::stable_sort(best.begin(), best.end(),
                   [](const Claim& a, const Claim& b) { return a.score > b.score; });
  if (best.size() > 1 && best[1].score == best[0].score) return {};
  // The scheme in small letters, as every program expects it ("HTTPS://").
  std::u16string url = std::move(best[0].url);
  for (size_t i = 0; i < url.size() && url[i] != u':'; ++i)
    if (url[i] >= u'A' && url[i] <= u'Z') url[i] += 32;
  return url;
}

bool IsAlertMail(std::u16string_view loweredSubject, std::u16string_view loweredContent) {
  for (std::u16string_view phrase : kAlertPhrases)
    if (Contains(loweredSubject, phrase) || Contains(loweredContent.substr(0, 20000), phrase))
      return true;
  return false;
}

}  // namespace mailvane::verification
