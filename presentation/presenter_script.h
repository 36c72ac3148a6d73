// PresenterScript: tells the players what happens on the board (the status line, places, the
// die's face counts, the tumbling die, the capture flash). It only watches: it hears each of the
// match's steps and reads the match through its view (match/match_view.h), and never calls in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "match/match_view.h"
#include "platform/catalogue.h"
#include "platform/component.h"
#include "platform/object.h"
#include "tokens/names.h"

namespace cb {

class PresenterScript : public plat::Component, public MatchWatcher {
 public:
  // Bound by the scene data.
  plat::TextRef statusText;
  plat::Object* rollingDie = nullptr;
  plat::Object* passedDie = nullptr;  // the face a pass rolled, kept on its pad
  plat::Object* captureFlash = nullptr;
  std::array<plat::TextRef, COLOUR_NB> placeTexts;  // redPlaceText ..: on each winner banner
  // The game-completed screen's badges, one a colour; each scene position is a slot, the first
  // colour's the first place's, and so on: a badge is moved to the slot of its colour's place.
  std::array<plat::TextRef, COLOUR_NB> placeBadges;
  std::array<plat::TextRef, kDieFaces> faceCountTexts;  // face1CountText .. face6CountText
  plat::ObjectList faceBars;                            // one bar per face, grown to its count

  void fields(plat::Fields& f) override;
  void awake() override;
  void sceneStart() override;
  void noticed(const plat::Notice& n) override;
  void matchStep(MatchStep step) override;

  // What the players have been told, for tests and the screen alike.
  const std::array<int32_t, kDieFaces>& faceCounts() const { return faces_; }

  // What a screen reader is told: one announcement for each step that matters (a roll and what
  // it offers, a move and its outcome, a pass, the match's start), each counted, so the same
  // words twice are told twice. A tip added to the status line after it is told with it.
  std::string announcement() const;
  int64_t announcements() const { return announcements_; }

 private:
  int turn() const;  // the colour to move, -1 for none
  void rolledDie();
  void offeredOrPassed();
  void tokenTapped();
  void handedOver(const std::optional<plat::Words>& passReason);
  plat::Words passReason(Colour colour, int32_t d) const;
  int recordFinishes();  // the colour that finished in this hand-over, -1 for none
  void flashAt(int token);
  void endFlash();  // once its time is up
  void snapshot();
  void say(const plat::Words& text, int colourToMove);
  const plat::Catalogue& words() const;
  plat::Words name(int colour) const;  // empty for no colour
  void announce();
  bool aidWillMove() const;
  plat::Mark markOf(Colour colour) const;
  void showCounts();
  void showPlaces();

  struct Bar {
    plat::Object* object;
    plat::Vec3 rest;  // where the full-height bar stands
    float full;
  };
  std::optional<MatchView> match_;  // none on a scene without a match
  std::array<int32_t, kTokenNb> lastSteps_{};
  int64_t handOversSeen_ = 0;  // the last hand-over told
  bool ended_ = false;         // the match ended and its places were told
  std::array<int32_t, kDieFaces> faces_{};
  int roller_ = -1;  // the colour of the last roll
  int32_t value_ = 0;
  int32_t houseAtRoll_ = 0;
  int lone_ = -1;        // the one token the last roll offered, -1 when it offered none or several
  plat::Vec3 rolledAt_;  // where the die stood for the last roll
  int64_t flashEnd_ = 0;
  std::vector<Bar> bars_;
  std::array<plat::Vec3, COLOUR_NB> badgeSlots_{};
  std::vector<std::string> heard_;  // said on the status line since the last announcement
  std::string announced_;           // the announcement but its last sentence
  std::string announcedLine_;       // its last sentence: the status line as it was told
  int64_t announcements_ = 0;
  bool heldForTheAid_ = false;  // the roll's offer waits to be told with the aid's move
};

}  // namespace cb
