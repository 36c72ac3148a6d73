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

namespace {
bool overlaps(const Vec3& pa, const Vec2& sa, const Vec3& pb, const Vec2& sb) {
  float hx = (sa.x + sb.x) * 0.5f;
  float hy = (sa.y + sb.y) * 0.5f;
  return std::fabs(pa.x - pb.x) < hx && std::fabs(pa.y - pb.y) < hy;
}
}  // namespace

bool Scene::touching(const Object& a, const Object& b) const {
  if (contactStride_ == 0) return false;
  return contacts_[size_t(a.index) * contactStride_ + size_t(b.index)] != 0;
}

void Scene::updateContacts(bool report) {
  if (allMoved_) {
    triggers_.clear();
    for (auto& o : objects_)
      if (o->trigger) triggers_.push_back(o.get());
    moved_ = triggers_;
    allMoved_ = false;
    contactStride_ = objects_.size();
    contacts_.assign(contactStride_ * contactStride_, 0);
    triggerState_.assign(objects_.size(), {});
  }
  if (moved_.empty()) return;
  std::sort(moved_.begin(), moved_.end(), [](Object* a, Object* b) { return a->index < b->index; });
  // Only moved objects change place or visibility; the others keep their cached state.
  for (Object* m : moved_) triggerState_[size_t(m->index)] = {m->position(), m->shown()};
  began_.clear();
  auto& began = began_;
  for (Object* m : moved_) {
    const TriggerState& sm0 = triggerState_[size_t(m->index)];
    Vec3 pm = sm0.position;
    bool mShown = sm0.shown;
    Vec2 sm = m->trigger->size;
    uint8_t* row = &contacts_[size_t(m->index) * contactStride_];
    for (Object* other : triggers_) {
      if (other == m) continue;
      const TriggerState& st = triggerState_[size_t(other->index)];
      bool now = mShown && st.shown && overlaps(pm, sm, st.position, other->trigger->size);
      uint8_t& cell = row[other->index];
      if (now == bool(cell)) continue;
      cell = now;
      contacts_[size_t(other->index) * contactStride_ + size_t(m->index)] = now;
      if (now) began.emplace_back(m, other);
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
  std::vector<std::pair<Vec3, std::vector<Object*>>> spots;
  for (auto& o : objects_) {
    o->stackOffset = {};
    o->stackScale = 1.0f;
    if (!o->stacks || !o->shown()) continue;
    Vec3 p = o->position();
    auto near = std::find_if(spots.begin(), spots.end(), [&](auto& g) {
      return std::fabs(g.first.x - p.x) < kSameSpot && std::fabs(g.first.y - p.y) < kSameSpot;
    });
    if (near == spots.end())
      spots.push_back({p, {o.get()}});
    else
      near->second.push_back(o.get());
  }
  for (auto& [spot, group] : spots) {
    size_t n = group.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      Vec2 off;
      if (n == 2) off = two[i];
      else if (n == 3) off = three[i];
      else if (n == 4) off = four[i];
      else {
        double a = 6.283185307179586 * double(i) / double(n);
        off = {float(11 * std::cos(a)), float(11 * std::sin(a))};
      }
      group[i]->stackOffset = off;
      group[i]->stackScale = n == 2 ? 0.8f : 0.68f;
    }
  }
}

}  // namespace plat
