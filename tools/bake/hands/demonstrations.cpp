/*
 * Holds the table that ties a movement's name to the function that poses the hands and to its
 * display settings, and looks rows up by name. Fields a row leaves out keep the defaults of
 * Demonstration, so BALL gets a piece of half size 70 by 70 on the contact sheet.
 */
#include "tools/bake/hands/demonstration.h"

#include "tools/bake/hands/movements.h"

namespace hands {

const std::vector<Demonstration>& demonstrations() {
  // Built on the first call and kept until the program ends, so pointers from findDemonstration
  // stay valid.
  static const std::vector<Demonstration> all{
      {.name = "H1", .movement = holdMovement, .partMoves = true},
      {.name = "EMPTY", .movement = idleMovement, .visible = false},
      {.name = "BALL", .movement = ballMovement, .viewTilt = 22},
      {.name = "SAUSAGE",
       .movement = sausageMovement,
       .viewTilt = 32,
       .partMoves = true,
       .sheetPiece = {150, 32}},
      {.name = "FLAT", .movement = flatMovement, .viewTilt = 14},
      {.name = "PINCH", .movement = pinchMovement, .viewTilt = 14},
      {.name = "POINT", .movement = pointMovement, .viewTilt = 14},
      {.name = "CUT",
       .movement = cutMovement,
       .viewTilt = 14,
       .tool = true,
       .sheetPiece = {110, 55}},
      {.name = "BEND", .movement = bendMovement, .viewTilt = 34, .sheetPiece = {150, 32}},
      {.name = "TWIST", .movement = twistMovement, .viewTilt = 34, .sheetPiece = {150, 32}},
      {.name = "JOIN", .movement = joinMovement, .viewTilt = 18},
      {.name = "POKE", .movement = pokeMovement, .viewTilt = 18},
      {.name = "SMOOTH", .movement = smoothMovement, .viewTilt = 18},
  };
  return all;
}

const Demonstration* findDemonstration(const std::string& name) {
  // The comparison is exact, so "ball" does not find "BALL".
  for (const Demonstration& d : demonstrations())
    if (d.name == name) return &d;
  return nullptr;
}

}  // namespace hands
