// Small helpers over the scene references the rules touch; an unbound one is left alone.
#pragma once

#include "platform/component.h"
#include "platform/object.h"

namespace cb {

inline void setShown(plat::Object* o, bool on) {
  if (o) o->setActive(on);
}
inline bool isShown(const plat::Object* o) { return o && o->shown(); }

inline void setInteractable(const plat::ButtonRef& b, bool on) {
  if (b.object && b.object->button) b.object->button->interactable = on;
}
inline void setEnabled(const plat::ButtonRef& b, bool on) {
  if (b.object && b.object->button) b.object->button->enabled = on;
}

}  // namespace cb
