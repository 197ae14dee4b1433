#include "modelling/title.h"

#include <cstdio>

#include "app/fonts.h"
#include "app/parameters.h"
#include "engine/io/file_utils.h"

Title* Title::createWithTTF(const std::string& text, const std::string& fontFile, float size) {
  // Asked first: the font cache would answer for a file that has gone since it was loaded.
  if (!engine::FileUtils::getInstance().isFileExist(fontFile)) {
    std::printf("Title: cannot find the font file \"%s\"\n", fontFile.c_str());
    return nullptr;
  }
  auto* title = new Title();
  title->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
  title->setString(text);
  return engine::autoreleaseIf(title, title->setTTFConfig({fontFile, size}));
}

Title* Title::createWithTextAndColor(const std::string& text, const engine::Color3B& color,
                                     const std::string& style) {
  Title* title = createWithTTF(text, style == "START" ? MENU_FONT : APP_FONT, 156);
  if (!title) return nullptr;
  const Parameters& p = *Parameters::getInstance();
  const int W = p.visibleWidth, H = p.visibleHeight, F = p.figureAreaWidth;
  const float g = p.layoutScale;

  int x = (W - F) / 2;
  if (style == "360" || style == "START") x += W / 2;
  title->homePosition = {float(x), H - title->getContentSize().height * g};
  title->setColor(color);
  title->setScale(g);

  if (style == "Part") {
    const float limit = 0.9f * (W - F);
    // Stops at the last positive scale: with no left area nothing would ever fit, and a scale
    // of 0 or below would hide or mirror the title. The margin absorbs the float steps.
    while (title->getBoundingBox().size.width > limit && title->getScale() - 0.1f > 1e-4f)
      title->setScale(title->getScale() - 0.1f);
  }
  return title;
}
