/*
 * Maps a class identifier from the game's data to a new datum, which the caller then has to read.
 * The null for an unknown identifier leaves the caller free to look for the class elsewhere.
 */
#include "game/play/PlayDatums.h"

#include "game/play/Animation.h"
#include "game/play/ComplexEffect.h"
#include "game/play/Messages.h"
#include "game/play/SoundEffect.h"
#include "game/play/SpriteShape.h"
#include "game/play/TextShape.h"

kivo_Datum__ref velmarch_PlayDatums::create(int32_t classId) {
  switch (classId) {
    case velmarch_SoundEffect::CLASS_ID: return new velmarch_SoundEffect();
    case velmarch_ComplexEffect::CLASS_ID: return new velmarch_ComplexEffect();
    case velmarch_SpriteShape::CLASS_ID: return new velmarch_SpriteShape();
    case velmarch_TextShape::CLASS_ID: return new velmarch_TextShape();
    case velmarch_Animation::CLASS_ID: return new velmarch_Animation();
    case velmarch_Messages::CLASS_ID: return new velmarch_Messages();
    default: return nullptr;
  }
}
