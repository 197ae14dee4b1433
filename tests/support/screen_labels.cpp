/*
 * Walks a scene graph for labels that show ink and reports the layout faults among them.
 * shownLabels gathers the text and world-space ink box of each such label; labelFaults takes that
 * list and checks each box against the screen, each text against its font, and each pair of boxes
 * for overlap.
 */
#include "support/screen_labels.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/node.h"
#include "engine/nodes/font.h"
#include "engine/nodes/label.h"

namespace testing_support {

namespace {

bool shows(const engine::Node* node) {
  // collect skips hidden branches from the root down; climbing all the way up also catches a
  // hidden ancestor above that root.
  for (const engine::Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return node->getDisplayedOpacity() > 0;
}

void collect(const engine::Node* node, std::vector<ShownLabel>& out) {
  if (!node->isVisible()) return;
  if (const auto* label = dynamic_cast<const engine::Label*>(node); label && shows(label)) {
    const engine::LabelLayout& layout = label->getLayout();
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const engine::LabelLayout::Quad& quad : layout.quads) {
      // Quads without a glyph or with an empty bitmap add no ink, so a label made only of these is
      // left out.
      if (!quad.glyph || quad.glyph->width <= 0 || quad.glyph->height <= 0) continue;
      const float qx1 = quad.origin.x + quad.glyph->width;
      const float qy1 = quad.origin.y + quad.glyph->height;
      // The first inked quad sets the box; growing it from the initial zeros would stretch it to
      // the label's origin.
      x0 = any ? std::min(x0, quad.origin.x) : quad.origin.x;
      y0 = any ? std::min(y0, quad.origin.y) : quad.origin.y;
      x1 = any ? std::max(x1, qx1) : qx1;
      y1 = any ? std::max(y1, qy1) : qy1;
      any = true;
    }
    if (any) {
      const engine::Rect local(x0, y0, x1 - x0, y1 - y0);
      out.push_back({label, label->getString(),
                     engine::transformRect(label->getNodeToWorldTransform(), local)});
    }
  }
  for (const engine::Node* child : node->getChildren())
    collect(child, out);
}

std::string describe(const ShownLabel& shown) {
  char box[96];
  std::snprintf(box, sizeof box, " at (%.0f, %.0f)-(%.0f, %.0f)", shown.ink.getMinX(),
                shown.ink.getMinY(), shown.ink.getMaxX(), shown.ink.getMaxY());
  return "\"" + shown.text + "\"" + box;
}

}  // namespace

std::vector<ShownLabel> shownLabels(const engine::Node* root) {
  std::vector<ShownLabel> out;
  if (root) collect(root, out);
  return out;
}

std::vector<std::string> labelFaults(const engine::Node* root, float width, float height,
                                     float slack) {
  const std::vector<ShownLabel> labels = shownLabels(root);
  std::vector<std::string> faults;
  for (size_t i = 0; i < labels.size(); ++i) {
    const ShownLabel& a = labels[i];
    if (a.ink.getMinX() < -slack || a.ink.getMinY() < -slack || a.ink.getMaxX() > width + slack ||
        a.ink.getMaxY() > height + slack)
      faults.push_back(describe(a) + " leaves the screen");
    if (engine::Font* font = a.label->getFont(); font && font->countMissing(a.text) > 0)
      faults.push_back(describe(a) + " has characters " + font->getFile() + " cannot show");
    for (size_t j = i + 1; j < labels.size(); ++j) {
      const ShownLabel& b = labels[j];
      // Smaller right edge minus larger left edge, negative when the boxes are apart: 0-50 and
      // 40-90 share 10. Both directions must exceed the slack, so boxes that merely touch are no
      // fault.
      const float across =
          std::min(a.ink.getMaxX(), b.ink.getMaxX()) - std::max(a.ink.getMinX(), b.ink.getMinX());
      const float up =
          std::min(a.ink.getMaxY(), b.ink.getMaxY()) - std::max(a.ink.getMinY(), b.ink.getMinY());
      if (across > slack && up > slack) faults.push_back(describe(a) + " overlaps " + describe(b));
    }
  }
  return faults;
}

}  // namespace testing_support
