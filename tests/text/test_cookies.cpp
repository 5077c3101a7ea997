/*
 * Tests two functions. MergeCookies puts the pairs of a response first, then each held pair whose
 * name is not taken; it drops "=deleted" pairs, exact repeats and cookies over 4,096 bytes, and
 * rewrites both input strings. CookiesFromHeaders takes one pair from each header line. The table
 * cases fix single behaviours. MergeStepByStep, a slow restatement of the merge, is compared with
 * MergeCookies on 20,000 random short texts built to hit separators, empty pieces, repeats and
 * deletion markers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/Text.h"
#include "web/Cookies.h"

namespace mailvane {
namespace {

// One table row: its label, the held and response cookie strings, and the merged result expected.
struct MergeCase {
  std::string name, oldCookies, newCookies, expected;
};

// The repeat rows differ on purpose. A name twice in a response keeps both pairs, while a name
// twice in the held text keeps only the first. "DELETED" is not the deletion marker, and names
// differ by letter case.
TEST(MergeCookies, Cases) {
  const MergeCase cases[] = {
      {"new value wins, old kept", "a=1; b=2", "a=3; c=4", "a=3; c=4; b=2"},
      {"deleted by the response", "a=1; b=2", "b=deleted", "a=1"},
      {"spaces and trailing separator", "a = 1;b=2;", "", "a=1; b=2"},
      {"exact repeats dropped", "", "a=1; a=1; c=2", "a=1; c=2"},
      {"one name twice in a response", "", "a=1; a=2", "a=1; a=2"},
      {"one name twice held", "a=1; a=2", "", "a=1"},
      {"pair without value", "x; a=1", "x=5", "x=5; a=1"},
      {"both empty", "", "", ""},
      {"held deletion dropped", "a=deleted; b=2", "", "b=2"},
      {"marker case counts", "a=DELETED", "", "a=DELETED"},
      {"value holds =", "a=b=c; a=x", "", "a=b=c"},
      {"empty piece survives once", "a=1;;b=2", "", "a=1; ; b=2"},
      {"leading empty piece", ";a=1;;b=2", "", "; a=1; b=2"},
      {"empty piece at the end goes", "a=1;;", "", "a=1"},
      {"full-width spaces", "a\xA1\xA1=1", "", "a=1"},
      {"0xA1 0xA1 inside characters stays", "n=\xB0\xA1\xA1\xB0", "", "n=\xB0\xA1\xA1\xB0"},
      {"names compare exactly", "A=1", "a=2", "a=2; A=1"},
  };
  // The strings are copied because MergeCookies takes both by reference and rewrites them; the
  // held one must end equal to the returned text.
  for (const auto& c : cases) {
    std::string oldCookies = c.oldCookies;
    std::string newCookies = c.newCookies;
    EXPECT_EQ(MergeCookies(oldCookies, newCookies), c.expected) << c.name;
    EXPECT_EQ(oldCookies, c.expected) << c.name;
  }
}

// The response text is rewritten with its spaces, including the full-width pair, removed and
// joined with ";" and no space. The result uses "; ".
TEST(MergeCookies, RewritesNewCookiesWithoutSpaces) {
  std::string oldCookies = "a=1";
  std::string newCookies = " b = 2 ;\xA1\xA1" "c=3 ";
  EXPECT_EQ(MergeCookies(oldCookies, newCookies), "b=2; c=3; a=1");
  EXPECT_EQ(newCookies, "b=2;c=3");
  EXPECT_EQ(oldCookies, "b=2; c=3; a=1");
}

// Merging a text with itself returns it unchanged, so a saved result merges back to the same text.
TEST(MergeCookies, WrittenFormIsStable) {
  std::string cookies = "a=1; b=2; c=x=y";
  std::string same = cookies;
  EXPECT_EQ(MergeCookies(cookies, same), "a=1; b=2; c=x=y");

  // A name set twice by one response: the next merge keeps the first.
  std::string held;
  std::string response = "a=1; a=2";
  MergeCookies(held, response);
  std::string nothing;
  // The held "a=1; a=2" from the response above collapses to its first pair once it is merged as
  // held text.
  EXPECT_EQ(MergeCookies(held, nothing), "a=1");
}

// 200,000 held pairs and 100,000 new ones for the even names. The new pairs lead in their own
// order, and the held odd ones follow.
TEST(MergeCookies, ManyCookies) {
  std::string oldCookies;
  std::string newCookies;
  for (int i = 0; i < 200'000; ++i) {
    oldCookies += "n" + std::to_string(i) + "=old;";
    if (i % 2 == 0) newCookies += "n" + std::to_string(i) + "=new;";
  }
  const std::string merged = MergeCookies(oldCookies, newCookies);
  EXPECT_EQ(merged.substr(0, 18), "n0=new; n2=new; n4");
  EXPECT_NE(merged.find("; n1=old; n3=old"), std::string::npos);
  EXPECT_EQ(merged.find("n0=old"), std::string::npos);
}

// Browsers keep cookies of up to 4,096 bytes (name, "=" and value).
TEST(Cookies, LongerThanBrowsersKeepAreDropped) {
  // "k=" plus 4,094 bytes is exactly 4,096 bytes and is kept; "d=" plus 4,095 bytes is 4,097 and
  // is dropped.
  const std::string kept = "k=" + std::string(4094, 'v');
  const std::string dropped = "d=" + std::string(4095, 'v');
  const std::string huge = "h=" + std::string(1 << 20, 'v');

  // From headers, both overlong pairs vanish, and the attributes after ";" are cut from the kept
  // ones.
  EXPECT_EQ(CookiesFromHeaders("Set-Cookie: " + kept + "; path=/\r\nSet-Cookie: " + dropped +
                               "; path=/\r\nSet-Cookie: " + huge + "\r\nSet-Cookie: s=1\r\n"),
            kept + "; s=1");

  // The too-long test happens before names are compared. An overlong new d leaves the held d=1 in
  // place, and an overlong held pair is dropped even when nothing replaces it.
  const struct {
    std::string name, oldCookies, newCookies, expected;
  } cases[] = {
      {"held too long", "a=1; " + huge + "; b=2", "c=3", "c=3; a=1; b=2"},
      {"new too long", "a=1", dropped + "; c=3", "c=3; a=1"},
      {"a long new one leaves the held one of its name", "d=1", dropped, "d=1"},
      {"4,096 bytes kept", huge, kept, kept},
  };
  for (const auto& c : cases) {
    std::string oldCookies = c.oldCookies;
    std::string newCookies = c.newCookies;
    EXPECT_EQ(MergeCookies(oldCookies, newCookies), c.expected) << c.name;
  }
}

// Only lines containing "Set-Cookie" spelled in exactly this case contribute. Each contributes one
// piece, possibly empty, trimmed of ASCII and full-width spaces; the pieces are joined with "; ".
TEST(CookiesFromHeaders, Cases) {
  const struct {
    std::string name, headers, expected;
  } cases[] = {
      {"first pair of each line",
       "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/; HttpOnly\r\nContent-Type: text/html\r\n"
       "Set-Cookie: b=2\r\n\r\n",
       "a=1; b=2"},
      {"no final line break", "Set-Cookie: a=1; path=/", "a=1"},
      {"no Set-Cookie", "Content-Type: text/html\r\n", ""},
      {"empty", "", ""},
      {"without attributes", "Set-Cookie: a=1\r\n", "a=1"},
      {"name case counts", "set-cookie: a=1\r\n", ""},
      {"other header with ; counts empty", "Set-Cookie: a=1\r\nX-Note: Set-Cookie; x\r\nSet-Cookie: b=2",
       "a=1; ; b=2"},
      {"other header without ; counts whole", "X-Info:  no Set-Cookie here \r\n",
       "X-Info:  no Set-Cookie here"},
      {"prefix removed in any case", "Set-Cookie: SET-COOKIE:x\r\n", "x"},
      {"value keeps =", "Set-Cookie: t=a=b; Path=/\r\n", "t=a=b"},
      {"full-width spaces trimmed", "Set-Cookie:\xA1\xA1" "a=1\xA1\xA1;\r\n", "a=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(CookiesFromHeaders(c.headers), c.expected) << c.name;
}


// The merge written out step by step, slowly, as the reference for texts
// the tables do not reach: stray lead bytes that swallow a separator,
// empty pieces, repeats, deletion markers.
std::string MergeStepByStep(std::string oldCookies, std::string newCookies) {
  // Spaces are removed first, as MergeCookies does to both of its inputs.
  oldCookies = RemoveSpaces(oldCookies);
  newCookies = RemoveSpaces(newCookies);
  // The name is the trimmed text before "=", or the whole pair when FindText gives a position
  // below 1.
  auto nameOf = [](std::string_view pair) {
    const int at = FindText(pair, "=");
    return TrimSpaces(at < 1 ? pair : pair.substr(0, at - 1));
  };
  std::vector<std::string> merged;
  // Every response piece goes in first, repeats included. A held piece is appended only if no
  // collected piece has its name, so held repeats collapse to their first.
  for (std::string_view p : SplitText(newCookies, ";")) merged.emplace_back(p);
  for (std::string_view p : SplitText(oldCookies, ";")) {
    bool taken = false;
    for (const std::string& m : merged) taken = taken || nameOf(m) == nameOf(p);
    if (!taken) merged.emplace_back(p);
  }
  std::string joined;
  for (const std::string& p : merged)
    if (!(p.size() >= 8 && p.compare(p.size() - 8, 8, "=deleted") == 0)) joined += p + "; ";
  // Cuts the trailing "; " that the loop leaves after the last piece.
  if (!joined.empty()) joined.resize(joined.size() - 2);
  std::vector<std::string> kept;
  // Splitting again on "; " and keeping only the first of each exact repeat removes duplicates.
  for (std::string_view p : SplitText(joined, "; "))
    if (std::find(kept.begin(), kept.end(), p) == kept.end()) kept.emplace_back(p);
  std::string result;
  for (size_t i = 0; i < kept.size(); ++i) result += (i == 0 ? "" : "; ") + kept[i];
  return result;
}

TEST(MergeCookies, AgreesWithTheStepsOnRandomTexts) {
  // Few distinct bytes, so names repeat, separators meet lead bytes, and
  // pieces end in half a character.
  const char alphabet[] = {'a', 'b', '=', ';', ' ', '1', '\xd6', '\xd0', '\xa1'};
  // std::mt19937 with a fixed seed yields the same 20,000 rounds on every run, so a failing input
  // can be reproduced.
  std::mt19937 random(20261211);
  for (int round = 0; round < 20000; ++round) {
    std::string texts[2];
    for (std::string& t : texts) {
      // Lengths run from 0 to 13, and a quarter of the texts get "=deleted" appended.
      const int length = static_cast<int>(random() % 14);
      for (int i = 0; i < length; ++i) t += alphabet[random() % sizeof alphabet];
      if (random() % 4 == 0) t += "=deleted";
    }
    std::string held = texts[0], fresh = texts[1];
    const std::string expected = MergeStepByStep(texts[0], texts[1]);
    // ASSERT stops at the first mismatch and prints both inputs.
    ASSERT_EQ(MergeCookies(held, fresh), expected) << "old: " << texts[0] << " new: " << texts[1];
    ASSERT_EQ(held, expected);
  }
}

}  // namespace
}  // namespace mailvane
