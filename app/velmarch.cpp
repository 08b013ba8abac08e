// velmarch: the game.

#include "framework/core/Platform.h"
#include "game/app/Main.h"
#include "main/EntryPoint.h"

int main(int argc, char** argv) {
  // Set before kv_main takes over; storing a lambda instead of an object puts off building
  // velmarch_Main until the factory is called.
  kivo_Platform::applicationFactory = []() -> kivo_Application* { return new velmarch_Main(); };
  kv_Program program;
  program.name = "velmarch";
  program.title = "Velmarch";
  program.about = "the card-battle game";
  program.closing = " (the game saves on the way out)";
  return kv_main(argc, argv, program);
}
