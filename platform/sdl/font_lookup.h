// Finding the game's Japanese font through fontconfig.
#pragma once

#include <string>

namespace fontlookup {

struct Font {
  std::string file;
  int index = 0;           // face in a collection
  std::string family;
  bool asked = false;      // the family asked for, not a stand-in
};

// The best Japanese font fontconfig offers, `family` if it is installed.
bool FindJapaneseFont(const char* family, Font& font);

}  // namespace fontlookup
