#pragma once
// An effect of the play screen: started when it joins the screen's list of live effects,
// updated and drawn once per play frame, and handed back to its pool once it is no longer alive.

#include "game/play/EntityPool.h"

KV_REF(velmarch_GameEffect);

class velmarch_GameEffect : public velmarch_Entity {
  KV_CLASS(velmarch_GameEffect, velmarch_Entity)

 public:
  explicit velmarch_GameEffect(velmarch_EntityPool* home) : pool(home) {}

  void update() override;
  void draw() override;
  virtual void start();
  virtual bool isAlive();

  // The play screen's update count (velmarch_Game::currentFrame), which effects age by. The play
  // screen sits above this library, so it installs the source; until it does, the count is 0.
  using FrameSource = int32_t (*)();
  static FrameSource playFrame;

  // The pool the effect goes back to; set when the effect is made.
  const velmarch_EntityPool__ref pool;
};
