// The font files every text label takes its font from. Parameters::setLanguage switches the
// menu and application fonts to the script of the chosen language; the photo-card font never
// changes. Read and written on the engine thread only.
#pragma once

#include <string>

extern std::string MENU_FONT;
extern std::string APP_FONT;
extern std::string PHOTO_FONT;

// The Latin-script pair, which every language without fonts of its own uses.
inline constexpr const char* kLatinMenuFont = "Shared/Fonts/LondrinaSolidC-Regular.ttf";
inline constexpr const char* kLatinAppFont = "Shared/Fonts/PFDinTextCompPro-Medium.ttf";
