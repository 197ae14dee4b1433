// AdAnimals: the characters of the companion sets that the final scene's speech bubble
// invites the child to model next, one row each: the picture "Shared/Finish/<image>.jpg", the
// set whose app it promotes, and where the picture stands (a horizontal offset in design
// units and a vertical anchor). The pictures are baked from assets/sets/finish.txt, which
// names the same rows in the same order. The row of the game's own set, "PIMLOT", is kept
// with the others but never chosen.
//
// AdAnimal: one chosen row, with its link resolved: the set's app id when the platform reports
// that app installed, otherwise the set's store page (both from the deployment settings).
#pragma once

#include <string>
#include <vector>

struct AdAnimal {
  std::string imageName;
  std::string link;
  float x = 0;
  float anchorY = 0.5f;
  bool notInstalled = true;
};

class AdAnimals {
 public:
  struct Row {
    const char* imageName;
    const char* setName;
    float x;
    float anchorY;
  };
  static constexpr const char* kOwnSet = "PIMLOT";

  // The process-wide table, made (links resolved) on first use.
  static AdAnimals& getInstance();
  // The eleven rows, in their fixed order.
  static const std::vector<Row>& rows();

  // A random row whose link is not the game's own set's (neither its app id nor its store
  // page); the argument is not used. An empty AdAnimal when no row qualifies.
  AdAnimal getRandomAdAnimal(const std::string& character);
  int getLastIndex() const { return lastIndex; }
  const std::vector<AdAnimal>& getAnimals() const { return animals; }

  // For tests: the table is made again on the next getInstance() (after the links change).
  static void resetForTests();

 private:
  AdAnimals();
  bool isOwnSet(const AdAnimal& animal) const;

  std::vector<AdAnimal> animals;
  std::string ownAppId;
  std::string ownStorePage;
  int lastIndex = -1;
};
