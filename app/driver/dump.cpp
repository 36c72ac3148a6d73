// The dump: scene, clock, fields, referenced objects, buttons, lists, events and pending work.
#include "app/driver/dump.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "app/driver/json_out.h"
#include "platform/engine.h"
#include "platform/field_table.h"
#include "platform/repeats.h"

namespace driver {

namespace {

using plat::Object;

void point(JsonOut& j, const plat::Vec3& p) {
  j.beginArray().real(p.x).real(p.y).real(p.z).endArray();
}
// Two corners, x0 y0 then x1 y1, not a corner and a size.
void rect(JsonOut& j, const plat::Rect& r) {
  j.beginArray().real(r.x0).real(r.y0).real(r.x1).real(r.y1).endArray();
}

// Writes one value, its form chosen at compile time from the type the field pointer points to. The
// pointer is followed without a null test, so each slot must point at a live field; only what the
// field itself refers to may be missing.
void fieldValue(JsonOut& j, const plat::FieldPtr& p) {
  std::visit(
      [&](auto* v) {
        using T = std::remove_pointer_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int32_t>) {
          j.integer(*v);
        } else if constexpr (std::is_same_v<T, float>) {
          j.real(*v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          j.str(*v);
        } else if constexpr (std::is_same_v<T, plat::Vec3>) {
          point(j, *v);
        } else if constexpr (std::is_same_v<T, plat::ObjectList>) {
          j.beginArray();
          // An empty entry is written as null rather than skipped, so an index in the array is
          // also the index in the list.
          for (Object* o : *v) o ? j.str(o->id()) : j.null();
          j.endArray();
        } else if constexpr (std::is_same_v<T, plat::ClipRef>) {
          *v ? j.str((*v)->path) : j.null();
        } else if constexpr (std::is_same_v<T, plat::SoundPlayerRef>) {
          // Three cases are kept apart: a reference never assigned is null, one whose player is
          // gone is an object with only "alive": false, and a live one is written in full. The
          // locked pointer keeps the player in being while its fields are read.
          if (!v->assigned()) {
            j.null();
          } else if (auto sp = v->lock()) {
            j.beginObject();
            j.key("clip");
            sp->clip ? j.str(sp->clip->name) : j.null();
            j.key("playOnStart").boolean(sp->playOnStart);
            j.key("loop").boolean(sp->loop);
            j.key("volume").real(sp->volume);
            j.key("alive").boolean(true);
            j.endObject();
          } else {
            j.beginObject().key("alive").boolean(false).endObject();
          }
        } else if constexpr (std::is_same_v<T, plat::Random>) {
          j.beginObject().key("seed").integer(v->seed()).key("draws").integer(int64_t(v->draws()));
          j.endObject();
        } else {
          // The types left over are references to an object or something belonging to one. The
          // lookup takes the whole variant p, not v, so this one branch serves them all.
          Object* o = plat::referencedObject(p);
          o ? j.str(o->id()) : j.null();
        }
      },
      p);
}

// Adds keys to the object the caller has open, so it may only be called between that object's
// begin and end. An object without a button gets no "interactable" or "enabled", and a hidden one
// gets no "hit".
void buttonState(JsonOut& j, plat::Engine& e, const Object& o) {
  bool shown = o.shown();
  if (o.button) {
    j.key("interactable").boolean(o.button->interactable);
    j.key("enabled").boolean(o.button->enabled);
  }
  if (shown && (o.button || o.hitArea)) {
    j.key("hit");
    rect(j, e.hitRect(o));
  }
}

void objectEntry(JsonOut& j, plat::Engine& e, const Object& o) {
  j.beginObject();
  j.key("id").str(o.id());
  j.key("name").str(o.name);
  j.key("active").boolean(o.activeSelf());
  j.key("shown").boolean(o.shown());
  j.key("position");
  point(j, o.position());
  plat::Vec2 s = e.screenOf(o);
  j.key("screen").beginArray().real(s.x).real(s.y).endArray();
  buttonState(j, e, o);
  // A label shows its text even when empty; another shape has the key only if it has a font size.
  if (o.visual.shape == plat::Shape::Label || o.visual.fontSize > 0)
    j.key("text").str(o.visual.text);
  j.endObject();
}

}  // namespace

const plat::FieldList& Dumper::fields(const plat::Engine& e) {
  // The engine's address alone would not do, as the same engine can load another scene and leave
  // the kept pointers aimed at the old one. engine_ starts as null, so the first call collects.
  // The returned reference is to the member list, which the next collection overwrites.
  if (&e != engine_ || e.sceneLoads() != loads_) {
    slots_ = plat::collectFields(e.scene(), e.registry());
    engine_ = &e;
    loads_ = e.sceneLoads();
  }
  return slots_;
}

std::string Dumper::dump(plat::Engine& e, std::string room) {
  // Comes first, so that the positions, screen points and hit rectangles written below come from
  // the current layout.
  e.refreshLayout();
  plat::Scene* scene = e.scene();
  const plat::FieldList& slots = fields(e);
  JsonOut& j = out_;
  j.clear(std::move(room));
  j.beginObject();
  j.key("scene");
  scene ? j.str(scene->name()) : j.null();
  j.key("frame").integer(e.frame());
  j.key("time").real(e.time());
  // Without a scene the dump still has every top-level key: the size falls back to 720 by 1280 and
  // the scene's sections stay empty.
  plat::Vec2 size = scene ? scene->screenSize : plat::Vec2{720, 1280};
  j.key("screen").beginObject();
  j.key("width").integer(std::lround(size.x)).key("height").integer(std::lround(size.y));
  j.endObject();
  j.key("pacing").beginObject();
  j.key("swapInterval").integer(e.pacing().swapInterval);
  j.key("targetFps").integer(e.pacing().targetFps);
  j.endObject();

  j.key("fields").beginObject();
  for (auto& s : slots) {
    j.key(s.name);
    fieldValue(j, s.ptr);
  }
  j.endObject();

  j.key("objects").beginObject();
  // A second pass over the same slots, now for the objects behind the references. An unset
  // reference keeps its key with null, so the keys here don't depend on what is set.
  for (auto& s : slots) {
    if (!plat::isReference(s.ptr)) continue;
    j.key(s.name);
    if (Object* o = plat::referencedObject(s.ptr))
      objectEntry(j, e, *o);
    else
      j.null();
  }
  j.endObject();

  j.key("buttons").beginObject();
  if (scene) {
    // The buttons by operation, operations in the order their first button comes.
    std::vector<const Object*> buttons;
    // Views into the buttons' own strings, not copies: nothing may change the scene's buttons
    // while these are in use.
    std::vector<std::string_view> operations;
    for (const Object& o : scene->objects())
      if (o.button) {
        buttons.push_back(&o);
        operations.push_back(o.button->operation);
      }
    // Gives each button the index of the first one with the same operation. For operations A, B, A
    // it is 0, 1, 0: the pass at 0 writes buttons 0 and 2 under A, the pass at 1 writes button 1
    // under B, and the pass at 2 is skipped. Each operation is thus a key once, as a JSON object
    // needs.
    const std::vector<uint32_t> first = plat::firstOccurrences(operations);
    for (size_t g = 0; g < buttons.size(); ++g) {
      if (first[g] != g) continue;
      j.key(operations[g]).beginArray();
      // Can start at g, since no earlier button belongs to a group that first appears at g.
      for (size_t b = g; b < buttons.size(); ++b) {
        if (first[b] != g) continue;
        const Object* o = buttons[b];
        j.beginObject();
        j.key("object").str(o->id());
        j.key("shown").boolean(o->shown());
        j.key("enabled").boolean(o->button->enabled);
        j.key("interactable").boolean(o->button->interactable);
        if (o->shown()) {
          j.key("hit");
          rect(j, e.hitRect(*o));
        }
        j.endObject();
      }
      j.endArray();
    }
  }
  j.endObject();

  j.key("lists").beginObject();
  for (auto& s : slots) {
    // The variant holds a pointer to the list and get_if returns a pointer to that, hence the
    // double dereference below.
    auto* list = std::get_if<plat::ObjectList*>(&s.ptr);
    if (!list) continue;
    j.key(s.name).beginArray();
    for (Object* o : **list) {
      if (!o) {
        j.null();
        continue;
      }
      j.beginObject().key("name").str(o->name).key("position");
      point(j, o->position());
      j.endObject();
    }
    j.endArray();
  }
  j.endObject();

  // A reference to the engine's own queue, so the clear further down empties the engine and not a
  // copy.
  auto& events = e.events();
  j.key("events").beginArray();
  for (auto& ev : events) {
    j.beginArray().str(plat::eventKindName(ev.kind));
    // A quit event is an array of its kind alone; the others carry their text as a second item.
    if (ev.kind != plat::Event::Kind::Quit) j.str(ev.text);
    j.endArray();
  }
  j.endArray();
  // The log and the sounds repeat texts already in "events", picked out by kind and in the same
  // order, so a reader needn't filter.
  j.key("log").beginArray();
  for (auto& ev : events)
    if (ev.kind == plat::Event::Kind::Log) j.str(ev.text);
  j.endArray();
  j.key("sounds").beginArray();
  for (auto& ev : events)
    if (ev.kind == plat::Event::Kind::Sound) j.str(ev.text);
  j.endArray();
  // Only after all three passes over the queue; any sooner and the later lists would come out
  // empty.
  events.clear();

  j.key("pending").beginObject();
  j.key("tweens").beginArray();
  if (scene)
    for (auto& t : scene->tweens().tweens()) {
      j.beginObject();
      j.key("target").str(t.request.target->id());
      j.key("form").str(t.pathForm ? "path" : "point");
      j.key("points").integer(int64_t(t.request.points.size()));
      j.key("ease").str(t.request.ease);
      j.key("complete").str(t.request.complete);
      j.endObject();
    }
  j.endArray();
  j.key("routines").beginArray();
  if (scene)
    for (auto& r : scene->routines()) {
      j.beginObject();
      j.key("name").str(r.name);
      // Frames still to go, turned into time: a routine due at frame 130 has 30 * kStep left at
      // frame 100.
      j.key("left").real(double(r.dueFrame - e.frame()) * plat::kStep);
      j.endObject();
    }
  j.endArray();
  j.endObject();
  j.endObject();
  // Moves the text out and leaves the writer empty, while the field list stays for the next dump.
  return j.take();
}

// The temporary Dumper collects the fields anew on each call. The engine's events are cleared here
// too, so a second call doesn't repeat them.
std::string dumpState(plat::Engine& e) { return Dumper().dump(e); }

}  // namespace driver
