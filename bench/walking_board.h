// Bench support: the real board after the menu's four-player tap, with red token I kept walking
// six squares at a time along red's list, so every step has a move to animate.
#pragma once

#include <memory>
#include <stdexcept>

#include "app/driver/board.h"
#include "app/driver/toolkit.h"
#include "match/game_script.h"
#include "platform/engine.h"

namespace bench {

struct WalkingBoard {
  std::unique_ptr<driver::GameEngine> owner;
  plat::Engine* engine = nullptr;
  const plat::ObjectList* redSquares = nullptr;
  plat::Object* token = nullptr;

  WalkingBoard() {
    plat::EngineConfig cfg;
    cfg.assetsDir = CROSSBOARD_ASSETS_DIR;
    cfg.seed = 1;
    cfg.recordEvents = false;
    owner = std::make_unique<driver::GameEngine>(cfg);
    engine = &owner->engine();
    engine->start();
    engine->press("four_player");
    engine->step();
    if (const cb::GameScript* game = driver::findGameScript(*engine->scene()))
      redSquares = &game->colours[cb::RED].blocks;
    token = engine->scene()->findById("redPlayerI");
    if (!redSquares || redSquares->size() < 8 || !token)
      throw std::runtime_error("the board scene lacks the red squares or token the bench moves");
  }

  // One fixed step; when the last move has ended, a six-square move from square `from` first,
  // at the game's speed and with its ease.
  void walk(size_t& from) {
    if (!engine->busy()) {
      plat::TweenRequest r;
      r.target = token;
      for (size_t i = from; i < from + 6; ++i) r.points.push_back((*redSquares)[i]->position());
      r.speed = 125;
      r.ease = "outExpo";
      token->setPosition((*redSquares)[from]->position());
      engine->tween(std::move(r));
      from = (from + 6) % 40;
    }
    engine->step();
  }
};

}  // namespace bench
