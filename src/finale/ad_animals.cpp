/*
 * Builds a table of pictures with their links resolved and draws random rows from it. The
 * constructor asks the platform about each row's app once, so an app installed later does not
 * change a link until the table is rebuilt. The draw recognises the game's own set by comparing
 * links with the two the constructor stored.
 */
#include "finale/ad_animals.h"

#include <cstdlib>
#include <memory>

#include "app/parameters.h"
#include "platform/platform_bridge.h"

namespace {

std::unique_ptr<AdAnimals>& table() {
  static std::unique_ptr<AdAnimals> instance;
  return instance;
}

}  // namespace

const std::vector<AdAnimals::Row>& AdAnimals::rows() {
  // Offsets place each picture beside the bubble's tail; the anchor keeps the figure's feet
  // on the bottom of the screen whatever the picture's framing.
  static const std::vector<Row> list = {
      {"Bunny", "PIMLOT", 240, 0.35f},      {"Stego", "TALVERO", 250, 0.4f},
      {"Rex", "TALVERO", 240, 0.45f},       {"Bronto", "TALVERO", 260, 0.4f},
      {"Pteranodon", "TALVERO", 250, 0.5f}, {"Pig", "GRUMBEL", 230, 0.35f},
      {"Cow", "GRUMBEL", 240, 0.4f},        {"Chick", "GRUMBEL", 220, 0.3f},
      {"Sheep", "GRUMBEL2", 240, 0.35f},    {"Duck", "GRUMBEL2", 230, 0.35f},
      {"Frog", "GRUMBEL2", 220, 0.3f},
  };
  return list;
}

AdAnimals& AdAnimals::getInstance() {
  std::unique_ptr<AdAnimals>& instance = table();
  // The constructor is private, so std::make_unique could not call it.
  if (!instance) instance.reset(new AdAnimals());
  return *instance;
}

// Destroys the table, so references kept from getInstance() or getAnimals() dangle afterwards.
void AdAnimals::resetForTests() {
  table().reset();
}

AdAnimals::AdAnimals()
    : ownAppId(Parameters::getSetLinkByName(kOwnSet, true)),
      ownStorePage(Parameters::getSetLinkByName(kOwnSet, false)) {
  for (const Row& row : rows()) {
    AdAnimal animal;
    animal.imageName = row.imageName;
    animal.x = row.x;
    animal.anchorY = row.anchorY;
    const std::string appId = Parameters::getSetLinkByName(row.setName, true);
    if (!appId.empty() && PlatformBridge::canOpenApp(appId.c_str())) {
      animal.link = appId;
      animal.notInstalled = false;
    } else {
      animal.link = Parameters::getSetLinkByName(row.setName, false);
    }
    animals.push_back(animal);
  }
}

// An AdAnimal carries no set name, so the link decides; a row of another set that resolves to
// either of these links is excluded too.
bool AdAnimals::isOwnSet(const AdAnimal& animal) const {
  return animal.link == ownAppId || animal.link == ownStorePage;
}

AdAnimal AdAnimals::getRandomAdAnimal(const std::string&) {
  bool any = false;
  for (const AdAnimal& animal : animals)
    any = any || !isOwnSet(animal);
  // Without a single other set the draw below would never end.
  if (!any) return AdAnimal();
  int index = 0;
  do {
    // Drawing again on an own row, rather than moving to its neighbour, keeps the odds even among
    // the rows that qualify.
    index = std::rand() % static_cast<int>(animals.size());
  } while (isOwnSet(animals[index]));
  // Indexes animals, which has the order of rows(); a call that finds no qualifying row leaves it
  // unchanged.
  lastIndex = index;
  return animals[index];
}
