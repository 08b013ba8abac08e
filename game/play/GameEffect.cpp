/*
 * Supplies inert defaults, so an effect that overrides nothing is dead at its first check.
 */
#include "game/play/GameEffect.h"

velmarch_GameEffect::FrameSource velmarch_GameEffect::playFrame = [] { return int32_t{0}; };

void velmarch_GameEffect::update() {}

void velmarch_GameEffect::draw() {}

void velmarch_GameEffect::start() {}

bool velmarch_GameEffect::isAlive() { return false; }
