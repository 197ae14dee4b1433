/*
 * Loads a deployment XML file once and answers lookups of companion apps, addresses and plain
 * values from it. getInstance() finds and reads the file on first use, parse() turns its text into
 * settings and collects complaints, and the complaints are then logged. A bad entry costs only
 * itself, and a missing or unreadable file leaves the settings empty, so lookups return null or
 * "". After creation the object is read without a lock.
 */
#include "app/deployment_settings.h"

#include <pugixml.hpp>
#include <string_view>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/services/url_opener.h"

// Atomic so that getInstance() can return an existing object without locking; the mutex serialises
// creation and the test reset.
std::atomic<DeploymentSettings*> DeploymentSettings::instance{nullptr};
std::mutex DeploymentSettings::creationMutex;

namespace {

void diagnostic(std::string_view line) {
  engine::Log::diagnostic("deployment", line);
}

// The host part of an http(s) address, without user, port or brackets.
std::string hostOf(const std::string& url) {
  size_t start = url.find("://");
  if (start == std::string::npos) return "";
  start += 3;
  size_t end = url.find_first_of("/?#", start);
  // Cuts at the first "/", "?" or "#", or takes the rest when there is none. For
  // "user@localhost:8080" the steps below leave "localhost".
  std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
  size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  // Brackets are handled before the port, because an IPv6 address has colons of its own:
  // "[::1]:8080" gives "::1". An unclosed bracket gives "", which is no loopback host.
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    return close == std::string::npos ? "" : authority.substr(1, close - 1);
  }
  return authority.substr(0, authority.find(':'));
}

bool isLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

}  // namespace

bool DeploymentSettings::isAcceptedAddress(const std::string& url) {
  for (char c : url) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  const std::string scheme = engine::UrlOpener::schemeOf(url);
  // A colon without a valid scheme before it is refused, so "1x:y" fails while "docs/help.html"
  // passes. An empty string counts as a path too.
  if (scheme.empty()) return url.find(':') == std::string::npos;  // a path
  if (scheme == "https" || scheme == "mailto") return true;
  return scheme == "http" && isLoopbackHost(hostOf(url));
}

DeploymentSettings DeploymentSettings::parse(const std::string& xml,
                                             std::vector<std::string>* problems) {
  DeploymentSettings settings;
  // The caller may pass null to ignore complaints; parsing goes on the same way.
  auto problem = [problems](const std::string& line) {
    if (problems) problems->push_back(line);
  };
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
  if (!result) {
    problem(std::string(kFileName) + " is unreadable: " + result.description() + " at byte " +
            std::to_string(result.offset));
    return settings;
  }
  pugi::xml_node root = doc.child("Deployment");
  if (!root) {
    problem(std::string(kFileName) + " is unreadable: no <Deployment> element");
    return settings;
  }
  for (pugi::xml_node app : root.children("App")) {
    // pugixml returns "" for a missing attribute, so absent and empty look alike below.
    CompanionApp entry{app.attribute("set").value(), app.attribute("id").value(),
                       app.attribute("store").value()};
    if (entry.setName.empty()) {
      problem("an <App> without a set name is ignored");
      continue;
    }
    // Only the page is cleared; the app stays in the list and can still be found.
    if (!entry.storePage.empty() && !isAcceptedAddress(entry.storePage)) {
      problem("the store page of " + entry.setName + " is not an https address; ignored");
      entry.storePage.clear();
    }
    settings.companionApps.push_back(std::move(entry));
  }
  for (pugi::xml_node address : root.children("Address")) {
    std::string key = address.attribute("key").value();
    std::string url = address.attribute("url").value();
    if (key.empty()) continue;
    if (!isAcceptedAddress(url)) {
      problem("the address " + key + " is neither https, mailto nor a path; ignored");
      continue;
    }
    // A repeated key overwrites, so the last accepted entry in the file wins.
    settings.addresses[key] = url;
  }
  for (pugi::xml_node value : root.children("Value")) {
    std::string key = value.attribute("key").value();
    if (!key.empty()) settings.values[key] = value.attribute("value").value();
  }
  return settings;
}

const DeploymentSettings& DeploymentSettings::getInstance() {
  // Acquire pairs with the release store below: a thread that sees the pointer also sees the
  // filled-in object.
  DeploymentSettings* ready = instance.load(std::memory_order_acquire);
  if (ready) return *ready;
  std::lock_guard lock(creationMutex);
  // Another thread may have finished creating it while this one waited. Relaxed is enough here, as
  // the mutex already orders the two.
  ready = instance.load(std::memory_order_relaxed);
  if (ready) return *ready;
  std::vector<std::string> problems;
  // Stored even if the file is missing, so the search and its diagnostic are not repeated at each
  // call. The pointer is published only after parsing is complete.
  auto* created = new DeploymentSettings;
  const std::string path = engine::FileUtils::getInstance().fullPathForFilename(kFileName);
  std::string xml;
  if (path.empty() || !engine::FileUtils::readWholeFile(path, xml))
    problems.push_back(std::string(kFileName) + " was not found; no outside address is available");
  else
    *created = parse(xml, &problems);
  for (const std::string& line : problems)
    diagnostic(line);
  instance.store(created, std::memory_order_release);
  return *created;
}

// References obtained from getInstance() dangle after this, so nothing may still use them. The
// next getInstance() reads the file again.
void DeploymentSettings::resetForTests() {
  std::lock_guard lock(creationMutex);
  delete instance.exchange(nullptr);
}

const DeploymentSettings::CompanionApp* DeploymentSettings::findBySet(
    const std::string& setName) const {
  // With duplicate set names the first in file order is returned. The pointer is valid as long as
  // the settings object.
  for (const CompanionApp& app : companionApps)
    if (app.setName == setName) return &app;
  return nullptr;
}

const DeploymentSettings::CompanionApp* DeploymentSettings::findByAppId(
    const std::string& appId) const {
  // Apps without an id are stored with "", so an empty search would otherwise match one of them.
  if (appId.empty()) return nullptr;
  for (const CompanionApp& app : companionApps)
    if (app.appId == appId) return &app;
  return nullptr;
}

std::string DeploymentSettings::getAddress(const std::string& key, const std::string& lang) const {
  auto found = addresses.find(key);
  if (found == addresses.end()) return "";
  std::string url = found->second;
  const std::string marker = "{lang}";
  // The search resumes after the inserted text: "help/{lang}/a" with "pt" becomes "help/pt/a" and
  // continues at 7. A language string containing the marker therefore cannot cause an endless
  // loop.
  for (size_t at = url.find(marker); at != std::string::npos; at = url.find(marker, at)) {
    url.replace(at, marker.size(), lang);
    at += lang.size();
  }
  return url;
}

// An unknown key and a key with an empty value both give "".
std::string DeploymentSettings::getValue(const std::string& key) const {
  auto found = values.find(key);
  return found == values.end() ? "" : found->second;
}
