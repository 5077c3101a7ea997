#pragma once
// Finds, in a sign-up, sign-in or password-reset mail, the one-time code and
// the one link the user must follow, for the notification and its "copy code"
// button. Texts in and out are local text (code page 936); any bytes are
// taken, invalid ones included, and every step runs in time linear in the
// size of the mail; only the first 512K characters of visible text are read.
// When unsure the finders return nothing: a wrong code on the clipboard
// costs the user more than no code.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mailvane {

// The one-time code of the mail, as the user must type it: 4 to 8 digits or
// capital letters with at least one digit. A code written in groups
// ("482 913", "4 8 2 9 1 3") comes back without the spaces; a code written
// with one hyphen ("G-482913") keeps it, as it is typed that way. Full-width
// characters come back as ASCII. Empty when the mail gives no code, or when
// the candidates are not clearly one code.
std::string FindVerificationCode(const std::string& subject, const std::string& content);

// The http(s) link the mail asks the user to follow to verify, confirm,
// activate, sign in or reset, with HTML entities decoded and the scheme in
// small letters. Never an unsubscribe, help, privacy, social-media or
// app-store link, nor one without a token of its own (a site's menu link).
// Empty when no link is clearly that one.
std::string FindVerificationLink(const std::string& subject, const std::string& content);

// The steps the two finders share, open to the tests.
namespace verification {

// A link of the mail: where it goes, the text it shows, and where that text
// begins and ends in the visible text.
struct MailLink {
  std::u16string url;
  std::u16string text;
  size_t begin = 0;
  size_t end = 0;
  bool fromAnchor = false;  // an <a href>, else a URL written in the text
};

// The mail as a reader sees it: HTML reduced to its visible text (blocks on
// their own lines, inline tags joined, entities decoded), plain text kept.
// Full-width forms, odd spaces and dashes are folded to ASCII and invisible
// characters dropped, so positions stay one unit per character seen.
struct VisibleMail {
  std::u16string text;
  std::vector<MailLink> links;
};

VisibleMail ReadVisibleMail(std::u16string_view content);

// A text known to be plain (a subject), folded the same way.
VisibleMail ReadPlainText(std::u16string_view text);

// True when the text holds tags of an HTML document rather than plain text.
bool LooksLikeHtml(std::u16string_view content);

// HTML entities decoded (named ones a mail uses, &#...; and &#x...;).
std::u16string DecodeEntities(std::u16string_view text);

// Text folded for matching: capitals of ASCII, Latin-1 and Cyrillic made
// small, one unit for one, so positions stay those of the text.
std::u16string LowerForMatch(std::u16string_view text);

// A word or phrase to look for, written in small letters, and what it tells.
struct Phrase {
  std::u16string_view text;  // not empty
  int kind;
};

struct PhraseHit {
  size_t begin;
  size_t end;
  int kind;
};

// Phrases made ready to be looked for in many texts.
class PhraseIndex {
 public:
  explicit PhraseIndex(std::vector<Phrase> phrases);

  // Where the phrases stand in lowered text, in order. A phrase that begins
  // or ends with a letter must not touch another letter there ("code" is not
  // found in "barcode"). The longest phrase at a place wins, and one inside
  // an earlier hit is left out ("code" inside "zip code"). A "?" of the text
  // reads as any letter code page 936 lacks, and touches no letter
  // ("?ifre" of "şifre"). Linear in the text's length.
  std::vector<PhraseHit> Find(std::u16string_view lowered) const;

 private:
  std::vector<Phrase> phrases_;     // by first character, longest first
  std::vector<uint32_t> firstOf_;   // first phrase of each first character
  std::vector<uint32_t> markFirst_; // phrases that may begin at a "?", longest first
};

bool IsWordLetter(char16_t c);

// Whether a piece of lowered text is a word written in small letters, a
// "?" standing for a letter code page 936 lacks ("m?rz" is "märz").
bool SameHeldWord(std::u16string_view lowered, std::u16string_view word);

// A piece of text shaped like a code, with what it would be typed as.
struct CodeCandidate {
  size_t begin;
  size_t end;
  std::u16string value;
  bool mixed;  // holds capitals besides digits
  bool alone;  // on a line of its own, or right after a colon
};

// Every place in visible text shaped like a code and touching nothing that
// makes it a price, date, time, version, path or masked number; none inside
// the written URLs among links. In order of position.
std::vector<CodeCandidate> ReadCodeCandidates(std::u16string_view text,
                                              std::u16string_view lowered,
                                              const std::vector<MailLink>& links);

// The words of a lowered text that name a code, a trap, a sign-in or a meeting.
std::vector<PhraseHit> FindCodeWords(std::u16string_view lowered);

// What the whole mail (subject and content) is about.
struct MailKind {
  bool signIn = false;   // signing in or up, a reset, an account's security
  bool meeting = false;  // a meeting invitation
  bool booking = false;  // a booking: its "confirmation code" is the booking's
};

MailKind ReadMailKind(const std::vector<PhraseHit>& subjectWords,
                      const std::vector<PhraseHit>& contentWords);

// The code that the code words of one visible text (its FindCodeWords)
// point at, and how strongly (*score); empty when none, or when two codes
// compete. In a sign-in mail a code may also be named by the sentence right
// under it.
std::u16string ChooseCode(std::u16string_view text, std::u16string_view lowered,
                          const std::vector<MailLink>& links, const std::vector<PhraseHit>& words,
                          const MailKind& kind, int* score);

// Whether a subject (lowered, with its FindCodeWords) says that the mail's
// code or link has expired: the mail then gives neither.
bool AnnouncesExpiry(std::u16string_view loweredSubject,
                     const std::vector<PhraseHit>& subjectWords);

// The link of the mail that is clearly the one to follow; empty when none
// is, or when two links claim it equally. In an alert mail only a
// verify or confirm link counts, not an offer to sign in or reset.
std::u16string ChooseLink(const VisibleMail& mail, bool alertMail);

// A security alert ("new sign-in to your account").
bool IsAlertMail(std::u16string_view loweredSubject, std::u16string_view loweredContent);

}  // namespace verification

}  // namespace mailvane
