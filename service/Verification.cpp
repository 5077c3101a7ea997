/*
 * Decodes subject and content from code page 936, runs the shared verification steps on them, and
 * encodes the chosen code or link back. Both finders first look at the subject for an expiry
 * notice and then return empty. The code finder reads the mail kind from the code words of both
 * texts and chooses a code in each.
 */
#include "service/Verification.h"

#include "text/CodePage.h"

namespace mailvane {

using verification::VisibleMail;

namespace {

// One text read for the code finder.
struct CodeText {
  // The members are built in this order: lowered reads mail, and words reads lowered.
  VisibleMail mail;
  std::u16string lowered;
  std::vector<verification::PhraseHit> words;
  explicit CodeText(VisibleMail read)
      : mail(std::move(read)),
        lowered(verification::LowerForMatch(mail.text)),
        words(verification::FindCodeWords(lowered)) {}
  std::u16string Choose(const verification::MailKind& kind) const {
    // The score is dropped here; only the chosen code is used.
    int score = 0;
    return verification::ChooseCode(mail.text, lowered, mail.links, words, kind, &score);
  }
};

}  // namespace

std::string FindVerificationCode(const std::string& subject, const std::string& content) {
  const CodeText subjectText(verification::ReadPlainText(DecodeCodePage(subject, kCodePageGbk)));
  if (verification::AnnouncesExpiry(subjectText.lowered, subjectText.words)) return {};
  const CodeText contentText(verification::ReadVisibleMail(DecodeCodePage(content, kCodePageGbk)));
  const verification::MailKind kind =
      verification::ReadMailKind(subjectText.words, contentText.words);
  const std::u16string fromContent = contentText.Choose(kind);
  const std::u16string fromSubject = subjectText.Choose(kind);
  // The subject and the content naming different codes: no telling which.
  if (!fromContent.empty() && !fromSubject.empty() && fromContent != fromSubject) return {};
  // The content's code wins; the subject's is used only when the content gives none.
  return EncodeCodePage(fromContent.empty() ? fromSubject : fromContent, kCodePageGbk);
}

std::string FindVerificationLink(const std::string& subject, const std::string& content) {
  const std::u16string subjectText = verification::LowerForMatch(
      verification::ReadPlainText(DecodeCodePage(subject, kCodePageGbk)).text);
  if (verification::AnnouncesExpiry(subjectText, verification::FindCodeWords(subjectText)))
    return {};
  const VisibleMail mail = verification::ReadVisibleMail(DecodeCodePage(content, kCodePageGbk));
  const bool alert = verification::IsAlertMail(subjectText, verification::LowerForMatch(mail.text));
  return EncodeCodePage(verification::ChooseLink(mail, alert), kCodePageGbk);
}

}  // namespace mailvane
