// MenuAnimal: one character of an own set in the carousel — its name as the set list writes it
// (upper case, also its string-table key) and the index of its card in the set's sprites.
#pragma once

#include <string>

struct MenuAnimal {
  std::string name;
  int cardIndex = 0;
};
