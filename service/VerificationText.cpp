// The visible text of a mail: HTML reduced to what a reader sees, plain text
// kept, both folded so that the finders compare one form of each character.
// Every scan moves forward; a search that failed is remembered, so hostile
// input (a megabyte of "<", unclosed comments or quotes) stays linear.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "service/Verification.h"

namespace mailvane::verification {

namespace {

// How much of a mail is read: a code or a link stands near its top, and a
// mail longer than this is a data dump or hostile.
constexpr size_t kMostVisibleChars = size_t{1} << 19;
constexpr size_t kMostLinks = 2000;  // more is no mail a person wrote

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + 32 : c; }

bool IsHtmlSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// What a character becomes in the visible text: full-width forms become
// ASCII, odd spaces a space, dashes a hyphen; 0 drops invisible characters.
char16_t Fold(char16_t c) {
  // The full-width comma stays: "482913，5分钟内有效" is no decimal.
  if (c >= 0xFF01 && c <= 0xFF5E && c != 0xFF0C) return static_cast<char16_t>(c - 0xFEE0);
  switch (c) {
    case 0x00A0: case 0x1680: case 0x202F: case 0x205F: case 0x3000: case u'\t': case u'\f':
    case u'\v':
      return u' ';
    case 0x00AD: case 0x200B: case 0x200C: case 0x200D: case 0x2060: case 0xFEFF: case u'\r':
      return 0;
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
    case 0xFE63:
      return u'-';
    case 0xFFE5:
      return 0x00A5;  // full-width yen sign: the yuan sign as written in Chinese prices
    default:
      break;
  }
  if (c >= 0x2000 && c <= 0x200A) return u' ';
  if (c < 0x20 && c != u'\n') return u' ';
  return c;
}

// Appends characters as a reader sees them: runs of spaces become one,
// spaces at the start or end of a line vanish, at most one empty line stays.
class VisibleTextWriter {
 public:
  explicit VisibleTextWriter(size_t expected) { text_.reserve(expected); }
  void Put(char16_t raw) {
    if (raw > u' ' && raw < 0x7F && !pendingSpace_ && pendingBreaks_ == 0) {
      text_.push_back(raw);  // the common case: a visible ASCII character
      return;
    }
    const char16_t c = Fold(raw);
    if (c == 0) return;
    if (c == u' ') {
      pendingSpace_ = true;
      return;
    }
    if (c == u'\n') {
      if (pendingBreaks_ < 2) ++pendingBreaks_;
      pendingSpace_ = false;
      return;
    }
    if (!text_.empty()) {
      if (pendingBreaks_ > 0) text_.append(pendingBreaks_, u'\n');
      else if (pendingSpace_) text_.push_back(u' ');
    }
    pendingBreaks_ = 0;
    pendingSpace_ = false;
    text_.push_back(c);
  }
  void PutCodePoint(uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Put(0xFFFD);
    if (cp < 0x10000) return Put(static_cast<char16_t>(cp));
    cp -= 0x10000;
    Put(static_cast<char16_t>(0xD800 + (cp >> 10)));
    Put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
  // Drops a word that a cut may have split ("4829" of "482913").
  void CutAtLastSpace() {
    const size_t space = text_.find_last_of(u" \n");
    text_.resize(space == std::u16string::npos ? 0 : space);
  }
  // Where the next visible character lands.
  size_t Position() const {
    if (text_.empty()) return 0;
    return text_.size() + (pendingBreaks_ > 0 ? pendingBreaks_ : pendingSpace_ ? 1 : 0);
  }
  size_t Size() const { return text_.size(); }
  std::u16string& Text() { return text_; }

 private:
  std::u16string text_;
  int pendingBreaks_ = 0;
  bool pendingSpace_ = false;
};

struct NamedEntity {
  std::u16string_view name;
  char16_t value;
};

// The named entities mails use; others stay as written.
constexpr NamedEntity kNamedEntities[] = {
    {u"amp", u'&'},      {u"lt", u'<'},       {u"gt", u'>'},       {u"quot", u'"'},
    {u"apos", u'\''},    {u"nbsp", 0x00A0},   {u"ensp", 0x2002},   {u"emsp", 0x2003},
    {u"thinsp", 0x2009}, {u"zwnj", 0x200C},   {u"zwj", 0x200D},    {u"shy", 0x00AD},
    {u"copy", 0x00A9},   {u"reg", 0x00AE},    {u"trade", 0x2122},  {u"mdash", 0x2014},
    {u"ndash", 0x2013},  {u"hellip", 0x2026}, {u"middot", 0x00B7}, {u"bull", 0x2022},
    {u"laquo", 0x00AB},  {u"raquo", 0x00BB},  {u"ldquo", 0x201C},  {u"rdquo", 0x201D},
    {u"lsquo", 0x2018},  {u"rsquo", 0x2019},  {u"yen", 0x00A5},    {u"euro", 0x20AC},
    {u"pound", 0x00A3},  {u"cent", 0x00A2},   {u"times", 0x00D7},  {u"sect", 0x00A7},
    {u"deg", 0x00B0},    {u"colon", u':'},    {u"num", u'#'},      {u"dollar", u'$'},
    {u"percnt", u'%'},   {u"sol", u'/'},      {u"equals", u'='},   {u"quest", u'?'},
    {u"period", u'.'},   {u"comma", u','},    {u"lpar", u'('},     {u"rpar", u')'},
    {u"auml", 0x00E4},   {u"ouml", 0x00F6},   {u"uuml", 0x00FC},   {u"Auml", 0x00C4},
    {u"Ouml", 0x00D6},   {u"Uuml", 0x00DC},   {u"szlig", 0x00DF},  {u"eacute", 0x00E9},
    {u"egrave", 0x00E8}, {u"ecirc", 0x00EA},  {u"agrave", 0x00E0}, {u"aacute", 0x00E1},
    {u"iacute", 0x00ED}, {u"oacute", 0x00F3}, {u"uacute", 0x00FA}, {u"ntilde", 0x00F1},
    {u"ccedil", 0x00E7}, {u"Eacute", 0x00C9},
};

// The entity at text[at] == '&': its value and length, or 0 when there is
// none. Looks at a bounded number of characters.
size_t ReadEntity(std::u16string_view text, size_t at, uint32_t* value) {
  constexpr size_t kLongest = 12;
  size_t i = at + 1;
  if (i < text.size() && text[i] == u'#') {
    ++i;
    const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
    if (hex) ++i;
    uint32_t cp = 0;
    const size_t digitsStart = i;
    while (i < text.size() && i - digitsStart < 8) {
      const char16_t c = text[i];
      int digit = -1;
      if (IsAsciiDigit(c)) digit = c - u'0';
      else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
      else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
      if (digit < 0) break;
      cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      ++i;
    }
    if (i == digitsStart) return 0;
    *value = cp;
    if (i < text.size() && text[i] == u';') ++i;
    return i - at;
  }
  const size_t nameStart = i;
  while (i < text.size() && i - nameStart < kLongest && (IsAsciiLetter(text[i]) || IsAsciiDigit(text[i])))
    ++i;
  if (i == nameStart || i >= text.size() || text[i] != u';') return 0;
  const std::u16string_view name = text.substr(nameStart, i - nameStart);
  for (const NamedEntity& entity : kNamedEntities) {
    if (entity.name == name) {
      *value = entity.value;
      return i + 1 - at;
    }
  }
  return 0;
}

// Case-insensitive (ASCII) search for a lowercase needle. Remembers where it
// last failed: no later start can succeed, so repeated misses cost nothing.
class ForwardFinder {
 public:
  explicit ForwardFinder(std::u16string_view needle) : needle_(needle) {}
  size_t Find(std::u16string_view text, size_t from) {
    if (from >= failedFrom_) return std::u16string_view::npos;
    for (size_t i = from; i + needle_.size() <= text.size(); ++i) {
      size_t k = 0;
      while (k < needle_.size() && AsciiLower(text[i + k]) == needle_[k]) ++k;
      if (k == needle_.size()) return i;
    }
    failedFrom_ = from;
    return std::u16string_view::npos;
  }

 private:
  std::u16string_view needle_;
  size_t failedFrom_ = std::u16string_view::npos;
};

enum class TagKind { kInline, kBlock, kCell, kDropContent, kDropIfClosed, kAnchor, kImage };

struct TagName {
  std::u16string_view name;
  TagKind kind;
};

// Sorted by name, for a binary search per tag.
constexpr TagName kTagNames[] = {
    {u"a", TagKind::kAnchor},        {u"address", TagKind::kBlock},
    {u"article", TagKind::kBlock},   {u"aside", TagKind::kBlock},
    {u"audio", TagKind::kBlock},     {u"blockquote", TagKind::kBlock},
    {u"body", TagKind::kBlock},      {u"br", TagKind::kBlock},
    {u"button", TagKind::kBlock},    {u"caption", TagKind::kBlock},
    {u"center", TagKind::kBlock},    {u"dd", TagKind::kBlock},
    {u"details", TagKind::kBlock},   {u"div", TagKind::kBlock},
    {u"dl", TagKind::kBlock},        {u"dt", TagKind::kBlock},
    {u"fieldset", TagKind::kBlock},  {u"figcaption", TagKind::kBlock},
    {u"figure", TagKind::kBlock},    {u"footer", TagKind::kBlock},
    {u"form", TagKind::kBlock},      {u"h1", TagKind::kBlock},
    {u"h2", TagKind::kBlock},        {u"h3", TagKind::kBlock},
    {u"h4", TagKind::kBlock},        {u"h5", TagKind::kBlock},
    {u"h6", TagKind::kBlock},        {u"head", TagKind::kDropIfClosed},
    {u"header", TagKind::kBlock},    {u"hr", TagKind::kBlock},
    {u"html", TagKind::kBlock},      {u"iframe", TagKind::kBlock},
    {u"img", TagKind::kImage},       {u"legend", TagKind::kBlock},
    {u"li", TagKind::kBlock},        {u"main", TagKind::kBlock},
    {u"nav", TagKind::kBlock},       {u"ol", TagKind::kBlock},
    {u"option", TagKind::kBlock},    {u"p", TagKind::kBlock},
    {u"pre", TagKind::kBlock},       {u"script", TagKind::kDropContent},
    {u"section", TagKind::kBlock},   {u"select", TagKind::kBlock},
    {u"style", TagKind::kDropContent}, {u"summary", TagKind::kBlock},
    {u"svg", TagKind::kDropContent}, {u"table", TagKind::kBlock},
    {u"tbody", TagKind::kBlock},     {u"td", TagKind::kCell},
    {u"template", TagKind::kDropContent}, {u"textarea", TagKind::kBlock},
    {u"tfoot", TagKind::kBlock},     {u"th", TagKind::kCell},
    {u"thead", TagKind::kBlock},     {u"title", TagKind::kDropIfClosed},
    {u"tr", TagKind::kBlock},        {u"ul", TagKind::kBlock},
    {u"video", TagKind::kBlock},     {u"xml", TagKind::kDropContent},
};

TagKind KindOf(std::u16string_view name) {
  const auto found = std::lower_bound(std::begin(kTagNames), std::end(kTagNames), name,
                                      [](const TagName& tag, std::u16string_view wanted) {
                                        return tag.name < wanted;
                                      });
  if (found != std::end(kTagNames) && found->name == name) return found->kind;
  return TagKind::kInline;
}

// The value of one attribute inside a tag's source (between its name and
// its ">"), entities decoded; empty when the tag has none.
std::u16string AttributeValue(std::u16string_view tag, std::u16string_view wanted) {
  size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && (IsHtmlSpace(tag[i]) || tag[i] == u'/')) ++i;
    const size_t nameStart = i;
    while (i < tag.size() && !IsHtmlSpace(tag[i]) && tag[i] != u'=' && tag[i] != u'/') ++i;
    const std::u16string_view name = tag.substr(nameStart, i - nameStart);
    while (i < tag.size() && IsHtmlSpace(tag[i])) ++i;
    std::u16string_view value;
    if (i < tag.size() && tag[i] == u'=') {
      ++i;
      while (i < tag.size() && IsHtmlSpace(tag[i])) ++i;
      if (i < tag.size() && (tag[i] == u'"' || tag[i] == u'\'')) {
        const char16_t quote = tag[i++];
        const size_t end = tag.find(quote, i);
        const size_t stop = end == std::u16string_view::npos ? tag.size() : end;
        value = tag.substr(i, stop - i);
        i = stop + 1;
      } else {
        const size_t valueStart = i;
        while (i < tag.size() && !IsHtmlSpace(tag[i])) ++i;
        value = tag.substr(valueStart, i - valueStart);
      }
    } else if (name.empty()) {
      ++i;  // a stray character: step over it
      continue;
    }
    if (name.size() == wanted.size()) {
      bool same = true;
      for (size_t k = 0; k < name.size() && same; ++k) same = AsciiLower(name[k]) == wanted[k];
      if (same) return DecodeEntities(value);
    }
  }
  return {};
}

// A URL as a browser reads it from an attribute: line breaks and tabs
// dropped, spaces at the ends trimmed.
std::u16string CleanUrl(std::u16string_view raw) {
  std::u16string url;
  url.reserve(raw.size());
  for (const char16_t c : raw)
    if (c != u'\n' && c != u'\r' && c != u'\t') url.push_back(c);
  const size_t first = url.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  const size_t last = url.find_last_not_of(u' ');
  return url.substr(first, last + 1 - first);
}

std::u16string Trimmed(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == u' ' || text[b] == u'\n')) ++b;
  while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\n')) --e;
  return std::u16string(text.substr(b, e - b));
}

// Walks HTML once, writing visible text and collecting <a href> links.
class HtmlReader {
 public:
  explicit HtmlReader(std::u16string_view html) : html_(html) {}

  VisibleMail Read() {
    size_t i = 0;
    while (i < html_.size() && out_.Size() < kMostVisibleChars) {
      const char16_t c = html_[i];
      if (c == u'<' && tagsPossible_) {
        const size_t next = ReadMarkup(i);
        if (next != 0) {
          i = next;
          continue;
        }
      }
      if (c == u'&') {
        uint32_t value = 0;
        const size_t length = ReadEntity(html_, i, &value);
        if (length > 0) {
          out_.PutCodePoint(value);
          i += length;
          continue;
        }
      }
      out_.Put(IsHtmlSpace(c) ? u' ' : c);
      ++i;
    }
    CloseAnchor();
    if (i < html_.size()) out_.CutAtLastSpace();
    VisibleMail mail;
    mail.text = std::move(out_.Text());
    mail.links = std::move(links_);
    return mail;
  }

 private:
  // Markup at html_[at] == '<': handles it and returns where reading goes on,
  // or 0 when the '<' is plain text.
  size_t ReadMarkup(size_t at) {
    const std::u16string_view rest = html_.substr(at);
    if (rest.starts_with(u"<!--")) {
      const size_t end = commentEnd_.Find(html_, at + 4);
      return end == std::u16string_view::npos ? html_.size() : end + 3;
    }
    if (rest.size() < 2) return 0;
    const char16_t second = rest[1];
    if (second == u'!' || second == u'?') {
      const size_t end = TagEnd(at + 2);
      return end == std::u16string_view::npos ? 0 : end + 1;
    }
    const bool closing = second == u'/';
    size_t nameStart = at + (closing ? 2 : 1);
    if (nameStart >= html_.size() || !IsAsciiLetter(html_[nameStart])) return 0;
    size_t nameEnd = nameStart;
    std::array<char16_t, 16> name;
    size_t nameSize = 0;
    while (nameEnd < html_.size() &&
           (IsAsciiLetter(html_[nameEnd]) || IsAsciiDigit(html_[nameEnd]) ||
            html_[nameEnd] == u':' || html_[nameEnd] == u'-')) {
      if (nameSize < name.size()) name[nameSize++] = AsciiLower(html_[nameEnd]);
      ++nameEnd;
    }
    const size_t end = TagEnd(nameEnd);
    if (end == std::u16string_view::npos) return 0;
    const std::u16string_view attributes = html_.substr(nameEnd, end - nameEnd);
    return HandleTag(std::u16string_view(name.data(), nameSize), closing, attributes, end + 1);
  }

  size_t HandleTag(std::u16string_view name, bool closing, std::u16string_view attributes,
                   size_t after) {
    switch (KindOf(name)) {
      case TagKind::kBlock:
        out_.Put(u'\n');
        break;
      case TagKind::kCell:
        out_.Put(u' ');
        break;
      case TagKind::kAnchor:
        CloseAnchor();
        if (!closing && links_.size() < kMostLinks) OpenAnchor(AttributeValue(attributes, u"href"));
        break;
      case TagKind::kImage:
        if (anchorOpen_) {
          const std::u16string alt = AttributeValue(attributes, u"alt");
          if (!alt.empty()) anchorAlt_ += alt + u" ";
        }
        break;
      case TagKind::kDropContent:
      case TagKind::kDropIfClosed:
        if (!closing) return SkipRawContent(name, after);
        break;
      case TagKind::kInline:
        break;
    }
    return after;
  }

  // Past the content of <style>, <script>, <head> and the like. An unclosed
  // <head> or <title> is an ordinary tag; an unclosed <style> hides the rest.
  size_t SkipRawContent(std::u16string_view name, size_t after) {
    ForwardFinder* finder = nullptr;
    for (Closer& closer : closers_)
      if (closer.name == name) finder = &closer.finder;
    if (!finder) return after;
    const size_t close = finder->Find(html_, after);
    if (close == std::u16string_view::npos)
      return KindOf(name) == TagKind::kDropIfClosed ? after : html_.size();
    const size_t end = TagEnd(close + 2);
    out_.Put(u'\n');
    return end == std::u16string_view::npos ? html_.size() : end + 1;
  }

  // The '>' ending a tag whose attributes begin at `from`, quotes respected.
  // A quote left open sends this and every later tag to the plain search.
  size_t TagEnd(size_t from) {
    if (quotesTrusted_) {
      char16_t quote = 0;
      for (size_t i = from; i < html_.size(); ++i) {
        const char16_t c = html_[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
          quote = c;
        } else if (c == u'>') {
          return i;
        }
      }
      quotesTrusted_ = false;
    }
    const size_t end = html_.find(u'>', from);
    if (end == std::u16string_view::npos) tagsPossible_ = false;
    return end;
  }

  void OpenAnchor(std::u16string href) {
    anchorOpen_ = true;
    anchorHref_ = CleanUrl(href);
    anchorBegin_ = out_.Position();
    anchorAlt_.clear();
  }

  void CloseAnchor() {
    if (!anchorOpen_) return;
    anchorOpen_ = false;
    const size_t end = out_.Size();
    const size_t begin = std::min(anchorBegin_, end);
    MailLink link;
    link.url = std::move(anchorHref_);
    link.text = Trimmed(std::u16string_view(out_.Text()).substr(begin, end - begin));
    if (!anchorAlt_.empty()) link.text += (link.text.empty() ? u"" : u" ") + Trimmed(anchorAlt_);
    link.begin = begin;
    link.end = end;
    link.fromAnchor = true;
    if (!link.url.empty()) links_.push_back(std::move(link));
  }

  std::u16string_view html_;
  VisibleTextWriter out_{html_.size() / 2};
  std::vector<MailLink> links_;
  ForwardFinder commentEnd_{u"-->"};
  struct Closer {
    std::u16string_view name;
    ForwardFinder finder;
  };
  Closer closers_[7] = {{u"style", ForwardFinder(u"</style")},
                        {u"script", ForwardFinder(u"</script")},
                        {u"template", ForwardFinder(u"</template")},
                        {u"xml", ForwardFinder(u"</xml")},
                        {u"svg", ForwardFinder(u"</svg")},
                        {u"head", ForwardFinder(u"</head")},
                        {u"title", ForwardFinder(u"</title")}};
  bool tagsPossible_ = true;
  bool quotesTrusted_ = true;
  bool anchorOpen_ = false;
  std::u16string anchorHref_;
  std::u16string anchorAlt_;
  size_t anchorBegin_ = 0;
};

bool IsUrlChar(char16_t c) {
  return c > u' ' && c < 0x7F && c != u'<' && c != u'>' && c != u'"' && c != u'`' &&
         c != u'{' && c != u'}' && c != u'|' && c != u'\\' && c != u'^';
}

bool StartsWithNoCase(std::u16string_view text, size_t at, std::u16string_view lowerPrefix) {
  if (text.size() - at < lowerPrefix.size()) return false;
  for (size_t k = 0; k < lowerPrefix.size(); ++k)
    if (AsciiLower(text[at + k]) != lowerPrefix[k]) return false;
  return true;
}

// The http(s) URLs written in the text. A URL ends at a space, at anything
// outside ASCII and at punctuation that closes the sentence around it.
void AddWrittenUrls(const std::u16string& text, std::vector<MailLink>& links) {
  size_t i = 0;
  while (i < text.size()) {
    if ((text[i] == u'h' || text[i] == u'H') &&
        (StartsWithNoCase(text, i, u"http://") || StartsWithNoCase(text, i, u"https://")) &&
        (i == 0 || !IsAsciiLetter(text[i - 1]))) {
      size_t end = i;
      while (end < text.size() && IsUrlChar(text[end])) ++end;
      const std::u16string_view closers = u".,;:!?)]'*";
      while (end > i && closers.find(text[end - 1]) != std::u16string_view::npos) {
        if (text[end - 1] == u')' && text.substr(i, end - i).find(u'(') != std::u16string::npos)
          break;
        --end;
      }
      MailLink link;
      link.url = DecodeEntities(std::u16string_view(text).substr(i, end - i));
      link.text = link.url;
      link.begin = i;
      link.end = end;
      links.push_back(std::move(link));
      i = std::max(end, i + 1);
      continue;
    }
    ++i;
  }
}

}  // namespace

std::u16string DecodeEntities(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t value = 0;
    const size_t length = text[i] == u'&' ? ReadEntity(text, i, &value) : 0;
    if (length == 0) {
      out.push_back(text[i++]);
      continue;
    }
    i += length;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      out.push_back(0xFFFD);
    } else if (value < 0x10000) {
      out.push_back(static_cast<char16_t>(value));
    } else {
      value -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    }
  }
  return out;
}

bool LooksLikeHtml(std::u16string_view content) {
  static constexpr std::u16string_view kTags[] = {
      u"html", u"body", u"div", u"p",    u"br",   u"table", u"tr",     u"td", u"span",
      u"a",    u"b",    u"strong", u"font", u"img", u"style", u"meta", u"center", u"h1",
      u"h2",   u"h3",   u"ul",  u"li",   u"head", u"!doctype", u"i",    u"em"};
  for (size_t at = content.find(u'<'); at != std::u16string_view::npos;
       at = content.find(u'<', at + 1)) {
    size_t i = at + 1;
    if (i < content.size() && content[i] == u'/') ++i;
    if (content.substr(i).starts_with(u"!--")) return true;
    std::u16string name;
    while (i < content.size() && name.size() < 10 &&
           (IsAsciiLetter(content[i]) || IsAsciiDigit(content[i]) || content[i] == u'!'))
      name.push_back(AsciiLower(content[i++]));
    if (name.empty() || i >= content.size()) continue;
    if (!IsHtmlSpace(content[i]) && content[i] != u'>' && content[i] != u'/') continue;
    for (std::u16string_view tag : kTags)
      if (name == tag) return true;
  }
  return false;
}

VisibleMail ReadPlainText(std::u16string_view text) {
  VisibleMail mail;
  VisibleTextWriter out(std::min(text.size(), kMostVisibleChars));
  size_t i = 0;
  for (; i < text.size() && out.Size() < kMostVisibleChars; ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out.Put(text[i] == u'\r' ? u'\n' : text[i]);
  }
  if (i < text.size()) out.CutAtLastSpace();
  mail.text = std::move(out.Text());
  AddWrittenUrls(mail.text, mail.links);
  return mail;
}

VisibleMail ReadVisibleMail(std::u16string_view content) {
  if (!LooksLikeHtml(content)) return ReadPlainText(content);
  VisibleMail mail = HtmlReader(content).Read();
  AddWrittenUrls(mail.text, mail.links);
  // Anchors and written URLs in order of where they stand.
  std::stable_sort(mail.links.begin(), mail.links.end(),
                   [](const MailLink& a, const MailLink& b) { return a.begin < b.begin; });
  return mail;
}

bool IsWordLetter(char16_t c) {
  return IsAsciiLetter(c) || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x400 && c <= 0x4FF);
}

std::u16string LowerForMatch(std::u16string_view text) {
  std::u16string lowered(text);
  for (char16_t& c : lowered) {
    if (c >= u'A' && c <= u'Z') c += 32;
    else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c += 32;
    else if (c >= 0x410 && c <= 0x42F) c += 32;
    else if (c >= 0x400 && c <= 0x40F) c += 80;
  }
  return lowered;
}

namespace {

// Whether a letter may be one that code page 936 cannot hold ("ä" of
// "Bestätigungscode", "ự" of "xác thực"): the program's text holds a "?".
bool MayBeHeldAsMark(char16_t c) {
  return (c >= 0xC0 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF);
}

}  // namespace

bool SameHeldWord(std::u16string_view lowered, std::u16string_view word) {
  if (lowered.size() != word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (lowered[k] == word[k]) continue;
    if (lowered[k] == u'?' && MayBeHeldAsMark(word[k])) continue;
    return false;
  }
  return true;
}

PhraseIndex::PhraseIndex(std::vector<Phrase> phrases)
    : phrases_(std::move(phrases)), firstOf_(0x10000, UINT32_MAX) {
  // Phrases grouped by their first character, longest first, so each place
  // of a text is compared only with the few that can begin there.
  std::sort(phrases_.begin(), phrases_.end(), [](const Phrase& a, const Phrase& b) {
    if (a.text[0] != b.text[0]) return a.text[0] < b.text[0];
    return a.text.size() > b.text.size();
  });
  for (size_t k = phrases_.size(); k-- > 0;)
    firstOf_[phrases_[k].text[0]] = static_cast<uint32_t>(k);
  // A "?" of the text may be the first letter of "şifre" or "đăng nhập".
  for (size_t k = 0; k < phrases_.size(); ++k)
    if (phrases_[k].text[0] == u'?' || MayBeHeldAsMark(phrases_[k].text[0]))
      markFirst_.push_back(static_cast<uint32_t>(k));
  std::stable_sort(markFirst_.begin(), markFirst_.end(), [&](uint32_t a, uint32_t b) {
    return phrases_[a].text.size() > phrases_[b].text.size();
  });
}

std::vector<PhraseHit> PhraseIndex::Find(std::u16string_view lowered) const {
  std::vector<PhraseHit> hits;
  size_t coveredUntil = 0;  // end of the longest hit so far: hits inside it are left out
  // Whether the phrase is the one read at place i: found there, or inside a hit.
  auto readAt = [&](size_t i, const Phrase& phrase) {
    const std::u16string_view word = phrase.text;
    if (lowered.size() - i < word.size() ||
        !SameHeldWord(lowered.substr(i, word.size()), word))
      return false;
    const size_t end = i + word.size();
    if (IsWordLetter(lowered[end - 1]) && end < lowered.size() && IsWordLetter(lowered[end]))
      return false;
    if (end > coveredUntil) {
      hits.push_back(PhraseHit{i, end, phrase.kind});
      coveredUntil = end;
    }
    return true;  // the longest phrase at this place is the one read
  };
  for (size_t i = 0; i < lowered.size(); ++i) {
    const char16_t c = lowered[i];
    if (c == u'?') {
      for (const uint32_t k : markFirst_)
        if (readAt(i, phrases_[k])) break;
      continue;
    }
    const uint32_t first = firstOf_[c];
    if (first == UINT32_MAX) continue;
    // Inside a word no phrase that begins with a letter can start.
    if (i > 0 && IsWordLetter(c) && IsWordLetter(lowered[i - 1])) continue;
    for (size_t k = first; k < phrases_.size() && phrases_[k].text[0] == c; ++k)
      if (readAt(i, phrases_[k])) break;
  }
  return hits;
}

}  // namespace mailvane::verification
