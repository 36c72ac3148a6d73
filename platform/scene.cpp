// A scene's objects, its layout mappings and the reports of its trigger contacts.
#include "platform/scene.h"

#include <bit>
#include <cmath>

#include "platform/backend/shaped_text.h"
#include "platform/engine.h"
#include "platform/scene_recipe.h"

namespace plat {

Scene::Scene(Engine& engine, std::shared_ptr<const SceneRecipe> recipe, std::string file)
    : engine_(engine),
      recipe_(std::move(recipe)),
      name_(recipe_->name),
      file_(std::move(file)),
      objects_(new Object[recipe_->items.size()]),
      objectCount_(recipe_->items.size()),
      tweens_(engine) {
  const SceneRecipe& r = *recipe_;
  if (r.screen) screenSize = *r.screen;
  if (r.background) background = *r.background;
  layoutSpec = r.layout;
  layoutSpec.design = screenSize;
  const ShapedLanguage* lang = shapedLanguage(engine.language());
  const bool rightToLeft = lang && lang->direction == BaseDirection::RightToLeft;
  const auto placed = [&](const SceneRecipe::Item& it) {
    Vec3 p = it.position;
    if (rightToLeft && it.mirrors) p.x = -p.x;
    return p;
  };
  for (size_t i = 0; i < objectCount_; ++i) {
    const SceneRecipe::Item& it = r.items[i];
    Object& o = objects_[i];
    o.scene_ = this;
    o.id_ = &it.id;
    o.index = int(i);
    o.name = it.name;
    o.tag = it.tag;
    o.setActive(it.active);
    o.setPosition(placed(it));
    o.size = it.size;
    o.visual = it.visual;
    // A mirrored triangle (an arrow's head) points the other way: the drawing reads as its line.
    if (rightToLeft && it.mirrors && o.visual.shape == Shape::Triangle)
      o.visual.rotation = 180 - o.visual.rotation;
    if (!o.visual.text.empty()) o.visual.text = engine.words().text({}, o.visual.text);
    o.hitArea = it.hitArea;
    o.stacks = it.stacks;
    o.region = it.region;
    o.trigger = it.trigger;
    o.button = it.button;
  }
  // Parents last, so that every position above was a world position; linear in the links,
  // however deep the chains.
  std::vector<uint32_t> children(objectCount_, 0);
  for (const SceneRecipe::Item& it : r.items)
    if (it.parent >= 0) ++children[size_t(it.parent)];
  for (size_t i = 0; i < objectCount_; ++i) objects_[i].children_.reserve(children[i]);
  for (size_t i = 0; i < objectCount_; ++i) {
    const int parent = r.items[i].parent;
    if (parent < 0) continue;
    Object& child = objects_[i];
    Object& up = objects_[size_t(parent)];
    child.parent_ = &up;
    up.children_.push_back(&child);
    child.local_ = placed(r.items[i]) - placed(r.items[size_t(parent)]);
  }
}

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

Object* Scene::findById(const std::string& id) const {
  // Made at the first search: a load builds a couple of hundred objects, and play looks none up.
  if (byId_.empty() && objectCount_ > 0) {
    byId_.reserve(objectCount_);
    for (const Object& o : objects()) byId_.try_emplace(o.id(), uint32_t(o.index));
  }
  const auto at = byId_.find(id);
  return at == byId_.end() ? nullptr : &objects_[at->second];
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

void Scene::markMoved(Object& o) {
  engine_.markDirty();  // shown, hidden or moved: the screen must show it
  contacts_.moved(o);
}

bool Scene::touching(const Object& a, const Object& b) const { return contacts_.touching(a, b); }

void Scene::indexTriggers() { contacts_.index(objects()); }

const std::vector<Object*>& Scene::tapTargets() {
  if (tapTargetsGathered_) return tapTargets_;
  tapTargetsGathered_ = true;
  for (Object& o : objects())
    if (o.button || o.hitArea) tapTargets_.push_back(&o);
  return tapTargets_;
}

void Scene::updateContacts(bool report) {
  const auto& began = contacts_.update(objects());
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
