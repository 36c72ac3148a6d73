// Trigger contacts behind one interface: which trigger areas touch, and which contacts began
// since the last update. Objects report that they moved or changed activity; only those are
// checked again.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace plat {

class Object;

class Contacts {
 public:
  // o moved, or was shown or hidden: its contacts are checked at the next update.
  void moved(Object& o);
  // These are not checked at the next update (they take their contacts quietly instead).
  void forget(const std::vector<Object*>& objects);
  // Builds the trigger slots of the scene's objects (draw order); every trigger counts as moved.
  void index(std::span<Object> objects);
  bool indexed() const { return !allMoved_; }
  // Checks what moved; the contacts that began, in draw order of the moved objects. Indexes the
  // objects first when they have not been.
  const std::vector<std::pair<Object*, Object*>>& update(std::span<Object> objects);
  bool touching(const Object& a, const Object& b) const;
  bool pending() const { return allMoved_ || !moved_.empty(); }

 private:
  // Trigger areas in draw order; what the last update saw of each is kept in flat columns by
  // slot, refreshed for moved objects only. A moved object is checked against the slots in the
  // grid cells near it and those it touched; a query too large for the grid checks all slots.
  std::vector<Object*> triggers_;
  std::vector<int> slotOf_;  // by object index; -1: no trigger area
  std::vector<float> slotX_, slotY_, slotW_, slotH_;
  std::vector<uint8_t> slotShown_;
  float maxSlotW_ = 0, maxSlotH_ = 0;  // at least every slot's size
  std::vector<int> cellHead_;          // first slot in each grid cell, -1: none
  std::vector<int> slotCell_, slotPrev_, slotNext_;
  std::vector<uint64_t> candidates_;  // one bit per slot
  struct Query {
    int cx0, cx1, cy0, cy1;
  } query_{};  // grid cells the last gathering read
  // Where the last slot checked may move with none of its contacts changing, while nothing else
  // changes; -1: no such box.
  int steadySlot_ = -1;
  struct Box {
    double x0, x1, y0, y1;
  } steady_{};
  void findSteadyBox(size_t slot);
  void placeSlot(int slot, int cell);
  bool gatherCandidates(size_t slot);  // false: the query is too large or not finite
  std::vector<Object*> moved_;
  std::vector<std::pair<Object*, Object*>> began_;
  // Who touches whom, by slot: a square bit matrix, rebuilt when the trigger set changes.
  std::vector<uint64_t> contacts_;
  size_t rowWords_ = 0;
  bool allMoved_ = true;
};

}  // namespace plat
