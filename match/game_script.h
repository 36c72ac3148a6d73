// GameScript: the board scene's controller, holding a match's whole state and every rule.
// The rule areas live in their own files: setup, turn_order, dice, moves, handover, captures,
// finish, dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "match/match_view.h"
#include "platform/component.h"
#include "tokens/names.h"

namespace cb {

class GameScript : public plat::Component {
 public:
  struct TokenSlot {
    plat::Object* object = nullptr;  // redPlayerI
    int32_t steps = 0;               // redPlayerI_Steps: 0 in the yard, L in the house
    plat::Object* border = nullptr;  // redPlayerI_Border
    plat::ButtonRef button;          // RedPlayerI_Button
    plat::Vec3 yardPos;              // redPlayerI_Pos
  };
  struct ColourSlot {
    int32_t houseCount = 0;          // totalRedInHouse
    plat::Object* frame = nullptr;   // frameRed
    plat::Object* screen = nullptr;  // redScreen: the winner screen
    plat::TextRef rankText;          // redRankText
    plat::Placement dicePos;         // redDiceRollPos
    plat::ObjectList blocks;         // redMovementBlocks: entry square first, house last
  };

  GameScript() = default;
  void fields(plat::Fields& f) override;
  void operations(plat::Operations& ops) override;
  void awake() override;
  void sceneStart() override;

  // ---- the match state; the scene data and the driver know each part by its field name ----
  std::array<TokenSlot, kTokenNb> tokens{};
  std::array<ColourSlot, COLOUR_NB> colours{};
  std::string playerTurn = "RED";
  std::string currentPlayer = "none";      // landing name of the last mover
  std::string currentPlayerName = "none";  // token name of the last mover
  int32_t selectDiceNumAnimation = 0;      // the rolled value until the hand-over, else 0
  plat::Placement diceRoll;
  plat::ButtonRef DiceRollButton;
  std::array<plat::Object*, kDieFaces> dieFaces{};  // dice1_Roll_Animation ..
  plat::Random randomNo;
  plat::Object* confirmScreen = nullptr;
  plat::Object* gameCompletedScreen = nullptr;

  // L: the number of squares in the colour's movement-block list.
  int32_t length(Colour c) const { return int32_t(colours[c].blocks.size()); }
  bool finished(Colour c) const { return hasFinished(colours[c].houseCount); }

  // ---- operations, as the scene binds them ----
  void DiceRoll();
  void tapToken(int token);  // redPlayerI_UI .. yellowPlayerIV_UI
  void InitializeDice();
  void ExitMethod();
  void yesMethod();
  void noMethod();
  void yesGameCompleted();
  void noGameCompleted();

  // The end of every hand-over checks the rules' invariants (match/invariants.h) in debug and
  // sanitizer builds, and in any build while this is set (the simulator, the storm, tests):
  // what breaks goes here, or without it to standard error.
  using HandOverCheck =
      std::function<void(const GameScript&, const std::vector<std::string>& broken)>;
  static HandOverCheck handOverCheck;

  // For MatchView: presentation reads the match through it alone.
  const HandOver& lastHandOver() const { return handOver_; }
  const std::vector<Colour>& places() const { return places_; }
  std::optional<int64_t> rollPauseDue() const { return rollPauseDue_; }
  void watchSteps(MatchWatcher& w) { watchers_.push_back(&w); }

 private:
  void tell(MatchStep step);
  void recordHandOver();  // handover.cpp, at its start
  void recordPlaces();    // and at its end
  HandOver handOver_;
  std::vector<Colour> places_;
  bool placesFinal_ = false;
  std::optional<int64_t> rollPauseDue_;  // the frame the last roll's pause ends, while pending //
                                         // the match ended and whoever was left was placed
  bool passing_ = false;                 // the next hand-over follows a pass
  uint8_t finishedBefore_ = 0;           // the colours finished at the last hand-over, a bit each
  std::vector<MatchWatcher*> watchers_;

  // The routine a roll starts: its end is the offer.
  static constexpr const char* kRollPause = "PlayersNotInitialized";
  plat::Routine PlayersNotInitialized();
  plat::Routine GameCompletedRoutine();
  void offerMoves();  // PlayersNotInitialized after its wait

  // turn_order.cpp: every change of playerTurn
  void passTurn(Colour from);  // to the successor
  void rollAgain(Colour c);    // the mover keeps the turn
  void giveTurn(Colour c);     // to c; COLOUR_NB ends the match ("NONE")
  void moveDieTo(Colour c);    // handover.cpp

  // moves.cpp
  void yardExit(int token);
  void ordinaryMove(int token, int32_t d);
  void houseMove(int token, int32_t d);
  std::vector<plat::Vec3> route(Colour c, int32_t from, int32_t count) const;
  void sendTween(int token, std::vector<plat::Vec3> points);

  // hand-over stages
  void checkFinish();      // finish.cpp
  void lookUpMover();      // captures.cpp
  void resolveCaptures();  // captures.cpp
  void presentTurn();      // handover.cpp
  void checkHandOver() const;
};

}  // namespace cb
