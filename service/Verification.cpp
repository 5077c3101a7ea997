#include "service/Verification.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "text/CodePage.h"

namespace mailvane {

using verification::CodeCandidate;
using verification::MailKind;
using verification::Phrase;
using verification::PhraseHit;
using verification::PhraseIndex;
using verification::VisibleMail;

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSpace(char16_t c) { return c == u' ' || c == u'\n'; }

// A word as the program's text holds it: through code page 936 ("ğ" becomes
// "?", as in a mail), in small letters.
std::u16string AsHeld(std::u16string_view word) {
  return verification::LowerForMatch(
      DecodeCodePage(EncodeCodePage(word, kCodePageGbk), kCodePageGbk));
}

// Words of several kinds, held as the program's text holds them, with the
// index that finds them. Built once and never moved: the index points into
// the words.
class HeldWords {
 public:
  struct Word {
    std::u16string text;
    int kind;
  };
  explicit HeldWords(std::vector<Word> words) : words_(std::move(words)), index_(Phrases(words_)) {}
  HeldWords(const HeldWords&) = delete;
  HeldWords& operator=(const HeldWords&) = delete;
  std::vector<PhraseHit> Find(std::u16string_view lowered) const { return index_.Find(lowered); }

 private:
  static std::vector<Phrase> Phrases(const std::vector<Word>& words) {
    std::vector<Phrase> phrases;
    for (const Word& word : words) phrases.push_back(Phrase{word.text, word.kind});
    return phrases;
  }
  std::vector<Word> words_;
  PhraseIndex index_;
};

// A kind the shared table no longer holds (-1) adds nothing: an unknown
// kind would count as a code word there.
void Add(std::vector<HeldWords::Word>& words, int kind,
         std::initializer_list<std::u16string_view> texts) {
  if (kind < 0) return;
  for (std::u16string_view text : texts) words.push_back({AsHeld(text), kind});
}

// The kinds of the shared code-word table, read from words it holds, so that
// the words below count exactly as their English counterparts.
struct CodeKinds {
  int strong, confirm, access, weak, trap, signIn;
};

int KindOfKnownWord(std::u16string_view word) {
  const std::vector<PhraseHit> hits = verification::FindCodeWords(word);
  return hits.size() == 1 && hits[0].end == word.size() ? hits[0].kind : -1;
}

const CodeKinds& Kinds() {
  static const CodeKinds kinds{
      KindOfKnownWord(u"verification code"), KindOfKnownWord(u"confirmation code"),
      KindOfKnownWord(u"access code"),       KindOfKnownWord(u"code"),
      KindOfKnownWord(u"order"),             KindOfKnownWord(u"verify")};
  return kinds;
}

// Code words and traps of languages the shared table lacks, and the
// one-time numbers of German banking.
std::vector<HeldWords::Word> MoreCodeWords() {
  const CodeKinds& kind = Kinds();
  std::vector<HeldWords::Word> words;
  Add(words, kind.strong,
      {// English
       u"two-step code", u"2-step code", u"two-step verification code",
       u"verification number", u"login pin", u"sign-in pin",
       // German: a bank's one-time transaction number
       u"ihre tan", u"die tan", u"mtan", u"mobiletan", u"smstan", u"sms-tan",
       u"pushtan", u"push-tan", u"tan-nummer",
       // Spanish, Portuguese, Italian
       u"clave de verificación", u"clave dinámica", u"clave de seguridad",
       u"clave temporal", u"clave de un solo uso", u"código de segurança",
       u"código de autenticação", u"código de ativação", u"código de login",
       u"codice di sicurezza", u"codice di autenticazione", u"codice temporaneo",
       u"codice monouso", u"codice otp",
       // Turkish
       u"doğrulama kodu", u"doğrulama kodunuz", u"doğrulama kodunu",
       u"doğrulama kodunuzu", u"güvenlik kodu", u"güvenlik kodunuz", u"giriş kodu",
       u"giriş kodunuz", u"onay kodu", u"onay kodunuz", u"tek kullanımlık şifre",
       u"tek kullanımlık şifreniz",
       // Indonesian
       u"kode verifikasi", u"kode keamanan", u"kode masuk", u"kode aktivasi",
       u"kode konfirmasi",
       // Vietnamese
       u"mã xác thực", u"mã xác minh", u"mã xác nhận", u"mã bảo mật", u"mã đăng nhập",
       u"mã kích hoạt"});
  Add(words, kind.access, {u"clave de acceso", u"código de acesso", u"codice di accesso"});
  Add(words, kind.weak, {u"kode", u"kodu", u"kodunuz", u"kodunu"});
  Add(words, kind.trap,
      {// Turkish
       u"sipariş", u"siparişiniz", u"sipariş numarası", u"sipariş numaranız", u"kargo",
       u"takip kodu", u"takip kodunuz", u"takip numarası", u"fatura", u"tutar", u"toplam",
       u"telefon", u"indirim kodu", u"kupon kodu",
       // Indonesian
       u"pesanan", u"nomor pesanan", u"kode pembayaran", u"kode bayar", u"kode voucher",
       u"kode promo", u"kode booking", u"resi", u"nomor resi", u"tagihan", u"harga",
       u"virtual account",
       // Vietnamese
       u"đơn hàng", u"mã đơn hàng", u"mã vận đơn", u"mã giảm giá", u"mã khuyến mãi",
       u"tổng tiền",
       // Portuguese
       u"número do pedido", u"código de rastreamento", u"código de rastreio", u"rastreio",
       u"rastreamento", u"nota fiscal", u"valor", u"cartão", u"cupom", u"frete",
       // Italian
       u"ordine", u"codice ordine", u"numero d'ordine", u"numero ordine",
       u"codice di tracciamento", u"tracciamento", u"spedizione", u"codice sconto",
       u"codice promozionale", u"codice coupon", u"codice fiscale", u"importo", u"totale",
       u"fattura", u"telefono"});
  Add(words, kind.signIn,
      {u"entrar", u"conta", u"senha", u"acesso", u"verificação", u"accesso", u"accedi",
       u"giriş", u"hesap", u"hesabınız", u"hesabınıza", u"şifre", u"doğrulama",
       u"verifikasi", u"masuk", u"akun", u"kata sandi", u"đăng nhập", u"tài khoản",
       u"mật khẩu", u"xác thực", u"xác minh"});
  return words;
}

// Other words the finders look for in a mail.
enum MailWord : int {
  kPromotion,    // after a number "code" shows: "at checkout", "off"
  kExpired,      // the code or link no longer works
  kLinkWord,     // names a link
  kGlossVerify,  // a link text that asks to verify, in a language the link table lacks
  kGlossSignIn,  // one that asks to sign in or reset
};

// What the link table reads for a glossed link text.
std::u16string_view EnglishOf(int gloss) {
  return gloss == kGlossVerify ? u"verify" : gloss == kGlossSignIn ? u"sign in" : u"";
}

std::vector<HeldWords::Word> OtherWords() {
  std::vector<HeldWords::Word> words;
  Add(words, kPromotion,
      {u"%", u"off", u"discount", u"checkout", u"promo", u"coupon", u"voucher", u"sale", u"free",
       u"order", u"orders", u"purchase", u"shop"});
  Add(words, kExpired,
      {u"expired", u"abgelaufen", u"expiré", u"expirado", u"caducado", u"scaduto", u"已过期",
       u"已失效", u"已過期", u"期限切れ", u"истек", u"истёк"});
  Add(words, kLinkWord,
      {u"link", u"links", u"链接", u"連結", u"リンク", u"lien", u"enlace", u"ссылка", u"ссылки",
       u"tautan", u"bağlantı", u"bağlantısı", u"liên kết"});
  Add(words, kGlossVerify,
      {u"doğrula", u"doğrulayın", u"onayla", u"onaylayın", u"etkinleştir", u"verifikasi",
       u"konfirmasi", u"aktifkan", u"xác nhận", u"xác minh", u"xác thực", u"kích hoạt",
       u"ativar", u"conferma", u"confermare", u"attiva", u"attivare"});
  Add(words, kGlossSignIn,
      {u"log me in", u"sign me in", u"giriş yap", u"şifreyi sıfırla", u"şifremi sıfırla",
       u"atur ulang kata sandi", u"masuk", u"đăng nhập", u"đặt lại mật khẩu",
       u"redefinir senha", u"redefinir", u"criar nova senha", u"reimposta", u"accedi"});
  return words;
}

const HeldWords& Others() {
  static const HeldWords words(OtherWords());
  return words;
}

// Hits of both tables in order; as in one table, a hit inside an earlier
// one is left out.
std::vector<PhraseHit> Merge(std::vector<PhraseHit> hits, const std::vector<PhraseHit>& more) {
  hits.insert(hits.end(), more.begin(), more.end());
  std::sort(hits.begin(), hits.end(), [](const PhraseHit& a, const PhraseHit& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
  });
  std::vector<PhraseHit> merged;
  size_t coveredUntil = 0;
  for (const PhraseHit& hit : hits) {
    if (hit.end <= coveredUntil) continue;
    merged.push_back(hit);
    coveredUntil = hit.end;
  }
  return merged;
}

bool SentenceEnds(std::u16string_view text, size_t begin, size_t end) {
  static constexpr std::u16string_view kEnds = u".!?;\u3002\uFF01\uFF1F\uFF1B";
  return text.substr(begin, end - begin).find_first_of(kEnds) != std::u16string_view::npos;
}

size_t Marks(std::u16string_view text, size_t begin, size_t end) {
  return static_cast<size_t>(std::count_if(text.begin() + begin, text.begin() + end,
                                           [](char16_t c) { return !IsSpace(c); }));
}

size_t LineBreaks(std::u16string_view text, size_t begin, size_t end) {
  size_t breaks = 0;
  for (size_t i = begin; i < end; ++i)
    breaks += text[i] == u'\n' && (i == begin || text[i - 1] != u'\n');
  return breaks;
}

// Month names before which a year is a date's: "January 2025", "junio de 2025".
bool IsMonthName(std::u16string_view lowered) {
  static const std::vector<std::u16string> months = [] {
    std::vector<std::u16string> held;
    for (std::u16string_view month :
         {u"january", u"february", u"march", u"april", u"may", u"june", u"july", u"august",
          u"september", u"october", u"november", u"december", u"jan", u"feb", u"mar", u"apr",
          u"jun", u"jul", u"aug", u"sep", u"sept", u"oct", u"nov", u"dec", u"januar",
          u"februar", u"märz", u"mai", u"juni", u"juli", u"oktober", u"dezember", u"janvier",
          u"février", u"mars", u"avril", u"juin", u"juillet", u"août", u"septembre",
          u"octobre", u"novembre", u"décembre", u"enero", u"febrero", u"marzo", u"abril",
          u"mayo", u"junio", u"julio", u"agosto", u"septiembre", u"octubre", u"noviembre",
          u"diciembre", u"janeiro", u"fevereiro", u"março", u"maio", u"junho", u"julho",
          u"setembro", u"outubro", u"novembro", u"dezembro", u"gennaio", u"febbraio",
          u"aprile", u"maggio", u"giugno", u"luglio", u"settembre", u"ottobre", u"dicembre"})
      held.push_back(AsHeld(month));
    return held;
  }();
  return std::find(months.begin(), months.end(), lowered) != months.end();
}

bool IsHeldLetter(char16_t c) { return verification::IsWordLetter(c) || c == u'?'; }

// The word that ends right before `end`, spaces skipped.
std::u16string_view WordBefore(std::u16string_view lowered, size_t end) {
  while (end > 0 && lowered[end - 1] == u' ') --end;
  size_t begin = end;
  while (begin > 0 && end - begin < 12 && IsHeldLetter(lowered[begin - 1])) --begin;
  if (begin > 0 && IsHeldLetter(lowered[begin - 1])) return {};
  return lowered.substr(begin, end - begin);
}

bool YearOfMonth(std::u16string_view lowered, size_t begin) {
  std::u16string_view word = WordBefore(lowered, begin);
  if (word == u"de" || word == u"del" || word == u"di") {
    const size_t wordBegin = static_cast<size_t>(word.data() - lowered.data());
    word = WordBefore(lowered, wordBegin);
  }
  return !word.empty() && IsMonthName(word);
}

// The text as the code finder reads it, with what only looks like a code
// made plain: a year after a month name ("since January 2025") turned into
// letters, and a dash box between digit boxes ("4 8 2 - 9 1 3") into a
// space. Positions stay those of the visible text.
std::u16string ForCodeFinder(std::u16string text, std::u16string_view lowered) {
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    if (!IsDigit(text[i]) || (i > 0 && IsDigit(text[i - 1]))) continue;
    size_t end = i;
    while (end < size && IsDigit(text[end])) ++end;
    const bool year = end - i == 4 && ((text[i] == u'1' && text[i + 1] == u'9') ||
                                       (text[i] == u'2' && text[i + 1] == u'0'));
    if (year && YearOfMonth(lowered, i)) std::fill(text.begin() + i, text.begin() + end, u'y');
    i = end - 1;
  }
  for (size_t i = 3; i + 3 < size; ++i) {
    if (text[i] == u'-' && text[i - 1] == u' ' && text[i + 1] == u' ' && IsDigit(text[i - 2]) &&
        IsDigit(text[i + 2]) && text[i - 3] == u' ' && (i + 3 == size || text[i + 3] == u' '))
      text[i] = u' ';
  }
  return text;
}

// How far apart a code and the words presenting it may stand; every look
// between them stays this short, so the finder stays linear.
constexpr size_t kNear = 200;

// One text read for the code finder.
struct CodeText {
  VisibleMail mail;
  std::u16string lowered;
  std::u16string finderText;
  std::vector<PhraseHit> words;
  std::vector<CodeCandidate> candidates;
  explicit CodeText(VisibleMail read)
      : mail(std::move(read)),
        lowered(verification::LowerForMatch(mail.text)),
        finderText(ForCodeFinder(mail.text, lowered)),
        words(ReadWords(lowered)),
        candidates(verification::ReadCodeCandidates(finderText, lowered, mail.links)) {}

  static std::vector<PhraseHit> ReadWords(std::u16string_view lowered) {
    static const HeldWords more(MoreCodeWords());
    return Merge(verification::FindCodeWords(lowered), more.Find(lowered));
  }

  // The words as the finder should count them for this mail.
  std::vector<PhraseHit> WordsFor(const MailKind& kind) const {
    const CodeKinds& kinds = Kinds();
    std::vector<PhraseHit> counted;
    for (size_t k = 0; k < words.size(); ++k) {
      PhraseHit hit = words[k];
      const bool codeWord =
          hit.kind == kinds.confirm || hit.kind == kinds.access || hit.kind == kinds.weak;
      // "Your order confirmation code": the order's.
      if (codeWord && k > 0 && words[k - 1].kind == kinds.trap && hit.begin >= words[k - 1].end &&
          hit.begin - words[k - 1].end <= 1)
        continue;
      if (hit.kind == kinds.weak) {
        const CodeCandidate* next = NextCandidate(hit.end);
        if (next && PromotionAfter(*next)) continue;
        if (next && kind.signIn && PresentsAlone(hit, *next)) hit.kind = kinds.strong;
      }
      counted.push_back(hit);
    }
    return counted;
  }

  const CodeCandidate* NextCandidate(size_t from) const {
    auto next = std::lower_bound(
        candidates.begin(), candidates.end(), from,
        [](const CodeCandidate& candidate, size_t at) { return candidate.begin < at; });
    return next == candidates.end() ? nullptr : &*next;
  }

  // Whether a promotion word stands in [from, from + reach), in the sentence
  // that runs on at `from` unless `anySentence`.
  bool PromotionWithin(size_t from, size_t reach, bool anySentence) const {
    const std::u16string_view rest = std::u16string_view(lowered).substr(from);
    const std::u16string_view span = rest.substr(0, std::min(reach, rest.size()));
    for (const PhraseHit& hit : Others().Find(span)) {
      if (hit.kind != kPromotion) continue;
      if (anySentence) return true;
      if (!SentenceEnds(span, 0, hit.begin) && !LineBreaks(span, 0, hit.begin)) return true;
    }
    return false;
  }

  // "Use code 482913 at checkout": a number "code" shows, with a promotion
  // word after it in its sentence.
  bool PromotionAfter(const CodeCandidate& candidate) const {
    return PromotionWithin(candidate.end, 40, false);
  }

  // "Here is the code to sign in:" and the code on a line of its own, in a
  // sign-in mail: "code" names that code even when it holds letters, unless
  // a promotion is written around it ("Your welcome code:" / "SAVE20" /
  // "20% off your first order").
  bool PresentsAlone(const PhraseHit& word, const CodeCandidate& candidate) const {
    if (!candidate.alone || !candidate.mixed || candidate.begin - word.end > kNear) return false;
    if (SentenceEnds(lowered, word.end, candidate.begin)) return false;
    if (Marks(lowered, word.end, candidate.begin) > 60 ||
        LineBreaks(lowered, word.end, candidate.begin) > 2)
      return false;
    return !PromotionWithin(word.end, candidate.begin - word.end, true) &&
           !PromotionWithin(candidate.end, 80, true);
  }

  std::u16string Choose(const MailKind& kind) const {
    int score = 0;
    const std::u16string chosen = verification::ChooseCode(finderText, lowered, mail.links,
                                                           WordsFor(kind), kind, &score);
    return chosen.empty() && kind.signIn ? NamedOnNextLine() : chosen;
  }

  // A code on a line of its own with the sentence naming it right under it:
  // "284116" / "Enter this verification code in the app." Only when one code
  // stands so.
  std::u16string NamedOnNextLine() const {
    const CodeKinds& kinds = Kinds();
    std::u16string found;
    for (size_t c = 0; c < candidates.size(); ++c) {
      const CodeCandidate& candidate = candidates[c];
      if (!candidate.alone) continue;
      // The first word after it, which must name a code, no other code between.
      auto word = std::lower_bound(words.begin(), words.end(), candidate.end,
                                   [](const PhraseHit& hit, size_t at) { return hit.begin < at; });
      if (word == words.end() || word->kind != kinds.strong || word->begin - candidate.end > kNear)
        continue;
      if (c + 1 < candidates.size() && candidates[c + 1].begin < word->begin) continue;
      if (LineBreaks(lowered, candidate.end, word->begin) != 1) continue;
      const size_t lineStart = lowered.rfind(u'\n', word->begin) + 1;
      if (!PointsAbove(std::u16string_view(lowered).substr(lineStart, word->begin - lineStart)))
        continue;
      if (!found.empty() && found != candidate.value) return {};
      found = candidate.value;
    }
    return found;
  }

  // Whether the words before a code word at the start of a line point at the
  // code above: "Enter this", "is your", "以上为您的"; not "Never share your".
  static bool PointsAbove(std::u16string_view lead) {
    while (!lead.empty() && lead.back() == u' ') lead.remove_suffix(1);
    if (lead.empty()) return true;
    if (lead.size() > 25) return false;
    for (std::u16string_view pointer :
         {u"this", u"is your", u"is the", u"above", u"enter the", u"use the", u"为您的",
          u"是您的", u"为你的", u"是你的", u"此", u"该"}) {
      if (!lead.ends_with(pointer)) continue;
      const size_t before = lead.size() - pointer.size();
      if (before == 0 || !verification::IsWordLetter(lead[before - 1])) return true;
    }
    return false;
  }
};

// A subject saying that a code or a link has expired: the mail gives none.
bool AnnouncesExpiry(const CodeText& subject) {
  bool expired = false, link = false;
  for (const PhraseHit& hit : Others().Find(subject.lowered)) {
    expired |= hit.kind == kExpired;
    link |= hit.kind == kLinkWord;
  }
  const CodeKinds& kinds = Kinds();
  const bool code =
      std::any_of(subject.words.begin(), subject.words.end(), [&](const PhraseHit& hit) {
        return hit.kind == kinds.strong || hit.kind == kinds.confirm ||
               hit.kind == kinds.access || hit.kind == kinds.weak;
      });
  return expired && (link || code);
}

// The mail with each link text that asks its action in a language the link
// table lacks followed by the English words for it, which that table reads.
VisibleMail WithGlossedLinks(VisibleMail mail) {
  for (verification::MailLink& link : mail.links) {
    if (!link.fromAnchor) continue;
    for (const PhraseHit& hit : Others().Find(verification::LowerForMatch(link.text))) {
      const std::u16string_view english = EnglishOf(hit.kind);
      if (english.empty()) continue;
      link.text += u' ';
      link.text += english;
      break;
    }
  }
  return mail;
}

}  // namespace

std::string FindVerificationCode(const std::string& subject, const std::string& content) {
  const CodeText subjectText(verification::ReadPlainText(DecodeCodePage(subject, kCodePageGbk)));
  if (AnnouncesExpiry(subjectText)) return {};
  const CodeText contentText(verification::ReadVisibleMail(DecodeCodePage(content, kCodePageGbk)));
  const MailKind kind = verification::ReadMailKind(subjectText.words, contentText.words);
  const std::u16string fromContent = contentText.Choose(kind);
  const std::u16string fromSubject = subjectText.Choose(kind);
  // The subject and the content naming different codes: no telling which.
  if (!fromContent.empty() && !fromSubject.empty() && fromContent != fromSubject) return {};
  return EncodeCodePage(fromContent.empty() ? fromSubject : fromContent, kCodePageGbk);
}

std::string FindVerificationLink(const std::string& subject, const std::string& content) {
  const CodeText subjectText(verification::ReadPlainText(DecodeCodePage(subject, kCodePageGbk)));
  if (AnnouncesExpiry(subjectText)) return {};
  const VisibleMail mail =
      WithGlossedLinks(verification::ReadVisibleMail(DecodeCodePage(content, kCodePageGbk)));
  const bool alert =
      verification::IsAlertMail(subjectText.lowered, verification::LowerForMatch(mail.text));
  return EncodeCodePage(verification::ChooseLink(mail, alert), kCodePageGbk);
}

}  // namespace mailvane
