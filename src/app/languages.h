// The language codes of the string table, which are also the flags of the settings panel.
// A code from outside (the settings file, the command line) is only used when it is one of
// them: it becomes part of narration paths and font names.
#pragma once

#include <string>

bool isStringTableLanguage(const std::string& code);
