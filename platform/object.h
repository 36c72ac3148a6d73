// Scene objects: identity, activity, placement, what is drawn, and the parts that take taps or
// touch.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/sound.h"

namespace plat {

class Component;
class Scene;

enum class Shape { None, Rect, RoundRect, Circle, Ring, Triangle, Star, Die, Label };
// A small symbol drawn inside a shape (a colour-blind aid).
enum class Mark { None, Dot, Bar, Cross, Ring };

// Motion that is only drawn, from frame `start` to `end` of the engine's clock: a Die tumbles
// through faces and lands on its pips; a Flash grows and fades out and is not drawn after it.
struct Motion {
  enum class Kind { None, Tumble, Flash };
  Kind kind = Kind::None;
  int64_t start = 0, end = 0;
  friend bool operator==(const Motion&, const Motion&) = default;
};

// A run of an object's text drawn in a colour of its own: bytes [begin, end) of the text.
struct TextSpan {
  uint32_t begin = 0, end = 0;
  Colour colour;
  Mark mark = Mark::None;  // drawn before the span, in its colour
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// How an object is drawn; the renderer reads it, nothing else does.
struct Visual {
  Shape shape = Shape::None;
  Colour colour{255, 255, 255, 255};
  Colour outline{0, 0, 0, 0};
  float outlineWidth = 0;
  float radius = 0;    // corner radius (RoundRect) or ring thickness (Ring)
  float rotation = 0;  // degrees, counter-clockwise; Triangle points along +x at 0
  int pips = 0;        // Die: the face value drawn
  std::string text;
  Colour textColour{0, 0, 0, 255};
  std::vector<TextSpan> spans;  // parts of the text in other colours than textColour
  float fontSize = 0;           // world units; 0 means no text
  float fontFloor = 0;          // CSS pixels text shrinks to at most; 0: the batch's own floor
  // A small symbol that tells a colour apart without colour: drawn inside the shape, or, where
  // the object carries text (fontSize), before its first line in the text's colour.
  Mark mark = Mark::None;
  // A symbol drawn from shapes in the text's colour at the left of the text, which then takes
  // the room beside it: "speaker", "speakerOff" (crossed).
  std::string icon;
  Motion motion;
  friend bool operator==(const Visual&, const Visual&) = default;
};

struct Button {
  std::string operation;  // of the component the scene file names with it
  bool interactable = true;
  bool enabled = true;
  bool takesTaps() const { return interactable && enabled; }
  // Resolved once at load.
  Component* component = nullptr;
  int opIndex = -1;
  friend bool operator==(const Button&, const Button&) = default;
};

struct TriggerArea {
  Vec2 size;  // world units, centred on the object
  friend bool operator==(const TriggerArea&, const TriggerArea&) = default;
};

// Made by its scene, which owns it in place (scene.h).
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& id() const { return *id_; }
  std::string name;
  std::string tag;
  Vec2 size;  // world units, centred on the position
  Visual visual;
  std::optional<Button> button;
  bool hitArea = false;  // a plain hit area: takes taps, does nothing with them
  std::optional<TriggerArea> trigger;
  // Fanned out when drawn on the same spot as another stacking object; set by the scene file
  // (the scene gathers its stacking objects at its first layout).
  bool stacks = false;

  bool activeSelf() const { return active_; }
  void setActive(bool on);
  // Its own flag and those of every object that contains it.
  bool shown() const;

  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }

  Vec3 position() const;  // world
  void setPosition(const Vec3& world);
  Vec3 localPosition() const { return local_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }

  // Sound players live as long as the object; callers get a weak handle.
  SoundPlayerRef addSoundPlayer(const std::string& label);
  const std::vector<std::shared_ptr<SoundPlayer>>& soundPlayers() const { return sounds_; }

  Scene& scene() const { return *scene_; }
  // Drawing offset from stacking, world units (drawing and hit testing only).
  Vec2 stackOffset;
  float stackScale = 1.0f;
  int index = 0;  // position in the scene's draw order
  // The layout region that places it on the screen (-1: none, drawn at its world position).
  int region = -1;
  // Drawn faded (a colour not in play); drawing only, like the rest of the visual.
  bool dimmed = false;
  // Not drawn, and out of the hit test's reach (a control with nothing left to do); drawing only:
  // its active flag, and what a dump reports, stay as they are.
  bool undrawn = false;
  // Shown, and neither it nor an object that contains it undrawn.
  bool drawn() const;

 private:
  friend class Scene;
  Object() = default;
  // Marks it and all it contains as moved; true when one of them stacks.
  bool markSubtreeMoved();
  Scene* scene_ = nullptr;
  const std::string* id_ = nullptr;  // the scene's recipe holds it
  bool active_ = true;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  Vec3 local_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::shared_ptr<SoundPlayer>> sounds_;
};

}  // namespace plat
