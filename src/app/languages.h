// The game's languages by their codes. One list for the game (which start languages it accepts)
// and the baker (the string table's columns, the narrated languages); engine-free.
#pragma once

#include <string>
#include <vector>

// Every language of the string table, in the order of its columns.
const std::vector<std::string>& gameLanguages();
// The languages the lessons are narrated in: every language of the game. Every character has
// its narration in each (the baker refuses one that lacks a phrase), and its files list each.
const std::vector<std::string>& narrationLanguages();

bool isGameLanguage(const std::string& code);
