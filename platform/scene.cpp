// A scene's objects, its layout mappings and the reports of its trigger contacts.
#include "platform/scene.h"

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
  if (!byId_.empty()) byId_.try_emplace(o.id(), uint32_t(o.index));  // the first of an id stays
  return o;
}

void Scene::reserveObjects(size_t n) { objects_.reserve(n); }

Object* Scene::findById(const std::string& id) const {
  // Made at the first search: a load builds a couple of hundred objects, and play looks none up.
  if (byId_.empty() && !objects_.empty()) {
    byId_.reserve(objects_.size());
    for (auto& o : objects_) byId_.try_emplace(o->id(), uint32_t(o->index));
  }
  const auto at = byId_.find(id);
  return at == byId_.end() ? nullptr : objects_[at->second].get();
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

void Scene::setParents(const std::vector<std::pair<Object*, Object*>>& links) {
  std::vector<uint32_t> children(objects_.size(), 0);
  for (auto [child, parent] : links) ++children[size_t(parent->index)];
  for (auto& o : objects_) o->children_.reserve(children[size_t(o->index)]);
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
  contacts_.moved(o);
}

bool Scene::touching(const Object& a, const Object& b) const { return contacts_.touching(a, b); }

void Scene::indexTriggers() { contacts_.index(objects_); }

const std::vector<Object*>& Scene::tapTargets() {
  if (tapTargetsOf_ == objects_.size()) return tapTargets_;
  tapTargetsOf_ = objects_.size();
  tapTargets_.clear();
  for (auto& o : objects_)
    if (o->button || o->hitArea) tapTargets_.push_back(o.get());
  return tapTargets_;
}

void Scene::updateContacts(bool report) {
  const auto& began = contacts_.update(objects_);
  if (!report || began.empty()) return;
  for (auto& [a, b] : std::vector<std::pair<Object*, Object*>>(began)) {
    // Either side may hide or move the other; each side still hears of the contact once.
    for (auto& c : a->components()) c->contactBegan(*b);
    for (auto& c : b->components()) c->contactBegan(*a);
  }
}

void Scene::settleContacts(Object& o) {
  if (!contacts_.indexed()) indexTriggers();
  // What else moved is reported as usual; o and what it carries only take their new contacts.
  std::vector<Object*> mine;
  std::vector<Object*> todo{&o};
  while (!todo.empty()) {
    Object* x = todo.back();
    todo.pop_back();
    if (x->trigger) mine.push_back(x);
    for (Object* c : x->children()) todo.push_back(c);
  }
  contacts_.forget(mine);
  updateContacts(true);
  for (Object* m : mine) markMoved(*m);
  updateContacts(false);
}

}  // namespace plat
