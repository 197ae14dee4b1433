// DeploymentSettings: what a release points at outside the game — the companion apps of the
// other sets (platform identifier and store page), the web and mail addresses, the newsletter
// service's address and identifiers, the analytics "dest" name and where resource packs come
// from. All of it is data: "Deployment.xml" among the assets (assets/deployment/), found
// through the search paths and read once, at the first use, from any thread.
//
// Addresses are checked when read: https and mailto are kept; http only for a loopback host
// (a developer's local server), because everything a release opens or fetches goes over TLS;
// a value without a scheme is a path and kept; any other scheme is dropped with one diagnostic
// line. A missing or malformed file gives empty answers, with one diagnostic line.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class DeploymentSettings {
 public:
  struct CompanionApp {
    std::string setName;
    std::string appId;
    std::string storePage;
  };

  static const DeploymentSettings& getInstance();

  // "" when the file has no such set / app.
  const CompanionApp* findBySet(const std::string& setName) const;
  const CompanionApp* findByAppId(const std::string& appId) const;
  const std::vector<CompanionApp>& getCompanionApps() const { return companionApps; }
  // The address under key with "{lang}" replaced by lang; "" when absent.
  std::string getAddress(const std::string& key, const std::string& lang = "") const;
  // A plain value; "" when absent.
  std::string getValue(const std::string& key) const;

  // Parses a document held in memory (tests, and the file itself). Problems go to `problems`,
  // one line each.
  static DeploymentSettings parse(const std::string& xml, std::vector<std::string>* problems);
  // True for an address the game may open or fetch (see above).
  static bool isAcceptedAddress(const std::string& url);

  static constexpr const char* kFileName = "Deployment.xml";

  // For tests only: the next getInstance() reads the file again. Nothing may use the old one.
  static void resetForTests();

 private:
  std::vector<CompanionApp> companionApps;
  std::map<std::string, std::string> addresses;
  std::map<std::string, std::string> values;

  static std::atomic<DeploymentSettings*> instance;
  static std::mutex creationMutex;
};
