// Scene objects: activity through the parent chain, world placement through local offsets.
#include "platform/object.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace plat {

namespace {
// True when the subtree holds an object that stacks: only those change the stacking layout.
bool markSubtreeMoved(Scene& scene, Object& o) {
  scene.markMoved(o);
  bool stacks = o.stacks;
  for (Object* c : o.children()) stacks |= markSubtreeMoved(scene, *c);
  return stacks;
}
}  // namespace

void Object::setActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  if (markSubtreeMoved(scene_, *this)) scene_.stackDirty_ = true;
}

bool Object::shown() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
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
  if (markSubtreeMoved(scene_, *this)) scene_.stackDirty_ = true;
}

SoundPlayerRef Object::addSoundPlayer(const std::string& label) {
  sounds_.push_back(std::make_shared<SoundPlayer>(scene_.engine_, label));
  return SoundPlayerRef(sounds_.back());
}

void SoundPlayer::play() {
  engine_.record(Event::Kind::Sound, label_);
  engine_.markDirty();  // what shows a sound (a switch, a flash) is drawn with it
  if (engine_.audio() && clip && !clip->empty()) engine_.audio()->play(clip, volume, loop);
}

}  // namespace plat
