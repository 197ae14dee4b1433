// The sign-up's own rules apart from the scene: which addresses the check lets through, the
// subscription address it builds (query order, the e-mail as one encoded value) and how an
// answer is read.
#include "settings/newsletter_request.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks three functions of NewsletterRequest called on the class itself, with no scene and no
// network: one judges an e-mail address, one builds the subscription address and one sorts an
// answer by status and body. Each test walks a table of inputs and expected results and prints the
// failing row's name or address. No state passes from one test to another.
struct EmailCase {
  const char* name;
  std::string email;
  bool valid;
};

TEST(NewsletterRequestTest, TheAddressCheckFollowsThePatternAndRefusesTheRest) {
  // The local part may hold signs such as & and #, but the domain may not. The last domain label
  // may end in a digit, as in y3. Length is counted over the whole address: "@example.com" has 12
  // characters, so 242 letters before it make 254, which passes, and 243 make 255, which does not.
  // The row with a newline shows that the match must reach the very end of the string.
  const EmailCase cases[] = {
      {"plain", "anna@example.com", true},
      {"dotted local part", "anna.maria@mail.example.co", true},
      {"digits and dashes", "a-1@x-2.y3", true},
      {"ampersand and plus", "tom&jerry+news@example.com", true},
      {"hash and quote", "o'neil#1@example.com", true},
      {"backtick and braces", "a`{b}|~@example.com", true},
      {"empty", "", false},
      {"capital letter", "Anna@example.com", false},
      {"capital in the domain", "anna@Example.com", false},
      {"domain without a dot", "anna@localhost", false},
      {"two dots in a row", "anna..maria@example.com", false},
      {"leading dot", ".anna@example.com", false},
      {"blank inside", "an na@example.com", false},
      {"trailing blank", "anna@example.com ", false},
      {"leading blank", " anna@example.com", false},
      {"no at", "anna.example.com", false},
      {"two ats", "anna@b@example.com", false},
      {"domain ending in a dash", "anna@example-.com", false},
      {"domain starting with a dash", "anna@-example.com", false},
      {"non-ASCII letter", "anna@exämple.com", false},
      {"Cyrillic local part", "анна@example.com", false},
      {"newline", "anna@example.com\n", false},
      {"query break in the domain", "anna@exa&mple.com", false},
      {"fragment in the domain", "anna@exa#mple.com", false},
      {"300 characters", std::string(288, 'a') + "@example.com", false},
      {"longest accepted (254)", std::string(242, 'a') + "@example.com", true},
      {"one past the longest (255)", std::string(243, 'a') + "@example.com", false},
  };
  for (const EmailCase& c : cases)
    EXPECT_EQ(NewsletterRequest::isValidEmail(c.email), c.valid) << c.name << ": " << c.email;
}

TEST(NewsletterRequestTest, TheUrlHoldsTheParametersInOrderWithTheEmailAsOneEncodedValue) {
  struct UrlCase {
    std::string email;
    std::string encoded;
  };
  // Letters, digits and _ - . ~ stay as they are, and the other signs here become % with two
  // capital hex digits. A raw & would end the EMAIL value and start a new parameter, and a raw +
  // is commonly read as a blank, so tom&jerry+news must give tom%26jerry%2Bnews.
  const UrlCase cases[] = {
      {"anna@example.com", "anna%40example.com"},
      {"tom&jerry+news@example.com", "tom%26jerry%2Bnews%40example.com"},
      {"a#b=c?d/e@example.com", "a%23b%3Dc%3Fd%2Fe%40example.com"},
      {"x'`{|}~!$%*^_-.@example.com", "x%27%60%7B%7C%7D~%21%24%25%2A%5E_-.%40example.com"},
  };
  // Account and list differ, so swapping them would show. Both appear twice: as u and id, and
  // joined in the name of the b_ parameter, whose value stays empty.
  const std::string account = "0123456789abcdef012345678";
  const std::string list = "abcdef0123";
  for (const UrlCase& c : cases) {
    EXPECT_EQ(NewsletterRequest::buildUrl("https://news.example/subscribe/post-json", account, list,
                                          c.email),
              "https://news.example/subscribe/post-json?u=0123456789abcdef012345678"
              "&id=abcdef0123&EMAIL=" +
                  c.encoded + "&b_0123456789abcdef012345678_abcdef0123=&subscribe=Subscribe&_=" +
                  NewsletterRequest::STAMP)
        << c.email;
  }
  // The addresses above are compared using STAMP itself, so they would not notice a change in its
  // length; this line does.
  EXPECT_EQ(std::string(NewsletterRequest::STAMP).size(), 13u);
}

TEST(NewsletterRequestTest, OnlyTheTwoMarkersOfAnOkAnswerMatter) {
  using Answer = NewsletterRequest::Answer;
  struct AnswerCase {
    const char* name;
    long status;
    std::string body;
    Answer answer;
  };
  // The status is weighed first: the success marker under a 500 is still FAILED, and 0 stands for
  // no answer at all. In a 200 body "is already subscribed" wins over the success marker. The
  // markers are matched as plain text, so one blank after the colon is enough to turn success into
  // OTHER.
  const AnswerCase cases[] = {
      {"success", 200, R"({"result":"success","msg":"Almost finished..."})", Answer::SUBSCRIBED},
      {"already", 200, R"({"result":"error","msg":"a@b.c is already subscribed to list"})",
       Answer::ALREADY_SUBSCRIBED},
      {"both markers", 200, R"({"result":"success","msg":"is already subscribed"})",
       Answer::ALREADY_SUBSCRIBED},
      {"marker with blanks", 200, R"({"result": "success"})", Answer::OTHER},
      {"other error", 200, R"({"result":"error","msg":"Too many subscribe attempts"})",
       Answer::OTHER},
      {"empty body", 200, "", Answer::OTHER},
      {"server error with the marker", 500, R"({"result":"success"})", Answer::FAILED},
      {"not found", 404, "", Answer::FAILED},
      {"redirect not followed", 302, "", Answer::FAILED},
      {"no answer", 0, "", Answer::FAILED},
  };
  for (const AnswerCase& c : cases)
    EXPECT_EQ(NewsletterRequest::classify(c.status, c.body), c.answer) << c.name;
}

}  // namespace
