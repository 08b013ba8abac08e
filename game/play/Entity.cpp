/*
 * Empty defaults: a subclass overrides only what it needs.
 */
#include "game/play/Entity.h"

void velmarch_Entity::update() {}

void velmarch_Entity::draw() {}
