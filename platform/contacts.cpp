// Trigger contacts: a grid of cells over the trigger areas and a bit matrix of who touches whom.
// Only objects that moved or changed activity are checked, against the areas near them and those
// they touched, in draw order.
#include "platform/contacts.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/component.h"
#include "platform/object.h"

namespace plat {

namespace {
// The contact grid: square cells, the grid centred on the origin; anything outside it, or not at
// a finite place, sits in one extra cell that every query reads. Cell coordinates only need to
// grow with the position, which truncating a non-negative value does.
constexpr float kCell = 32;
constexpr int kGridSide = 64;
constexpr float kGridHalf = kCell * kGridSide / 2;
constexpr int kFarCell = kGridSide * kGridSide;
constexpr int kMaxQueryCells = 64;  // a larger query (a huge area) checks every slot instead

int gridCoord(float v) {
  if (!(v >= -kGridHalf)) return 0;
  if (v >= kGridHalf) return kGridSide - 1;
  return std::min(int((v + kGridHalf) * (1 / kCell)), kGridSide - 1);
}

int cellOf(float x, float y) {
  if (!(std::fabs(x) < kGridHalf && std::fabs(y) < kGridHalf)) return kFarCell;
  return gridCoord(y) * kGridSide + gridCoord(x);
}
}  // namespace

void Contacts::moved(Object& o) {
  if (!o.trigger || allMoved_) return;
  if (std::find(moved_.begin(), moved_.end(), &o) == moved_.end()) moved_.push_back(&o);
}

void Contacts::forget(const std::vector<Object*>& objects) {
  std::erase_if(moved_, [&](Object* m) {
    return std::find(objects.begin(), objects.end(), m) != objects.end();
  });
}

bool Contacts::touching(const Object& a, const Object& b) const {
  if (slotOf_.empty()) return false;
  const int sa = slotOf_[size_t(a.index)], sb = slotOf_[size_t(b.index)];
  if (sa < 0 || sb < 0) return false;
  return (contacts_[size_t(sa) * rowWords_ + size_t(sb) / 64] >> (size_t(sb) % 64)) & 1;
}

void Contacts::placeSlot(int k, int cell) {
  const size_t s = size_t(k);
  if (slotCell_[s] == cell) return;
  if (slotCell_[s] >= 0) {
    const int prev = slotPrev_[s], next = slotNext_[s];
    if (prev >= 0)
      slotNext_[size_t(prev)] = next;
    else
      cellHead_[size_t(slotCell_[s])] = next;
    if (next >= 0) slotPrev_[size_t(next)] = prev;
  }
  slotCell_[s] = cell;
  slotPrev_[s] = -1;
  slotNext_[s] = cellHead_[size_t(cell)];
  if (slotNext_[s] >= 0) slotPrev_[size_t(slotNext_[s])] = k;
  cellHead_[size_t(cell)] = k;
}

bool Contacts::gatherCandidates(size_t k) {
  // Any slot the moved one overlaps has its centre within half the summed sizes, so within
  // (own size + largest size) / 2 on each axis; one unit more absorbs rounding.
  const float px = slotX_[k], py = slotY_[k];
  const float rx = (slotW_[k] + maxSlotW_) * 0.5f + 1, ry = (slotH_[k] + maxSlotH_) * 0.5f + 1;
  const float x0 = px - rx, x1 = px + rx, y0 = py - ry, y1 = py + ry;
  if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)))
    return false;
  const int cx0 = gridCoord(x0), cx1 = gridCoord(x1), cy0 = gridCoord(y0), cy1 = gridCoord(y1);
  if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxQueryCells) return false;
  query_ = {cx0, cx1, cy0, cy1};
  uint64_t* bits = candidates_.data();
  auto mark = [bits](int j) { bits[size_t(j) / 64] |= uint64_t(1) << (size_t(j) % 64); };
  for (int cy = cy0; cy <= cy1; ++cy)
    for (int cx = cx0; cx <= cx1; ++cx)
      for (int j = cellHead_[size_t(cy * kGridSide + cx)]; j >= 0; j = slotNext_[size_t(j)])
        mark(j);
  for (int j = cellHead_[size_t(kFarCell)]; j >= 0; j = slotNext_[size_t(j)]) mark(j);
  return true;
}

void Contacts::index(std::span<Object> objects) {
  triggers_.clear();
  slotOf_.assign(objects.size(), -1);
  for (Object& o : objects)
    if (o.trigger) {
      slotOf_[size_t(o.index)] = int(triggers_.size());
      triggers_.push_back(&o);
    }
  moved_ = triggers_;
  allMoved_ = false;
  const size_t n = triggers_.size();
  rowWords_ = (n + 63) / 64;
  contacts_.assign(n * rowWords_, 0);
  candidates_.assign(rowWords_, 0);
  for (auto* col : {&slotX_, &slotY_, &slotW_, &slotH_}) col->assign(n, 0);
  slotShown_.assign(n, 0);
  for (auto* col : {&slotCell_, &slotPrev_, &slotNext_}) col->assign(n, -1);
  cellHead_.assign(size_t(kFarCell) + 1, -1);
  maxSlotW_ = maxSlotH_ = 0;
  steadySlot_ = -1;
}

void Contacts::findSteadyBox(size_t k) {
  // For every slot that could change against k, a range of k's place that keeps the pair as it
  // is, a hundredth of a unit inside the line it would cross (far more than float rounding at
  // these magnitudes); k moving within all of them changes no contact.
  steadySlot_ = -1;
  constexpr double kLimit = 1e4, kMargin = 1e-2;
  const double px = slotX_[k], py = slotY_[k], wk = slotW_[k], hk = slotH_[k];
  auto tame = [&](double v) { return std::fabs(v) < kLimit; };
  if (!tame(px) || !tame(py) || !tame(wk) || !tame(hk) || !tame(maxSlotW_) || !tame(maxSlotH_))
    return;
  double x0 = -HUGE_VAL, x1 = HUGE_VAL, y0 = -HUGE_VAL, y1 = HUGE_VAL;
  // Slots outside the cells read lie beyond the query's reach while k stays that far inside
  // them; an edge of the grid has only far slots beyond it, and those are always read.
  const double rx = (wk + maxSlotW_) * 0.5 + kMargin, ry = (hk + maxSlotH_) * 0.5 + kMargin;
  auto edge = [](int c) { return double(c) * kCell - kGridHalf; };
  if (query_.cx0 > 0) x0 = edge(query_.cx0) + rx;
  if (query_.cx1 < kGridSide - 1) x1 = edge(query_.cx1 + 1) - rx;
  if (query_.cy0 > 0) y0 = edge(query_.cy0) + ry;
  if (query_.cy1 < kGridSide - 1) y1 = edge(query_.cy1 + 1) - ry;
  const size_t words = rowWords_;
  const uint64_t* row = &contacts_[k * words];
  for (size_t w = 0; w < words; ++w)
    for (uint64_t b = candidates_[w]; b; b &= b - 1) {
      const size_t j = w * 64 + size_t(std::countr_zero(b));
      if (!slotShown_[j]) continue;  // hidden, it touches nothing until it changes
      const double xj = slotX_[j], yj = slotY_[j];
      if (!tame(xj) || !tame(yj) || !tame(slotW_[j]) || !tame(slotH_[j])) return;
      const double hx = (wk + slotW_[j]) * 0.5, hy = (hk + slotH_[j]) * 0.5;
      if ((row[w] >> (j % 64)) & 1) {
        x0 = std::max(x0, xj - hx + kMargin);
        x1 = std::min(x1, xj + hx - kMargin);
        y0 = std::max(y0, yj - hy + kMargin);
        y1 = std::min(y1, yj + hy - kMargin);
        continue;
      }
      // Apart: stay apart on the axis with more room.
      const double dx = px - xj, dy = py - yj;
      const double roomX = std::fabs(dx) - hx, roomY = std::fabs(dy) - hy;
      if (std::max(roomX, roomY) <= kMargin) return;
      if (roomX >= roomY) {
        if (dx > 0)
          x0 = std::max(x0, xj + hx + kMargin);
        else
          x1 = std::min(x1, xj - hx - kMargin);
      } else {
        if (dy > 0)
          y0 = std::max(y0, yj + hy + kMargin);
        else
          y1 = std::min(y1, yj - hy - kMargin);
      }
    }
  if (!(x0 < px && px < x1 && y0 < py && py < y1)) return;
  steadySlot_ = int(k);
  steady_ = {x0, x1, y0, y1};
}

const std::vector<std::pair<Object*, Object*>>& Contacts::update(std::span<Object> objects) {
  began_.clear();
  if (allMoved_) index(objects);
  if (moved_.empty()) return began_;
  if (moved_.size() > 1)
    std::sort(moved_.begin(), moved_.end(),
              [](Object* a, Object* b) { return a->index < b->index; });
  // Only moved objects change place or visibility; the others keep their cached state.
  for (Object* m : moved_) {
    const size_t k = size_t(slotOf_[size_t(m->index)]);
    const Vec3 p = m->position();
    const float w = m->trigger->size.x, h = m->trigger->size.y;
    const uint8_t on = m->shown();
    // The steady box holds while only its own slot moves.
    const bool moved = p.x != slotX_[k] || p.y != slotY_[k];
    const bool changed = w != slotW_[k] || h != slotH_[k] || on != slotShown_[k];
    if (changed || (moved && int(k) != steadySlot_)) steadySlot_ = -1;
    slotX_[k] = p.x;
    slotY_[k] = p.y;
    slotW_[k] = w;
    slotH_[k] = h;
    slotShown_[k] = on;
    // The bound never shrinks: it only has to be at least every slot's size.
    if (slotW_[k] > maxSlotW_) maxSlotW_ = slotW_[k];
    if (slotH_[k] > maxSlotH_) maxSlotH_ = slotH_[k];
    placeSlot(int(k), cellOf(p.x, p.y));
  }
  auto& began = began_;
  const size_t n = triggers_.size(), words = rowWords_;
  const float* xs = slotX_.data();
  const float* ys = slotY_.data();
  const float* ws = slotW_.data();
  const float* hs = slotH_.data();
  const uint8_t* shown = slotShown_.data();
  uint64_t* bits = candidates_.data();
  for (Object* m : moved_) {
    const size_t k = size_t(slotOf_[size_t(m->index)]);
    if (int(k) == steadySlot_ && xs[k] > steady_.x0 && xs[k] < steady_.x1 && ys[k] > steady_.y0 &&
        ys[k] < steady_.y1)
      continue;
    uint64_t* row = &contacts_[k * words];
    std::fill(bits, bits + words, uint64_t(0));
    const bool nearOnly = shown[k] && gatherCandidates(k);
    if (shown[k] && !nearOnly)
      for (size_t j = 0; j < n; ++j) bits[j / 64] |= uint64_t(1) << (j % 64);
    // Slots near it, and those it touched until now, in draw order: only these can change.
    for (size_t w = 0; w < words; ++w) bits[w] |= row[w];
    bits[k / 64] &= ~(uint64_t(1) << (k % 64));  // an object never touches itself
    for (size_t w = 0; w < words; ++w)
      for (uint64_t b = bits[w]; b; b &= b - 1) {
        const size_t j = w * 64 + size_t(std::countr_zero(b));
        // Centres closer than half the summed sizes on both axes.
        const bool now = shown[k] && shown[j] &&
                         std::fabs(xs[k] - xs[j]) < (ws[k] + ws[j]) * 0.5f &&
                         std::fabs(ys[k] - ys[j]) < (hs[k] + hs[j]) * 0.5f;
        const uint64_t bit = uint64_t(1) << (j % 64), back = uint64_t(1) << (k % 64);
        if (now == bool(row[w] & bit)) continue;
        row[w] ^= bit;
        contacts_[j * words + k / 64] ^= back;
        if (now) began.emplace_back(m, triggers_[j]);
      }
    if (nearOnly)
      findSteadyBox(k);
    else
      steadySlot_ = -1;
  }
  moved_.clear();
  return began_;
}

}  // namespace plat
