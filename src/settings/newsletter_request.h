// NewsletterRequest: what the sign-up sends and how it reads the answer, apart from the scene.
// The address check (a fixed pattern, lower case only), the subscription address with its query
// in the service's order and the e-mail as one percent-encoded value, the transfer's limits and
// the three answers that matter. The address typed is never logged: the HTTP client traces a
// request by its address without the query, which is where the e-mail travels.
#pragma once

#include <cstddef>
#include <string>

class NewsletterRequest {
 public:
  // The whole exchange, connecting included (the engine's client gives connecting the same
  // limit): a parent waits at most this long for an answer or the failure message.
  static constexpr double TIMEOUT_SECONDS = 15;
  // The service answers with a few hundred bytes; anything longer is not its answer.
  static constexpr size_t MAX_ANSWER_BYTES = 64 * 1024;
  // Longer addresses cannot be delivered (the mail standard's limit), and are refused before
  // the pattern is tried.
  static constexpr size_t MAX_ADDRESS_LENGTH = 254;
  // The "_" parameter: a fixed millisecond time stamp.
  static constexpr const char* STAMP = "1537363523811";

  static constexpr const char* ENDPOINT_KEY = "NEWSLETTER_ENDPOINT";
  static constexpr const char* ACCOUNT_KEY = "NEWSLETTER_ACCOUNT_ID";
  static constexpr const char* LIST_KEY = "NEWSLETTER_LIST_ID";

  enum class Answer { FAILED, ALREADY_SUBSCRIBED, SUBSCRIBED, OTHER };

  static bool isValidEmail(const std::string& email);
  // Every byte outside the unreserved set (letters, digits, "-", ".", "_", "~") as %XX.
  static std::string percentEncode(const std::string& value);
  static std::string buildUrl(const std::string& endpoint, const std::string& account,
                              const std::string& list, const std::string& email);
  // status 0: no answer arrived.
  static Answer classify(long status, const std::string& body);
};
