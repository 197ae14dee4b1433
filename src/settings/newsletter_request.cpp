/*
 * Builds the newsletter request and sorts its reply, holding no state of its own. An address goes
 * through isValidEmail first, then into buildUrl, and the HTTP status and body that come back go
 * through classify.
 */
#include "settings/newsletter_request.h"

#include <regex>

bool NewsletterRequest::isValidEmail(const std::string& email) {
  if (email.empty() || email.size() > MAX_ADDRESS_LENGTH) return false;
  static const std::regex pattern(
      "[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*@(?:[a-z0-9](?:[a-z0-9-]*[a-"
      "z0-9])?\\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?",
      std::regex::ECMAScript);
  return std::regex_match(email, pattern);
}

std::string NewsletterRequest::percentEncode(const std::string& value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    // Unsigned, so that a byte above 127 gives a table index from 0 to 15 rather than a negative
    // one. For example "@" is 0x40 and becomes "%40".
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  }
  return out;
}

std::string NewsletterRequest::buildUrl(const std::string& endpoint, const std::string& account,
                                        const std::string& list, const std::string& email) {
  return endpoint + "?u=" + percentEncode(account) + "&id=" + percentEncode(list) +
         "&EMAIL=" + percentEncode(email) + "&b_" + percentEncode(account) + "_" +
         percentEncode(list) + "=&subscribe=Subscribe&_=" + STAMP;
}

NewsletterRequest::Answer NewsletterRequest::classify(long status, const std::string& body) {
  // Covers status 0 too, so the body is searched only after a 200.
  if (status != 200) return Answer::FAILED;
  if (body.find("is already subscribed") != std::string::npos) return Answer::ALREADY_SUBSCRIBED;
  if (body.find("\"result\":\"success\"") != std::string::npos) return Answer::SUBSCRIBED;
  return Answer::OTHER;
}
