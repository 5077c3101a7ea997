// The one-time code of a mail. Candidates are read from the visible text by
// their shape alone (4 to 8 digits or capitals, in groups or with a hyphen),
// dropped by what touches them (prices, dates, versions, URLs), and kept only
// near a word that names a code ("验证码", "code", "Bestätigungscode") with
// no trap word ("订单", "order", "phone") closer to them than that word.
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "service/Verification.h"

namespace mailvane::verification {

namespace {

enum CodeWord : int {
  kStrongWord,   // names a one-time code
  kSoftWord,     // names a code, but also a meeting's passcode or a card's PIN
  kConfirmWord,  // "confirmation code": a sign-up's, or a booking's
  kAccessWord,   // "access code": a sign-in's, a meeting's or a door's
  kWeakWord,     // "code" alone: enough in a mail about signing in
  kTrapWord,     // what a number after it is instead: order, phone, price
  kBookingWord,  // makes a code word after it a booking's, not a sign-in's
  kSignInWord,   // the mail is about signing in or up, or a reset
  kMeetingWord,  // the mail invites to a meeting
};

std::vector<Phrase> CodeWords() {
  std::vector<Phrase> words;
  auto add = [&](int kind, std::initializer_list<std::u16string_view> texts) {
    for (std::u16string_view text : texts) words.push_back(Phrase{text, kind});
  };
  add(kStrongWord,
      {u"verification code", u"verify code", u"verification pin", u"security code", u"login code", u"log-in code", u"log in code",
       u"sign-in code", u"sign in code", u"signin code", u"sign-up code", u"signup code",
       u"authentication code", u"one-time code", u"one time code",
       u"onetime code", u"one-time password", u"one time password", u"one-time passcode",
       u"one time passcode", u"one-time pin", u"otp", u"2fa code", u"two-factor code",
       u"2-step verification code", u"single-use code", u"temporary code", u"magic code",
       u"reset code", u"password reset code", u"recovery code", u"activation code",
       u"validation code", u"email code", u"e-mail code", u"device code", u"two-step code",
       u"2-step code", u"two-step verification code", u"verification number", u"login pin",
       u"sign-in pin",
       // German
       u"bestätigungscode", u"verifizierungscode", u"sicherheitscode", u"einmalcode",
       u"anmeldecode", u"aktivierungscode", u"einmalpasswort", u"prüfcode",
       u"bestätigungs-code", u"verifizierungs-code",
       // German: a bank's one-time transaction number
       u"ihre tan", u"die tan", u"mtan", u"mobiletan", u"smstan", u"sms-tan", u"pushtan",
       u"push-tan", u"tan-nummer",
       // French
       u"code de vérification", u"code de verification",
       u"code de sécurité", u"code à usage unique",
       u"code de connexion", u"code d'activation", u"code de validation", u"code temporaire",
       u"mot de passe à usage unique",
       // Spanish, Portuguese, Italian
       u"código de verificación", u"codigo de verificacion",
       u"código de seguridad", u"código de un solo uso",
       u"código de activación", u"código de inicio de sesión", u"código temporal",
       u"código de verificação", u"codice di verifica", u"clave de verificación",
       u"clave dinámica", u"clave de seguridad", u"clave temporal", u"clave de un solo uso",
       u"código de segurança", u"código de autenticação", u"código de ativação",
       u"código de login", u"codice di sicurezza", u"codice di autenticazione",
       u"codice temporaneo", u"codice monouso", u"codice otp",
       // Turkish
       u"doğrulama kodu", u"doğrulama kodunuz", u"doğrulama kodunu", u"doğrulama kodunuzu",
       u"güvenlik kodu", u"güvenlik kodunuz", u"giriş kodu", u"giriş kodunuz", u"onay kodu",
       u"onay kodunuz", u"tek kullanımlık şifre", u"tek kullanımlık şifreniz",
       // Indonesian
       u"kode verifikasi", u"kode keamanan", u"kode masuk", u"kode aktivasi",
       u"kode konfirmasi",
       // Vietnamese
       u"mã xác thực", u"mã xác minh", u"mã xác nhận", u"mã bảo mật", u"mã đăng nhập",
       u"mã kích hoạt",
       // Japanese
       u"認証コード", u"ワンタイムパスワード", u"ワンタイムコード",
       u"セキュリティコード", u"検証コード", u"認証番号", u"ログインコード",
       // Russian
       u"код подтверждения", u"проверочный код", u"код проверки", u"одноразовый код",
       u"одноразовый пароль", u"код безопасности", u"код для входа",
       u"код активации", u"код верификации",
       // Chinese
       u"验证码", u"校验码", u"动态码", u"安全码", u"登录码", u"动态密码",
       u"一次性密码", u"验证代码", u"驗證碼", u"校驗碼", u"認證碼", u"安全代码",
       u"动态口令", u"激活码", u"認証碼", u"验证號碼"});
  add(kConfirmWord, {u"confirmation code", u"confirm code", u"code de confirmation",
                     u"código de confirmación", u"código de confirmação", u"codice di conferma",
                     u"確認コード", u"确认码", u"确认代码"});
  add(kAccessWord, {u"access code", u"zugangscode", u"code d'accès", u"code d’accès",
                    u"código de acceso", u"код доступа", u"clave de acceso", u"código de acesso",
                    u"codice di accesso"});
  add(kSoftWord, {u"passcode", u"pass code", u"pin", u"pin code", u"security pin",
                  u"パスコード", u"暗证码"});
  add(kWeakWord, {u"code", u"código", u"codigo", u"codice", u"コード", u"код", u"kod", u"kode",
                  u"kodu", u"kodunuz", u"kodunu"});
  add(kTrapWord,
      {// words that hold "code" but name another code
       u"zip code", u"postal code", u"post code", u"postcode", u"promo code",
       u"promotional code", u"promotion code", u"coupon code", u"discount code",
       u"voucher code", u"gift code", u"gift card code", u"referral code", u"invite code",
       u"invitation code", u"qr code", u"bar code", u"barcode", u"source code", u"area code",
       u"country code", u"error code", u"status code", u"response code", u"tracking code",
       u"product code", u"item code", u"color code", u"colour code", u"dress code",
       u"code of conduct", u"tax code", u"swift code", u"bank code", u"sort code",
       u"booking code", u"reservation code", u"pickup code", u"pick-up code", u"redeem code",
       u"redemption code", u"confirmation number", u"reference code", u"ref code",
       u"ticket code", u"case code", u"customer code", u"member code", u"delivery code",
       u"order code", u"store code", u"gate code", u"door code", u"parking code",
       u"parking", u"wifi", u"wi-fi", u"停车", u"checkout", u"shipping", u"shop", u"free",
       u"cart", u"包邮", u"下单", u"activation key", u"license key",
       u"product key", u"auth code", u"authorization code", u"authorisation code",
       u"approval code", u"code postal", u"código postal", u"codigo postal", u"code promo",
       u"code de réduction", u"código promocional", u"código de descuento", u"gutscheincode",
       u"rabattcode", u"クーポンコード", u"промокод", u"邮编", u"邮政编码", u"区号", u"二维码",
       u"条形码", u"条码", u"优惠码", u"兑换码", u"邀请码", u"取件码", u"提货码", u"券码",
       u"推荐码", u"折扣码", u"礼品码", u"郵便番号", u"〒", u"индекс", u"postleitzahl", u"plz",
       // what a number beside it is instead
       u"order", u"orders", u"order number", u"order no", u"order id", u"invoice", u"receipt",
       u"tracking", u"tracking number", u"shipment", u"parcel", u"reference", u"ref",
       u"transaction", u"transaction id", u"account number", u"acct", u"card", u"card number",
       u"ending in", u"ending with", u"ends in", u"amount", u"total", u"subtotal", u"price",
       u"paid", u"balance", u"phone", u"phone number", u"tel", u"telephone", u"fax",
       u"call", u"call us", u"hotline", u"contact", u"whatsapp", u"version", u"ver", u"build",
       u"release", u"model", u"serial", u"serial number", u"sku", u"item", u"qty",
       u"quantity", u"isbn", u"id", u"member id", u"customer id", u"customer number",
       u"user id", u"uid", u"ticket", u"case number", u"room", u"seat", u"gate", u"suite",
       u"street", u"avenue", u"ave", u"road", u"floor", u"po box", u"apt", u"copyright",
       u"promo", u"coupon", u"discount", u"voucher", u"off", u"save", u"sale", u"points",
       u"miles", u"usd", u"rmb", u"cny", u"eur", u"inr", u"rs", u"extension", u"ext",
       u"meeting id", u"webinar id", u"conference id", u"dial-in", u"dial in",
       u"订单", u"订单号", u"订单编号", u"单号", u"运单", u"运单号", u"快递", u"物流", u"包裹",
       u"发票", u"流水", u"流水号", u"交易", u"交易号", u"金额", u"价格", u"合计", u"总计",
       u"总价", u"实付", u"应付", u"付款", u"余额", u"电话", u"手机", u"手机号", u"客服",
       u"热线", u"致电", u"拨打", u"联系", u"传真", u"版本", u"编号", u"工号", u"会员号",
       u"卡号", u"尾号", u"身份证", u"房间", u"座位", u"地址", u"积分", u"会议号",
       u"bestellnummer", u"bestellung", u"rechnung", u"rechnungsnummer", u"sendungsnummer",
       u"sendung", u"telefon", u"betrag", u"summe", u"gesamt", u"preis", u"kundennummer",
       u"auftragsnummer", u"commande", u"numéro de commande", u"facture", u"téléphone", u"tél",
       u"montant", u"prix", u"suivi", u"colis", u"pedido", u"número de pedido", u"factura",
       u"teléfono", u"importe", u"precio", u"seguimiento", u"envío", u"注文番号", u"注文",
       u"電話", u"電話番号", u"金額", u"合計", u"請求", u"価格", u"追跡番号",
       u"お問い合わせ番号", u"会員番号", u"заказ", u"номер заказа", u"телефон", u"тел",
       u"сумма", u"итого", u"цена", u"трек", u"счет", u"счёт", u"версия",
       // Turkish
       u"sipariş", u"siparişiniz", u"sipariş numarası", u"sipariş numaranız", u"kargo",
       u"takip kodu", u"takip kodunuz", u"takip numarası", u"fatura", u"tutar", u"toplam",
       u"indirim kodu", u"kupon kodu",  // and "telefon", as in German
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
  add(kBookingWord,
      {u"booking", u"reservation", u"flight", u"itinerary", u"hotel", u"check-in",
       u"pickup", u"pick-up", u"parcel locker", u"预订", u"预定", u"航班", u"机票", u"酒店",
       u"车次", u"取件", u"取餐", u"提货", u"reservierung", u"buchung", u"réservation",
       u"reserva", u"予約", u"бронирования", u"бронь", u"appointment", u"预约", u"rendez-vous",
       u"termin", u"cita", u"診察"});
  return words;
}

// Words that show a mail is about signing in, signing up or a reset, so
// that "code" alone can be trusted.
void AddSignInWords(std::vector<Phrase>& words) {
  for (std::u16string_view text :
       {u"verify", u"verification", u"verifying", u"confirm", u"confirmation", u"sign in",
        u"sign-in", u"signin", u"log in", u"log-in", u"login", u"logging in", u"signing in",
        u"sign up", u"sign-up", u"signup", u"register", u"registration", u"password",
        u"reset", u"authenticate", u"authentication", u"two-factor", u"2-step", u"two-step",
        u"2fa", u"one-time", u"security", u"account", u"identity", u"email address",
        u"new device", u"验证", u"登录", u"登陆", u"注册", u"密码", u"身份", u"安全", u"账号",
        u"帐号", u"账户", u"帐户", u"绑定", u"确认", u"找回", u"认证", u"bestätigen",
        u"bestätigung", u"anmelden", u"anmeldung", u"passwort", u"konto", u"registrierung",
        u"verifizierung", u"sicherheit", u"vérification", u"vérifier", u"confirmer",
        u"connexion", u"mot de passe", u"compte", u"inscription", u"sécurité", u"verificar",
        u"verificación", u"confirmar", u"iniciar sesión", u"contraseña", u"cuenta", u"registro",
        u"seguridad", u"認証", u"ログイン", u"確認", u"パスワード", u"登録", u"本人",
        u"アカウント", u"вход", u"подтверждения", u"подтвердить", u"пароль", u"аккаунт",
        u"регистрации", u"учетной записи", u"безопасности", u"entrar", u"conta", u"senha",
        u"acesso", u"verificação", u"accesso", u"accedi", u"giriş", u"hesap", u"hesabınız",
        u"hesabınıza", u"şifre", u"doğrulama", u"verifikasi", u"masuk", u"akun",
        u"kata sandi", u"đăng nhập", u"tài khoản", u"mật khẩu", u"xác thực", u"xác minh"})
    words.push_back(Phrase{text, kSignInWord});
}

// Words of a meeting invitation, whose "passcode" is no one-time code.
void AddMeetingWords(std::vector<Phrase>& words) {
  for (std::u16string_view text :
       {u"meeting id", u"zoom", u"webinar", u"dial-in", u"dial in", u"join meeting",
        u"join the meeting", u"teams meeting", u"conference call", u"会议号", u"会议id",
        u"腾讯会议", u"加入会议", u"会议密码", u"入会", u"besprechung", u"réunion",
        u"reunión", u"ミーティング", u"会議", u"конференц"})
    words.push_back(Phrase{text, kMeetingWord});
}

// Every word list in one, so a text is searched once.
std::vector<Phrase> AllWords() {
  std::vector<Phrase> words = CodeWords();
  AddSignInWords(words);
  AddMeetingWords(words);
  return words;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsAlnum(char16_t c) { return IsDigit(c) || IsUpper(c) || IsLower(c); }

// A run of ASCII letters and digits.
struct Atom {
  size_t begin;
  size_t end;
  bool lower = false;
  bool upper = false;
  bool digit = false;
  size_t size() const { return end - begin; }
  bool OnlyDigits() const { return digit && !lower && !upper; }
  bool OnlyCapitals() const { return upper && !lower && !digit; }
};

std::vector<Atom> ReadAtoms(std::u16string_view text) {
  std::vector<Atom> atoms;
  for (size_t i = 0; i < text.size();) {
    if (!IsAlnum(text[i])) {
      ++i;
      continue;
    }
    Atom atom{i, i};
    while (i < text.size() && IsAlnum(text[i])) {
      atom.digit |= IsDigit(text[i]);
      atom.upper |= IsUpper(text[i]);
      atom.lower |= IsLower(text[i]);
      ++i;
    }
    atom.end = i;
    // Words in small letters are never part of a code; what they touch
    // is checked on the text itself.
    if (!atom.lower) atoms.push_back(atom);
  }
  return atoms;
}

// Atoms joined by single hyphens ("G-482913", "2024-05-01").
struct Word {
  size_t firstAtom;
  size_t lastAtom;  // inclusive
};

std::vector<Word> ReadWords(std::u16string_view text, const std::vector<Atom>& atoms) {
  std::vector<Word> words;
  for (size_t i = 0; i < atoms.size();) {
    size_t last = i;
    while (last + 1 < atoms.size() && atoms[last].end + 1 == atoms[last + 1].begin &&
           text[atoms[last].end] == u'-')
      ++last;
    words.push_back(Word{i, last});
    i = last + 1;
  }
  return words;
}

// The code a single word stands for, or nothing.
bool WordIsCode(std::u16string_view text, const std::vector<Atom>& atoms, const Word& word) {
  const size_t hyphens = word.lastAtom - word.firstAtom;
  if (hyphens > 1) return false;
  size_t length = 0;
  bool digit = false;
  for (size_t a = word.firstAtom; a <= word.lastAtom; ++a) {
    if (atoms[a].lower) return false;
    length += atoms[a].size();
    digit |= atoms[a].digit;
  }
  if (!digit || length < 4 || length > 8) return false;
  if (hyphens == 0) return true;
  const Atom& left = atoms[word.firstAtom];
  const Atom& right = atoms[word.lastAtom];
  // "482-913" and "4829-1357" are codes; "123-4567" is a phone number.
  if (left.OnlyDigits() && right.OnlyDigits()) return left.size() == right.size();
  // A short letter prefix ("G-482913"); "XXXX-1234" masks a card.
  if (left.OnlyCapitals()) {
    if (left.size() > 3) return false;
    const bool masked = left.size() > 1 && text.substr(left.begin, left.size()) ==
                                               std::u16string(left.size(), u'X');
    return right.digit && !masked;
  }
  return !right.OnlyCapitals();
}

bool IsCjkUnit(char16_t c) {
  static constexpr std::u16string_view kUnits =
      u"年月日号號时時分秒元円块塊个個次天人条件位万亿米克度楼樓室层層期届名张份笔家款折周週";
  return kUnits.find(c) != std::u16string_view::npos;
}

// Words written after a number that make it an amount or a time.
bool IsUnitWord(std::u16string_view lowered) {
  static constexpr std::u16string_view kUnits[] = {
      u"usd", u"rmb", u"cny", u"eur", u"gbp", u"jpy", u"hkd", u"inr", u"kg", u"km", u"mb",
      u"gb", u"kb", u"px", u"pt", u"am", u"pm", u"days", u"day", u"hours", u"hour", u"hrs",
      u"minutes", u"minute", u"mins", u"min", u"seconds", u"second", u"secs", u"sec",
      u"points", u"pts", u"miles", u"items", u"pcs", u"yuan", u"dollars", u"euros", u"ms"};
  for (std::u16string_view unit : kUnits)
    if (lowered == unit) return true;
  return false;
}

// Whether what touches the span [begin, end) makes it something else than a
// code: a price, a decimal, a time, a date, a path, an address, a masked number.
bool TouchesSomethingElse(std::u16string_view text, std::u16string_view lowered, size_t begin,
                          size_t end) {
  const char16_t before = begin > 0 ? text[begin - 1] : u' ';
  const char16_t before2 = begin > 1 ? text[begin - 2] : u' ';
  const char16_t after = end < text.size() ? text[end] : u' ';
  const char16_t after2 = end + 1 < text.size() ? text[end + 1] : u' ';
  static constexpr std::u16string_view kBadBefore =
      u"#$+/\\=&%_@*~^|\u00A3\u00A5\u20AC\u2116\u00A7\u00A9\u00AE";
  static constexpr std::u16string_view kBadAfter =
      u"%@/\\=&_#*+$\u00B0\u2103\u00A3\u00A5\u20AC\u00AE\u2122";
  if (kBadBefore.find(before) != std::u16string_view::npos) return true;
  if (kBadAfter.find(after) != std::u16string_view::npos) return true;
  if ((before == u'.' || before == u',') && IsAlnum(before2)) return true;
  if ((before == u':' || before == u'-') && IsDigit(before2)) return true;
  if (before == u'-' && IsAlnum(before2)) return true;
  if (before == u')' || (before == u' ' && before2 == u')')) return true;
  if ((after == u'.' || after == u',' || after == u':' || after == u'-') && IsAlnum(after2))
    return true;
  // A date's year: "May 1, 2024".
  if (before == u' ' && before2 == u',' && begin > 2 && IsDigit(text[begin - 3])) return true;
  // A unit after it, with or without a space between.
  size_t next = end;
  if (next < text.size() && text[next] == u' ') ++next;
  if (next < text.size() && IsCjkUnit(text[next])) return true;
  if (next < text.size() && IsLower(lowered[next]) && (next > end || !IsAlnum(text[next]))) {
    size_t wordEnd = next;
    while (wordEnd < text.size() && IsLower(lowered[wordEnd]) && wordEnd - next < 10) ++wordEnd;
    if (IsUnitWord(lowered.substr(next, wordEnd - next))) return true;
  }
  // A masked number before it: "138****8000", "**** 1234", "XXXX 1234".
  size_t prev = begin;
  if (prev > 0 && text[prev - 1] == u' ') --prev;
  if (prev > 0 && (text[prev - 1] == u'*' || text[prev - 1] == u'X' || text[prev - 1] == u'x' ||
                   text[prev - 1] == 0x2022))
    if (prev > 1 && text[prev - 2] == text[prev - 1]) return true;
  // A currency written before it: "RMB 4829", "USD4829".
  if (prev >= 3) {
    size_t wordBegin = prev;
    while (wordBegin > 0 && prev - wordBegin < 4 && IsLower(lowered[wordBegin - 1])) --wordBegin;
    if (wordBegin < prev && (wordBegin == 0 || !IsAlnum(text[wordBegin - 1]))) {
      const std::u16string_view word = lowered.substr(wordBegin, prev - wordBegin);
      for (std::u16string_view currency : {u"usd", u"rmb", u"cny", u"eur", u"gbp", u"jpy",
                                           u"hkd", u"inr", u"rs", u"us", u"chf", u"rub"})
        if (word == currency) return true;
    }
  }
  return false;
}

// 1900 to 2099, written alone: more often a year than a code.
bool LooksLikeYear(std::u16string_view value) {
  return value.size() == 4 && ((value[0] == u'1' && value[1] == u'9') ||
                               (value[0] == u'2' && value[1] == u'0'));
}

// Whether a sentence ends between two places: "2024. You will need a code".
bool SentenceEnds(std::u16string_view text, size_t begin, size_t end) {
  static constexpr std::u16string_view kEnds = u".!?;\u3002\uFF01\uFF1F\uFF1B";
  for (size_t i = begin; i < end; ++i)
    if (kEnds.find(text[i]) != std::u16string_view::npos) return true;
  return false;
}

// Whether the words right before a candidate present it: "is", ":", "为".
bool AfterLinkWord(std::u16string_view text, size_t begin) {
  size_t end = begin;
  while (end > 0 && text[end - 1] == u' ') --end;
  static constexpr std::u16string_view kLinks[] = {u"is", u":", u"为", u"是", u"est", u"ist",
                                                   u"es", u"lautet", u"は", u"—", u"-"};
  for (std::u16string_view link : kLinks) {
    if (end < link.size() || text.substr(end - link.size(), link.size()) != link) continue;
    const size_t before = end - link.size();
    if (link.size() > 1 && before > 0 && IsAlnum(text[before - 1])) continue;
    return true;
  }
  return false;
}

// Whether a candidate stands on a line of its own, or right after a colon.
bool StandsAlone(std::u16string_view text, size_t begin, size_t end) {
  size_t b = begin;
  while (b > 0 && text[b - 1] == u' ') --b;
  size_t e = end;
  while (e < text.size() && text[e] == u' ') ++e;
  const bool lineEnds = e == text.size() || text[e] == u'\n';
  return lineEnds && (b == 0 || text[b - 1] == u'\n' || text[b - 1] == u':');
}

}  // namespace

std::vector<CodeCandidate> ReadCodeCandidates(std::u16string_view text,
                                              std::u16string_view lowered,
                                              const std::vector<MailLink>& links) {
  const std::vector<Atom> atoms = ReadAtoms(text);
  const std::vector<Word> words = ReadWords(text, atoms);
  std::vector<CodeCandidate> candidates;
  // Written URLs, in order, so each candidate checks only those near it.
  std::vector<MailLink> urls;
  for (const MailLink& link : links)
    if (!link.fromAnchor) urls.push_back(link);
  size_t nextUrl = 0;

  auto consider = [&](size_t begin, size_t end, std::u16string value, bool mixed) {
    while (nextUrl < urls.size() && urls[nextUrl].end <= begin) ++nextUrl;
    if (nextUrl < urls.size() && urls[nextUrl].begin <= begin && end <= urls[nextUrl].end) return;
    if (TouchesSomethingElse(text, lowered, begin, end)) return;
    candidates.push_back(
        CodeCandidate{begin, end, std::move(value), mixed, StandsAlone(text, begin, end)});
  };

  for (size_t w = 0; w < words.size();) {
    // A group: single-atom digit words apart by a few spaces ("482 913"),
    // or by line breaks when each is one digit (digits in boxes).
    auto simpleDigits = [&](size_t k) {
      return words[k].firstAtom == words[k].lastAtom && atoms[words[k].firstAtom].OnlyDigits();
    };
    size_t last = w;
    bool breaks = false;
    if (simpleDigits(w)) {
      while (last + 1 < words.size() && simpleDigits(last + 1)) {
        const size_t gapBegin = atoms[words[last].lastAtom].end;
        const size_t gapEnd = atoms[words[last + 1].firstAtom].begin;
        if (gapEnd - gapBegin > 3) break;
        bool blank = true;
        for (size_t i = gapBegin; i < gapEnd; ++i) {
          if (text[i] == u'\n') breaks = true;
          else if (text[i] != u' ') blank = false;
        }
        if (!blank) break;
        ++last;
      }
    }
    if (last > w) {
      const size_t size = atoms[words[w].firstAtom].size();
      size_t total = 0;
      bool even = true;
      std::u16string value;
      for (size_t k = w; k <= last; ++k) {
        const Atom& atom = atoms[words[k].firstAtom];
        even &= atom.size() == size;
        total += atom.size();
        value.append(text.substr(atom.begin, atom.size()));
      }
      if (even && total >= 4 && total <= 8 && (!breaks || size == 1))
        consider(atoms[words[w].firstAtom].begin, atoms[words[last].lastAtom].end,
                 std::move(value), false);
      w = last + 1;
      continue;
    }
    const Word& word = words[w];
    if (WordIsCode(text, atoms, word)) {
      const size_t begin = atoms[word.firstAtom].begin;
      const size_t end = atoms[word.lastAtom].end;
      bool mixed = false;
      for (size_t a = word.firstAtom; a <= word.lastAtom; ++a) mixed |= atoms[a].upper;
      consider(begin, end, std::u16string(text.substr(begin, end - begin)), mixed);
    }
    ++w;
  }
  return candidates;
}

namespace {

struct Gap {
  size_t marks = 0;   // characters other than spaces and line breaks
  size_t breaks = 0;  // runs of line breaks
};

Gap MeasureGap(std::u16string_view text, size_t begin, size_t end) {
  Gap gap;
  bool inBreak = false;
  for (size_t i = begin; i < end; ++i) {
    if (text[i] == u'\n') {
      if (!inBreak) ++gap.breaks;
      inBreak = true;
    } else {
      inBreak = false;
      if (text[i] != u' ') ++gap.marks;
    }
  }
  return gap;
}

bool SameLine(std::u16string_view text, size_t begin, size_t end) {
  return text.substr(begin, end - begin).find(u'\n') == std::u16string_view::npos;
}

struct Scored {
  std::u16string value;
  int score;
};

// The words of one text, sorted out for the candidates of that text.
struct TextWords {
  std::vector<PhraseHit> codeWords;  // by position, booking codes left out
  std::vector<PhraseHit> traps;
};

TextWords SortWords(std::u16string_view text, const std::vector<PhraseHit>& hits,
                    const MailKind& kind) {
  TextWords sorted;
  size_t lastBooking = std::u16string_view::npos;
  for (const PhraseHit& hit : hits) {
    switch (hit.kind) {
      case kBookingWord:
        lastBooking = hit.end;
        sorted.traps.push_back(hit);
        break;
      case kTrapWord:
        sorted.traps.push_back(hit);
        break;
      case kSignInWord:
      case kMeetingWord:
        break;
      default:
        if ((hit.kind == kSoftWord || hit.kind == kAccessWord) && kind.meeting) break;
        if (hit.kind == kConfirmWord && kind.booking) break;
        // "Your booking confirmation code": a booking's code.
        if (lastBooking != std::u16string_view::npos && hit.begin >= lastBooking &&
            hit.begin - lastBooking <= 30 && SameLine(text, lastBooking, hit.begin))
          break;
        sorted.codeWords.push_back(hit);
        break;
    }
  }
  return sorted;
}

// The score of a candidate from the code word nearest before it and the one
// right after it; 0 when no code word claims it.
int ScoreCandidate(std::u16string_view text, const TextWords& words,
                   const std::vector<CodeCandidate>& candidates, size_t index, bool signInMail) {
  const CodeCandidate& candidate = candidates[index];
  // A trap word shortly before the code word on its line: "order code".
  auto trapBeforeWord = [&](const PhraseHit& word) {
    auto next = std::lower_bound(words.traps.begin(), words.traps.end(), word.begin,
                                 [](const PhraseHit& hit, size_t at) { return hit.begin < at; });
    if (next == words.traps.begin()) return false;
    const PhraseHit& trap = *(next - 1);
    return trap.end <= word.begin && word.begin - trap.end <= 20 &&
           SameLine(text, trap.end, word.begin);
  };
  // A trap word shortly after the candidate on its line: "at checkout".
  auto trapAfterOnLine = [&](size_t from) {
    auto next = std::lower_bound(words.traps.begin(), words.traps.end(), from,
                                 [](const PhraseHit& hit, size_t at) { return hit.begin < at; });
    return next != words.traps.end() && next->begin - from <= 40 &&
           SameLine(text, from, next->begin);
  };
  // Whether the code word may claim the candidate; `gap` lies between them.
  auto accepts = [&](const PhraseHit& word, const Gap& gap) {
    const bool weak =
        word.kind == kWeakWord || word.kind == kSoftWord || word.kind == kAccessWord;
    // Letters and digits mixed: "code" alone could be a promotion's.
    if (candidate.mixed && word.kind == kWeakWord) return false;
    if (!weak || signInMail) return true;
    // "Your code is 482913" in a mail that says nothing more; a PIN alone
    // is as often a card's.
    return word.kind != kSoftWord && !LooksLikeYear(candidate.value) &&
           !trapAfterOnLine(candidate.end) && gap.marks <= 3 && gap.breaks == 0 && !candidate.mixed && !trapBeforeWord(word);
  };
  auto bonus = [&](const PhraseHit& word) { return word.kind == kWeakWord ? 0 : 15; };
  // A trap word closer to the candidate than the code word, and close to it,
  // with no number of its own between them ("card ending 7731 is 718264").
  auto trapBetween = [&](size_t from, size_t to) {
    auto first = std::lower_bound(words.traps.begin(), words.traps.end(), from,
                                  [](const PhraseHit& hit, size_t at) { return hit.begin < at; });
    for (auto trap = first; trap != words.traps.end(); ++trap) {
      if (trap->end > to) break;
      const std::u16string_view gap = text.substr(trap->end, to - trap->end);
      const bool ownNumber =
          std::find_if(gap.begin(), gap.end(), [](char16_t c) { return IsDigit(c); }) != gap.end();
      if (!ownNumber && MeasureGap(text, trap->end, to).marks <= 15) return true;
    }
    return false;
  };
  // Another candidate of another value between the code word and this one,
  // unless a trap word claims it ("card ending 7731").
  auto otherBetween = [&](size_t from, size_t to) {
    auto first = std::lower_bound(
        candidates.begin(), candidates.end(), from,
        [](const CodeCandidate& other, size_t at) { return other.begin < at; });
    for (auto other = first; other != candidates.end() && other->end <= to; ++other)
      if (other->value != candidate.value &&
          !trapBetween(other->begin > 60 ? other->begin - 60 : 0, other->begin))
        return true;
    return false;
  };

  int best = 0;
  // The nearest code word before it.
  auto before = std::upper_bound(words.codeWords.begin(), words.codeWords.end(), candidate.begin,
                                 [](size_t at, const PhraseHit& hit) { return at < hit.end; });
  if (before != words.codeWords.begin()) {
    const PhraseHit& word = *(before - 1);
    const Gap gap = candidate.begin - word.end <= 400 ? MeasureGap(text, word.end, candidate.begin)
                                                      : Gap{400, 0};
    if (candidate.begin - word.end <= 400 && accepts(word, gap)) {
      const size_t reach = candidate.alone ? 90 : (AfterLinkWord(text, candidate.begin) && gap.breaks == 0) ? 75 : 45;
      if (gap.marks <= reach && gap.breaks <= 3 && !trapBetween(word.end, candidate.begin) &&
          !otherBetween(word.end, candidate.begin)) {
        best = 100 - static_cast<int>(gap.marks) - 8 * static_cast<int>(gap.breaks) +
               bonus(word) + (candidate.alone ? 10 : 0);
      }
    }
  }
  // A code word right after it on the same line: "482913 is your code".
  auto after = std::lower_bound(words.codeWords.begin(), words.codeWords.end(), candidate.end,
                                [](const PhraseHit& hit, size_t at) { return hit.begin < at; });
  if (after != words.codeWords.end() && after->begin - candidate.end <= 100 &&
      SameLine(text, candidate.end, after->begin) &&
      accepts(*after, MeasureGap(text, candidate.end, after->begin))) {
    const Gap gap = MeasureGap(text, candidate.end, after->begin);
    size_t lineStart = candidate.begin;
    while (lineStart > 0 && candidate.begin - lineStart < 100 && text[lineStart - 1] != u'\n')
      --lineStart;
    if (gap.marks <= 25 && !SentenceEnds(text, candidate.end, after->begin) &&
        !trapBetween(candidate.end, after->begin) &&
        !trapBetween(lineStart, candidate.begin) && !otherBetween(candidate.end, after->begin))
      best = std::max(best, 90 - static_cast<int>(gap.marks) + bonus(*after));
  }
  return std::max(best, 0);
}

// Month names before which a year is a date's: "January 2025", "junio de 2025".
constexpr std::u16string_view kMonthNames[] = {
    u"january", u"february", u"march", u"april", u"may", u"june", u"july", u"august",
    u"september", u"october", u"november", u"december", u"jan", u"feb", u"mar", u"apr",
    u"jun", u"jul", u"aug", u"sep", u"sept", u"oct", u"nov", u"dec", u"januar", u"februar",
    u"märz", u"mai", u"juni", u"juli", u"oktober", u"dezember", u"janvier", u"février",
    u"mars", u"avril", u"juin", u"juillet", u"août", u"septembre", u"octobre", u"novembre",
    u"décembre", u"enero", u"febrero", u"marzo", u"abril", u"mayo", u"junio", u"julio",
    u"agosto", u"septiembre", u"octubre", u"noviembre", u"diciembre", u"janeiro",
    u"fevereiro", u"março", u"maio", u"junho", u"julho", u"setembro", u"outubro",
    u"novembro", u"dezembro", u"gennaio", u"febbraio", u"aprile", u"maggio", u"giugno",
    u"luglio", u"settembre", u"ottobre", u"dicembre"};

bool IsMonthName(std::u16string_view lowered) {
  return std::any_of(std::begin(kMonthNames), std::end(kMonthNames),
                     [&](std::u16string_view month) { return SameHeldWord(lowered, month); });
}

bool IsHeldLetter(char16_t c) { return IsWordLetter(c) || c == u'?'; }

// The word that ends right before `end`, spaces skipped; a short one only.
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

// The text with what only looks like a code made plain: a year after a
// month name ("since January 2025") turned into letters, and a dash box
// between digit boxes ("4 8 2 - 9 1 3") into a space. Positions stay.
std::u16string WithoutLookalikes(std::u16string_view seen, std::u16string_view lowered) {
  std::u16string text(seen);
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    if (!IsDigit(text[i]) || (i > 0 && IsDigit(text[i - 1]))) continue;
    size_t end = i;
    while (end < size && IsDigit(text[end])) ++end;
    if (LooksLikeYear(std::u16string_view(text).substr(i, end - i)) && YearOfMonth(lowered, i))
      std::fill(text.begin() + i, text.begin() + end, u'y');
    i = end - 1;
  }
  for (size_t i = 3; i + 3 < size; ++i) {
    if (text[i] == u'-' && text[i - 1] == u' ' && text[i + 1] == u' ' && IsDigit(text[i - 2]) &&
        IsDigit(text[i + 2]) && text[i - 3] == u' ' && (i + 3 == size || text[i + 3] == u' '))
      text[i] = u' ';
  }
  return text;
}

// Words after a number "code" shows that make it an offer's: "at checkout".
std::vector<Phrase> PromotionWords() {
  std::vector<Phrase> words;
  for (std::u16string_view text :
       {u"%", u"off", u"discount", u"checkout", u"promo", u"coupon", u"voucher", u"sale",
        u"free", u"order", u"orders", u"purchase", u"shop"})
    words.push_back(Phrase{text, 0});
  return words;
}

// Whether a promotion word stands in [from, from + reach) of the lowered
// text, in the sentence and on the line that run on at `from` unless
// `anySentence`.
bool PromotionWithin(std::u16string_view lowered, size_t from, size_t reach, bool anySentence) {
  static const PhraseIndex promotions(PromotionWords());
  const std::u16string_view rest = lowered.substr(from);
  const std::u16string_view span = rest.substr(0, std::min(reach, rest.size()));
  for (const PhraseHit& hit : promotions.Find(span)) {
    if (anySentence) return true;
    if (!SentenceEnds(span, 0, hit.begin) && MeasureGap(span, 0, hit.begin).breaks == 0)
      return true;
  }
  return false;
}

// How far apart a code and the words presenting it may stand; every look
// between them stays this short, so the finder stays linear.
constexpr size_t kNear = 200;

// "Here is the code to sign in:" and the code on a line of its own, in a
// sign-in mail: "code" names that code even when it holds letters, unless
// a promotion is written around it ("Your welcome code:" / "SAVE20" /
// "20% off your first order").
bool PresentsAlone(std::u16string_view lowered, const PhraseHit& word,
                   const CodeCandidate& candidate) {
  if (!candidate.alone || !candidate.mixed || candidate.begin - word.end > kNear) return false;
  if (SentenceEnds(lowered, word.end, candidate.begin)) return false;
  const Gap gap = MeasureGap(lowered, word.end, candidate.begin);
  if (gap.marks > 60 || gap.breaks > 2) return false;
  return !PromotionWithin(lowered, word.end, candidate.begin - word.end, true) &&
         !PromotionWithin(lowered, candidate.end, 80, true);
}

const CodeCandidate* FirstCandidateFrom(const std::vector<CodeCandidate>& candidates,
                                        size_t from) {
  auto next = std::lower_bound(
      candidates.begin(), candidates.end(), from,
      [](const CodeCandidate& candidate, size_t at) { return candidate.begin < at; });
  return next == candidates.end() ? nullptr : &*next;
}

// The code words as they count in this text: one right after a trap word
// is the trap's ("order confirmation code"); "code" with a promotion after
// its number is an offer's ("use code 482913 at checkout"); "code" presenting
// a code alone in a sign-in mail names it as surely as "verification code".
std::vector<PhraseHit> PresentedWords(std::u16string_view lowered,
                                      const std::vector<PhraseHit>& hits,
                                      const std::vector<CodeCandidate>& candidates,
                                      const MailKind& kind) {
  std::vector<PhraseHit> counted;
  for (size_t k = 0; k < hits.size(); ++k) {
    PhraseHit hit = hits[k];
    const bool codeWord =
        hit.kind == kConfirmWord || hit.kind == kAccessWord || hit.kind == kWeakWord;
    if (codeWord && k > 0 && hits[k - 1].kind == kTrapWord && hit.begin >= hits[k - 1].end &&
        hit.begin - hits[k - 1].end <= 1)
      continue;
    if (hit.kind == kWeakWord) {
      const CodeCandidate* next = FirstCandidateFrom(candidates, hit.end);
      if (next && PromotionWithin(lowered, next->end, 40, false)) continue;
      if (next && kind.signIn && PresentsAlone(lowered, hit, *next)) hit.kind = kStrongWord;
    }
    counted.push_back(hit);
  }
  return counted;
}

// Whether the words before a code word at the start of a line point at the
// code above: "Enter this", "is your", "以上为您的"; not "Never share your".
bool PointsAbove(std::u16string_view lead) {
  while (!lead.empty() && lead.back() == u' ') lead.remove_suffix(1);
  if (lead.empty()) return true;
  if (lead.size() > 25) return false;
  for (std::u16string_view pointer :
       {u"this", u"is your", u"is the", u"above", u"enter the", u"use the", u"为您的",
        u"是您的", u"为你的", u"是你的", u"此", u"该"}) {
    if (!lead.ends_with(pointer)) continue;
    const size_t before = lead.size() - pointer.size();
    if (before == 0 || !IsWordLetter(lead[before - 1])) return true;
  }
  return false;
}

// A code on a line of its own with the sentence naming it right under it:
// "284116" / "Enter this verification code in the app." Only when one code
// stands so.
std::u16string NamedOnNextLine(std::u16string_view lowered, const std::vector<PhraseHit>& hits,
                               const std::vector<CodeCandidate>& candidates) {
  std::u16string found;
  for (size_t c = 0; c < candidates.size(); ++c) {
    const CodeCandidate& candidate = candidates[c];
    if (!candidate.alone) continue;
    // The first word after it, which must name a code, no other code between.
    auto word = std::lower_bound(hits.begin(), hits.end(), candidate.end,
                                 [](const PhraseHit& hit, size_t at) { return hit.begin < at; });
    if (word == hits.end() || word->kind != kStrongWord || word->begin - candidate.end > kNear)
      continue;
    if (c + 1 < candidates.size() && candidates[c + 1].begin < word->begin) continue;
    if (MeasureGap(lowered, candidate.end, word->begin).breaks != 1) continue;
    const size_t lineStart = lowered.rfind(u'\n', word->begin) + 1;
    if (!PointsAbove(lowered.substr(lineStart, word->begin - lineStart))) continue;
    if (!found.empty() && found != candidate.value) return {};
    found = candidate.value;
  }
  return found;
}

// The code the code words claim most clearly among the candidates.
std::u16string ChooseClaimed(std::u16string_view text, const std::vector<CodeCandidate>& candidates,
                             const TextWords& words, bool signInMail, int* score) {
  if (candidates.empty() || words.codeWords.empty()) return {};
  std::vector<Scored> claims;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const int value = ScoreCandidate(text, words, candidates, i, signInMail);
    if (value > 0) claims.push_back(Scored{candidates[i].value, value});
  }
  // The best claim of each value, best values first.
  std::sort(claims.begin(), claims.end(), [](const Scored& a, const Scored& b) {
    return a.value != b.value ? a.value < b.value : a.score > b.score;
  });
  std::vector<Scored> scored;
  for (Scored& claim : claims)
    if (scored.empty() || scored.back().value != claim.value) scored.push_back(std::move(claim));
  if (scored.empty()) return {};
  std::sort(scored.begin(), scored.end(),
            [](const Scored& a, const Scored& b) { return a.score > b.score; });
  // Two codes claimed about as strongly: no way to tell which one is meant.
  if (scored.size() > 1 && scored[1].score + 15 > scored[0].score) return {};
  *score = scored[0].score;
  return scored[0].value;
}

enum ExpiryWord : int {
  kExpiredWord,  // the code or link no longer works
  kLinkNoun,     // names a link
};

std::vector<Phrase> ExpiryWords() {
  std::vector<Phrase> words;
  auto add = [&](int kind, std::initializer_list<std::u16string_view> texts) {
    for (std::u16string_view text : texts) words.push_back(Phrase{text, kind});
  };
  add(kExpiredWord, {u"expired", u"abgelaufen", u"expiré", u"expirado", u"caducado", u"scaduto",
                     u"已过期", u"已失效", u"已過期", u"期限切れ", u"истек", u"истёк"});
  add(kLinkNoun, {u"link", u"links", u"链接", u"連結", u"リンク", u"lien", u"enlace", u"ссылка",
                  u"ссылки", u"tautan", u"bağlantı", u"bağlantısı", u"liên kết"});
  return words;
}

}  // namespace

std::vector<PhraseHit> FindCodeWords(std::u16string_view lowered) {
  static const PhraseIndex words(AllWords());
  return words.Find(lowered);
}

MailKind ReadMailKind(const std::vector<PhraseHit>& subjectWords,
                      const std::vector<PhraseHit>& contentWords) {
  MailKind kind;
  for (const auto* words : {&subjectWords, &contentWords}) {
    for (const PhraseHit& hit : *words) {
      kind.signIn |= hit.kind == kSignInWord || hit.kind == kStrongWord;
      kind.meeting |= hit.kind == kMeetingWord;
      kind.booking |= hit.kind == kBookingWord;
    }
  }
  return kind;
}

std::u16string ChooseCode(std::u16string_view seen, std::u16string_view lowered,
                          const std::vector<MailLink>& links, const std::vector<PhraseHit>& hits,
                          const MailKind& kind, int* score) {
  *score = 0;
  const std::u16string text = WithoutLookalikes(seen, lowered);
  const std::vector<CodeCandidate> candidates = ReadCodeCandidates(text, lowered, links);
  const TextWords words = SortWords(text, PresentedWords(lowered, hits, candidates, kind), kind);
  const std::u16string chosen = ChooseClaimed(text, candidates, words, kind.signIn, score);
  return chosen.empty() && kind.signIn ? NamedOnNextLine(lowered, hits, candidates) : chosen;
}

bool AnnouncesExpiry(std::u16string_view loweredSubject,
                     const std::vector<PhraseHit>& subjectWords) {
  static const PhraseIndex expiryWords(ExpiryWords());
  bool expired = false, link = false;
  for (const PhraseHit& hit : expiryWords.Find(loweredSubject)) {
    expired |= hit.kind == kExpiredWord;
    link |= hit.kind == kLinkNoun;
  }
  const bool code = std::any_of(subjectWords.begin(), subjectWords.end(), [](const PhraseHit& hit) {
    return hit.kind == kStrongWord || hit.kind == kConfirmWord || hit.kind == kAccessWord ||
           hit.kind == kWeakWord;
  });
  return expired && (link || code);
}

}  // namespace mailvane::verification
