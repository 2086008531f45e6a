// The game's entry point.
#include <memory>

#include "app/app.h"

int main() {
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  return StartGame(*game);
}
