/*
 * Keeps the option flags in one static word and forwards the other static calls to the live
 * application through current, so the layers below can use them without knowing that class; with
 * no application those calls do nothing.
 */
#include "game/play/GameShell.h"

int32_t velmarch_GameShell::flags = 0;
velmarch_GameShell* velmarch_GameShell::current = nullptr;

velmarch_GameShell::velmarch_GameShell() { current = this; }

velmarch_GameShell::~velmarch_GameShell() {
  // A newer shell may have taken over current, and its pointer must stay.
  if (current == this) current = nullptr;
}

void velmarch_GameShell::setFlag(int32_t mask, bool on) { flags = (on ? mask : 0) | (flags & ~mask); }

bool velmarch_GameShell::isFlagSet(int32_t mask) { return (flags & mask) != 0; }

void velmarch_GameShell::saveState() {
  if (current) current->writeSavedState();
}

kivo_Activity* velmarch_GameShell::pauseScreen() { return current ? current->pauseActivity() : nullptr; }

void velmarch_GameShell::openAgeGate(kivo_Activity* target) {
  if (current && target) current->enterThroughAgeGate(target);
}

void velmarch_GameShell::writeSavedState() {}

kivo_Activity* velmarch_GameShell::pauseActivity() { return nullptr; }

void velmarch_GameShell::enterThroughAgeGate(kivo_Activity* target) { pushActivity(target); }
