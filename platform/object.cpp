// Scene objects: activity through the parent chain, world placement through local offsets.
#include "platform/object.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace plat {

// True when the subtree holds an object that stacks: only those change the stacking layout.
// A loop, not recursion: a scene file may nest objects as deep as it likes.
bool Object::markSubtreeMoved() {
  if (children_.empty()) {  // most objects: no walk
    scene_->markMoved(*this);
    return stacks;
  }
  bool found = false;
  std::vector<Object*>& todo = scene_->walk_;  // kept by the scene: a token moves every step
  todo.assign(1, this);
  while (!todo.empty()) {
    Object* o = todo.back();
    todo.pop_back();
    scene_->markMoved(*o);
    found |= o->stacks;
    todo.insert(todo.end(), o->children().rbegin(), o->children().rend());
  }
  return found;
}

void Object::setActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  if (markSubtreeMoved()) scene_->stacking_.invalidate();
}

bool Object::shown() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

bool Object::drawn() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_ || o->undrawn) return false;
  return true;
}

Vec3 Object::position() const {
  Vec3 p = local_;
  for (const Object* o = parent_; o; o = o->parent_) p = p + o->local_;
  return p;
}

void Object::setPosition(const Vec3& world) {
  Vec3 base = parent_ ? parent_->position() : Vec3{};
  Vec3 next = world - base;
  if (next == local_) return;
  local_ = next;
  if (markSubtreeMoved()) scene_->stacking_.invalidate();
}

SoundPlayerRef Object::addSoundPlayer(const std::string& label) {
  sounds_.push_back(std::make_shared<SoundPlayer>(scene_->engine_, label));
  return SoundPlayerRef(sounds_.back());
}

void SoundPlayer::play() {
  engine_.record(Event::Kind::Sound, label_);
  engine_.markDirty();  // what shows a sound (a switch, a flash) is drawn with it
  if (engine_.audio() && !engine_.muted() && clip && !clip->empty())
    engine_.audio()->play(clip, volume, loop);
}

}  // namespace plat
