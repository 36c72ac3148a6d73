// PresenterScript: tells the players what happens on the board (the status line, places, the
// die's face counts, the tumbling die, the capture flash). It only watches: it reads the match's
// fields by name after each tap, routine, tween completion and log line, and never calls in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

namespace cb {

class PresenterScript : public plat::Component {
 public:
  static constexpr int kColours = 4;  // in the order red, green, blue, yellow
  static constexpr int kTokens = 16;
  static constexpr int kFaces = 6;

  // Bound by the scene data.
  plat::TextRef statusText;
  plat::Object* rollingDie = nullptr;
  plat::Object* captureFlash = nullptr;
  std::array<plat::TextRef, kColours> placeTexts;    // redPlaceText ..: on each winner banner
  plat::TextRef placesText;                          // the finishing order, game-completed screen
  std::array<plat::TextRef, kFaces> faceCountTexts;  // face1CountText .. face6CountText
  plat::ObjectList faceBars;                         // one bar per face, grown to its count

  void fields(plat::Fields& f) override;
  void awake() override;
  void sceneStart() override;
  void noticed(const plat::Notice& n) override;

  // What the players have been told, for tests and the screen alike.
  const std::vector<int>& places() const { return order_; }
  const std::array<int32_t, kFaces>& faceCounts() const { return faces_; }

 private:
  // The match's fields, resolved once per scene; null where the scene has none.
  struct Match {
    std::string* playerTurn = nullptr;
    std::string* moverName = nullptr;  // currentPlayerName
    int32_t* rolled = nullptr;         // selectDiceNumAnimation
    int32_t* players = nullptr;        // howManyPlayers
    plat::Placement* die = nullptr;    // diceRoll
    plat::ButtonRef* diceButton = nullptr;
    std::array<std::string, kTokens> tokenNames;  // "RED PLAYER I" ..
    std::array<int32_t*, kTokens> steps{};
    std::array<plat::Object*, kTokens> tokens{};
    std::array<plat::Object*, kTokens> borders{};
    std::array<int32_t*, kColours> house{};
    std::array<plat::ObjectList*, kColours> blocks{};
    std::array<plat::TextRef*, kColours> rankTexts{};  // their colour is the colour's ink
  };

  void bindMatch();
  bool bound() const { return m_.playerTurn && m_.rolled; }
  int turn() const;  // the colour in playerTurn, -1 for none
  std::vector<int> inPlay() const;
  int length(int colour) const;
  int32_t steps(int token) const;
  int32_t house(int colour) const;
  void rolledDie();
  void offeredOrPassed();
  void tokenTapped();
  void handedOver(const std::string& passReason);
  std::string passReason(int colour, int32_t d) const;
  int recordFinishes();  // the colour that finished in this hand-over, -1 for none
  std::string placesLine() const;
  void flashAt(int token);
  void snapshot();
  void say(const std::string& text, int colourToMove);
  void showCounts();
  void showPlaces();

  struct Bar {
    plat::Object* object;
    plat::Vec3 rest;  // where the full-height bar stands
    float full;
  };
  Match m_;
  std::array<int32_t, kTokens> lastSteps_{};
  std::vector<int> order_;  // colours, as they finished; the last one once the match ended
  bool ended_ = false;
  std::array<int32_t, kFaces> faces_{};
  int roller_ = -1;  // the colour of the last roll
  int32_t value_ = 0;
  int32_t houseAtRoll_ = 0;
  int64_t flashEnd_ = 0;
  std::vector<Bar> bars_;
};

}  // namespace cb
