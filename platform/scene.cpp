// A scene's objects, trigger contacts and stacking. Contacts are checked only for objects that
// moved or changed activity, against every other shown trigger area, in draw order.
#include "platform/scene.h"

#include <algorithm>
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

Object& Scene::addObject(const std::string& id) {
  objects_.push_back(std::make_unique<Object>(*this, id));
  Object& o = *objects_.back();
  o.index = int(objects_.size()) - 1;
  return o;
}

Object* Scene::findById(const std::string& id) const {
  for (auto& o : objects_)
    if (o->id() == id) return o.get();
  return nullptr;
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

void Scene::markMoved(Object& o) {
  if (!o.trigger || allMoved_) return;
  if (std::find(moved_.begin(), moved_.end(), &o) == moved_.end()) moved_.push_back(&o);
}

bool Scene::touching(const Object& a, const Object& b) const {
  if (slotOf_.empty()) return false;
  const int sa = slotOf_[size_t(a.index)], sb = slotOf_[size_t(b.index)];
  if (sa < 0 || sb < 0) return false;
  return contacts_[size_t(sa) * triggers_.size() + size_t(sb)] != 0;
}

void Scene::updateContacts(bool report) {
  if (allMoved_) {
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
    contacts_.assign(n * n, 0);
    for (auto* col : {&slotX_, &slotY_, &slotW_, &slotH_}) col->assign(n, 0);
    slotShown_.assign(n, 0);
    overlapNow_.assign(n, 0);
  }
  if (moved_.empty()) return;
  std::sort(moved_.begin(), moved_.end(), [](Object* a, Object* b) { return a->index < b->index; });
  // Only moved objects change place or visibility; the others keep their cached state.
  for (Object* m : moved_) {
    const size_t k = size_t(slotOf_[size_t(m->index)]);
    const Vec3 p = m->position();
    slotX_[k] = p.x;
    slotY_[k] = p.y;
    slotW_[k] = m->trigger->size.x;
    slotH_[k] = m->trigger->size.y;
    slotShown_[k] = m->shown();
  }
  began_.clear();
  auto& began = began_;
  const size_t n = triggers_.size();
  const float* xs = slotX_.data();
  const float* ys = slotY_.data();
  const float* ws = slotW_.data();
  const float* hs = slotH_.data();
  const uint8_t* shown = slotShown_.data();
  uint8_t* now = overlapNow_.data();
  for (Object* m : moved_) {
    const size_t k = size_t(slotOf_[size_t(m->index)]);
    const float px = xs[k], py = ys[k], mw = ws[k], mh = hs[k];
    uint8_t* row = &contacts_[k * n];
    if (shown[k]) {
      // Centres closer than half the summed sizes on both axes.
      for (size_t j = 0; j < n; ++j)
        now[j] = uint8_t(shown[j] & uint8_t(std::fabs(px - xs[j]) < (mw + ws[j]) * 0.5f) &
                         uint8_t(std::fabs(py - ys[j]) < (mh + hs[j]) * 0.5f));
    } else {
      std::fill(now, now + n, uint8_t(0));
    }
    now[k] = row[k];  // an object never touches itself
    // Both sides of each change, in draw order of the other side.
    for (size_t j = 0; j < n; ++j) {
      if (now[j] == row[j]) continue;
      row[j] = now[j];
      contacts_[j * n + k] = now[j];
      if (now[j]) began.emplace_back(m, triggers_[j]);
    }
  }
  moved_.clear();
  if (!report) return;
  for (auto& [a, b] : std::vector<std::pair<Object*, Object*>>(began)) {
    // Either side may hide or move the other; each side still hears of the contact once.
    for (auto& c : a->components()) c->contactBegan(*b);
    for (auto& c : b->components()) c->contactBegan(*a);
  }
}

void Scene::settleContacts(Object& o) {
  updateContacts(true);  // anything pending from before is reported as usual
  markMoved(o);
  for (Object* c : o.children()) markMoved(*c);
  updateContacts(false);
}

void Scene::updateStacking() {
  if (!stackDirty_) return;
  stackDirty_ = false;
  // Offsets for 2, 3 and 4 objects on one spot (world units); more go round a circle.
  static const Vec2 two[] = {{-9, 0}, {9, 0}};
  static const Vec2 three[] = {{-9, 6}, {9, 6}, {0, -8}};
  static const Vec2 four[] = {{-9, 9}, {9, 9}, {-9, -9}, {9, -9}};
  // Tokens that end a curved move stop a fraction short of the centre, so "one spot" means
  // within a few units of the group's first member, not an exact or rounded position.
  constexpr float kSameSpot = 6.0f;
  spots_.clear();
  spotSize_.clear();
  stackers_.clear();
  for (auto& o : objects_) {
    o->stackOffset = {};
    o->stackScale = 1.0f;
    if (!o->stacks || !o->shown()) continue;
    Vec3 p = o->position();
    auto near = std::find_if(spots_.begin(), spots_.end(), [&](const Vec3& g) {
      return std::fabs(g.x - p.x) < kSameSpot && std::fabs(g.y - p.y) < kSameSpot;
    });
    const int spot = int(near - spots_.begin());
    if (near == spots_.end()) {
      spots_.push_back(p);
      spotSize_.push_back(0);
    }
    stackers_.emplace_back(spot, o.get());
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
    o->stackScale = n == 2 ? 0.8f : 0.68f;
  }
}

}  // namespace plat
