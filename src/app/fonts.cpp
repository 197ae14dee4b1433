/*
 * Gives the font paths their starting values, with the Latin pair first.
 */
#include "app/fonts.h"

std::string MENU_FONT = kLatinMenuFont;
std::string APP_FONT = kLatinAppFont;
std::string PHOTO_FONT = "Shared/Fonts/pfkidspro-gradefive.ttf";
