// A scene's objects, trigger contacts and stacking. Contacts are checked only for objects that
// moved or changed activity, against every other shown trigger area, in draw order.
#include "platform/scene.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/engine.h"

namespace plat {

Scene::Scene(Engine& engine, std::string name, std::string file)
    : engine_(engine), name_(std::move(name)), file_(std::move(file)), tweens_(engine) {}

Scene::~Scene() {
  // Pending work goes first, so nothing can reach a component while the scene comes down.
  tweens_.clear();
  routines_.clear();
}

void Scene::applyLayout(Vec2 viewport) {
  layoutSpec.design = layoutSpec.adaptive ? layoutSpec.design : screenSize;
  layout = computeLayout(layoutSpec, viewport);
  screenSize = layout.screen;
  plain_ = {};
  plain_.ox = screenSize.x * 0.5f;
  plain_.oy = screenSize.y * 0.5f;
}

const Mapping& Scene::mappingOf(const Object& o) const {
  if (o.region < 0 || size_t(o.region) >= layout.mappings.size()) return plain_;
  return layout.mappings[size_t(o.region)];
}

Object& Scene::addObject(const std::string& id) {
  objects_.push_back(std::make_unique<Object>(*this, id));
  Object& o = *objects_.back();
  o.index = int(objects_.size()) - 1;
  byId_.emplace(o.id(), &o);  // the first of a repeated id stays, as a search in order finds it
  return o;
}

Object* Scene::findById(const std::string& id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

Object* Scene::findByName(const std::string& name) const {
  for (auto& o : objects_)
    if (o->name == name) return o.get();
  return nullptr;
}

Component& Scene::addComponent(Object& o, std::unique_ptr<Component> c, const std::string& type) {
  c->object_ = &o;
  c->engine_ = &engine_;
  c->type_ = type;
  Component& ref = *c;
  o.components_.push_back(std::move(c));
  components_.push_back(&ref);
  ref.resolveOperations();
  return ref;
}

void Scene::setParent(Object& child, Object* parent) {
  Vec3 world = child.position();
  if (child.parent_) {
    auto& sib = child.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &child), sib.end());
  }
  child.parent_ = parent;
  if (parent) parent->children_.push_back(&child);
  child.local_ = world - (parent ? parent->position() : Vec3{});
}

void Scene::setParents(const std::vector<std::pair<Object*, Object*>>& links) {
  // With no parents yet, every local position is the world position.
  for (auto [child, parent] : links) {
    child->parent_ = parent;
    parent->children_.push_back(child);
  }
  std::vector<Vec3> world(objects_.size());
  for (auto& o : objects_) world[size_t(o->index)] = o->local_;
  for (auto [child, parent] : links)
    child->local_ = world[size_t(child->index)] - world[size_t(parent->index)];
}

void Scene::markMoved(Object& o) {
  engine_.markDirty();  // shown, hidden or moved: the screen must show it
  if (!o.trigger || allMoved_) return;
  if (std::find(moved_.begin(), moved_.end(), &o) == moved_.end()) moved_.push_back(&o);
}

bool Scene::touching(const Object& a, const Object& b) const {
  if (slotOf_.empty()) return false;
  const int sa = slotOf_[size_t(a.index)], sb = slotOf_[size_t(b.index)];
  if (sa < 0 || sb < 0) return false;
  return (contacts_[size_t(sa) * rowWords_ + size_t(sb) / 64] >> (size_t(sb) % 64)) & 1;
}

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

void Scene::placeSlot(int k, int cell) {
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

bool Scene::gatherCandidates(size_t k) {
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

void Scene::indexTriggers() {
  triggers_.clear();
  slotOf_.assign(objects_.size(), -1);
  for (auto& o : objects_)
    if (o->trigger) {
      slotOf_[size_t(o->index)] = int(triggers_.size());
      triggers_.push_back(o.get());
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

void Scene::findSteadyBox(size_t k) {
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

void Scene::updateContacts(bool report) {
  if (allMoved_) indexTriggers();
  if (moved_.empty()) return;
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
  began_.clear();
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
  if (!report || began.empty()) return;
  for (auto& [a, b] : std::vector<std::pair<Object*, Object*>>(began)) {
    // Either side may hide or move the other; each side still hears of the contact once.
    for (auto& c : a->components()) c->contactBegan(*b);
    for (auto& c : b->components()) c->contactBegan(*a);
  }
}

void Scene::settleContacts(Object& o) {
  if (allMoved_) indexTriggers();
  // What else moved is reported as usual; o and what it carries only take their new contacts.
  std::vector<Object*> mine;
  std::vector<Object*> todo{&o};
  while (!todo.empty()) {
    Object* x = todo.back();
    todo.pop_back();
    if (x->trigger) mine.push_back(x);
    for (Object* c : x->children()) todo.push_back(c);
  }
  std::erase_if(moved_,
                [&](Object* m) { return std::find(mine.begin(), mine.end(), m) != mine.end(); });
  updateContacts(true);
  for (Object* m : mine) markMoved(*m);
  updateContacts(false);
}

void Scene::updateStacking() {
  if (!stackDirty_) return;
  stackDirty_ = false;
  // Offsets for 2, 3 and 4 objects on one spot (world units), in the corners of a 40-unit
  // square, so that shrunk they stay inside it and leave its middle (a star) in sight; more go
  // round a circle.
  static const Vec2 two[] = {{-10, 10}, {10, -10}};
  static const Vec2 three[] = {{-10, 10}, {10, 10}, {10, -10}};
  static const Vec2 four[] = {{-10, 10}, {10, 10}, {-10, -10}, {10, -10}};
  // Tokens that end a curved move stop a fraction short of the centre, so "one spot" means
  // within a few units of the group's first member, not an exact or rounded position.
  constexpr float kSameSpot = 6.0f;
  if (stackingFor_ != objects_.size()) {
    // Once per set of objects: only those that stack ever get an offset.
    stacking_.clear();
    for (auto& o : objects_) {
      o->stackOffset = {};
      o->stackScale = 1.0f;
      if (o->stacks) stacking_.push_back(o.get());
    }
    stackingFor_ = objects_.size();
  }
  spots_.clear();
  spotSize_.clear();
  stackers_.clear();
  for (Object* o : stacking_) {
    o->stackOffset = {};
    o->stackScale = 1.0f;
    if (!o->shown()) continue;
    Vec3 p = o->position();
    auto near = std::find_if(spots_.begin(), spots_.end(), [&](const Vec3& g) {
      return std::fabs(g.x - p.x) < kSameSpot && std::fabs(g.y - p.y) < kSameSpot;
    });
    const int spot = int(near - spots_.begin());
    if (near == spots_.end()) {
      spots_.push_back(p);
      spotSize_.push_back(0);
    }
    stackers_.emplace_back(spot, o);
    ++spotSize_[size_t(spot)];
  }
  // Each spot's members fan out in draw order.
  spotNext_.assign(spotSize_.size(), 0);
  for (auto& [spot, o] : stackers_) {
    const size_t n = size_t(spotSize_[size_t(spot)]);
    const size_t i = size_t(spotNext_[size_t(spot)]++);
    if (n < 2) continue;
    Vec2 off;
    if (n == 2)
      off = two[i];
    else if (n == 3)
      off = three[i];
    else if (n == 4)
      off = four[i];
    else {
      double a = 6.283185307179586 * double(i) / double(n);
      off = {float(11 * std::cos(a)), float(11 * std::sin(a))};
    }
    o->stackOffset = off;
    o->stackScale = n <= 4 ? 0.55f : 0.45f;
  }
}

}  // namespace plat
