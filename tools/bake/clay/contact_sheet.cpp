/*
 * Draws a grid of sample pieces: each cell builds a figure, frames it, renders it and lays it over
 * a white sheet. A new shape kind needs both a case in samplePiece and an entry in the kinds
 * array, from which the row count follows.
 */
#include "tools/bake/clay/contact_sheet.h"

#include <string>
#include <vector>

namespace clay {

// Each case sets only the measures its kind needs; the rest keep the defaults of Shape. No case
// sets a position, because restOnTable places the finished piece at the end, once its shape and
// rotation are known.
Figure samplePiece(ShapeKind kind, const Rgb& color, const Rgb& second) {
  Piece piece;
  piece.shape.kind = kind;
  piece.color = color;
  piece.color2 = second;
  Shape& s = piece.shape;
  switch (kind) {
    case ShapeKind::Ball:
      s.radius = 0.5f;
      break;
    case ShapeKind::Egg:
      s.radii = {0.36f, 0.48f, 0.36f};
      s.egg = 0.18f;
      break;
    case ShapeKind::Sausage:
      s.length = 1.5f;
      s.radius = 0.2f;
      s.taper = 0.35f;
      piece.rotation = {0.0f, 25.0f, 90.0f};  // lying on the table, turned a little
      break;
    case ShapeKind::Cone:
      s.height = 0.95f;
      s.radius = 0.4f;
      s.tip = 0.06f;
      break;
    case ShapeKind::Disc:
      s.radius = 0.55f;
      s.thickness = 0.14f;
      break;
    case ShapeKind::Ring:
      s.radius = 0.42f;
      s.thickness = 0.12f;
      break;
    case ShapeKind::Teardrop:
      s.length = 1.0f;
      s.radius = 0.34f;
      s.tip = 0.03f;
      break;
    case ShapeKind::Bent:
      s.length = 1.7f;
      s.radius = 0.17f;
      s.taper = 0.3f;
      s.bend = 150.0f;
      piece.rotation = {0.0f, 20.0f, 0.0f};
      break;
    case ShapeKind::Twist:
      s.length = 1.5f;
      s.radius = 0.2f;
      s.turns = 1.6f;
      piece.rotation = {0.0f, 25.0f, 90.0f};
      break;
  }
  Figure figure;
  figure.pieces.push_back(piece);
  return restOnTable(figure);
}

Image contactSheet(int cell, const RenderOptions& options) {
  const std::vector<std::string> colors = {"red",  "yellow", "light_green",
                                           "blue", "white",  "black"};
  const ShapeKind kinds[] = {ShapeKind::Ball,     ShapeKind::Egg,  ShapeKind::Sausage,
                             ShapeKind::Cone,     ShapeKind::Disc, ShapeKind::Ring,
                             ShapeKind::Teardrop, ShapeKind::Bent, ShapeKind::Twist};
  const int rows = static_cast<int>(std::size(kinds));
  // Six colours and nine kinds at a cell of 100 make a sheet of 600 x 900.
  Image sheet(cell * static_cast<int>(colors.size()), cell * rows);
  // Filling every byte, alpha included, gives opaque white for the renders to be laid over.
  for (size_t i = 0; i < sheet.rgba.size(); ++i)
    sheet.rgba[i] = 255;
  for (int row = 0; row < rows; ++row) {
    for (size_t col = 0; col < colors.size(); ++col) {
      // The second colour is that of the next column, and the modulo wraps the last one: black is
      // paired with red.
      Rgb second = paletteColor(colors[(col + 1) % colors.size()]);
      Figure figure = samplePiece(kinds[row], paletteColor(colors[col]), second);
      View view = framing(figure, cell, cell, 0.06f);
      // The offsets are the cell's top left corner: with a cell of 100, the blue sausage in row 2,
      // column 3 lands at x 300, y 200.
      compositeOver(sheet, render(figure, view, Pose{}, options), static_cast<int>(col) * cell,
                    row * cell);
    }
  }
  return sheet;
}

}  // namespace clay
