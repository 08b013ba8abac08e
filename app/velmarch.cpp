// velmarch: the game.

#include "framework/core/Platform.h"
#include "game/app/Main.h"
#include "main/EntryPoint.h"

int main(int argc, char** argv) {
  kivo_Platform::applicationFactory = []() -> kivo_Application* { return new velmarch_Main(); };
  return kv_main(argc, argv);
}
