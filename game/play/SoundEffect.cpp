/*
 * Loads one sound and restarts it on request, dropping requests that follow too closely.
 */
#include "game/play/SoundEffect.h"

#include "framework/assets/Assets.h"
#include "framework/core/Application.h"

void velmarch_SoundEffect::read(kivo_Resource* reader) {
  soundIndex = reader->readShort();
  volume = reader->readByte();
  sound = kivo_util_Assets::createSoundEffect(soundIndex);
  if (sound) sound->setVolume(volume);
}

void velmarch_SoundEffect::play() {
  const int32_t now = kivo_Application::currentFrame;
  // Unsigned subtraction stays defined when the frame count wraps. After a start in frame 100,
  // requests up to frame 103 are ignored and one in 104 plays.
  const int32_t since = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(lastFrame));
  if (since >= -REPLAY_FRAMES && since <= REPLAY_FRAMES) return;
  lastFrame = now;
  if (!sound) return;
  sound->stop();
  sound->play();
}
