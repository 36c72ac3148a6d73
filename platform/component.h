// Components: what game code derives from. Fields and operations are declared once, by name,
// and resolved when the scene loads; the driver reads and sets them through the same names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/math.h"
#include "platform/random.h"
#include "platform/sound.h"

namespace plat {

class Object;
class Engine;
class Scene;

// A non-owning reference to an object's placement: only its world position is used.
struct Placement {
  Object* object = nullptr;
};
// A non-owning reference to an object that carries a button.
struct ButtonRef {
  Object* object = nullptr;
};
// A non-owning reference to an object that shows a text.
struct TextRef {
  Object* object = nullptr;
};
using ObjectList = std::vector<Object*>;

// A timed routine: wait, then continue on the main thread.
struct Routine {
  float wait = 0;
  std::function<void()> resume;
};

// What a watching component is told, right after the callback it names has run: a delivered
// tap (its operation), a resumed timed routine (its name), a tween completion (its operation)
// or a log line. Watchers present what happened; they must not call back into the game.
struct Notice {
  enum class Kind { Tap, Resumed, Completed, Log };
  Kind kind;
  const std::string& name;
};

// One field as a typed slot: what the loader binds, a dump prints and a script sets.
using FieldPtr =
    std::variant<int32_t*, float*, std::string*, Vec3*, Object**, Placement*, ButtonRef*, TextRef*,
                 ObjectList*, ClipRef*, SoundPlayerRef*, Random*>;

// Visitor over a component's fields. Names are the scene file's and the driver's. Components
// call `field`; a visitor sees each field once, as a slot, and dispatches on its type itself.
class Fields {
 public:
  virtual ~Fields() = default;
  // Only the slot types above compile: a field of another type is a build error, not a skip.
  template <class T>
  void field(const std::string& name, T& v) {
    slot(name, FieldPtr(std::in_place_type<T*>, &v));
  }
  virtual void slot(const std::string& name, const FieldPtr& p) = 0;
};

// Collects a component's named operations and routines.
class Operations {
 public:
  virtual ~Operations() = default;
  virtual void op(const std::string& name, std::function<void()> fn) = 0;
  virtual void routine(const std::string& name, std::function<Routine()> fn) = 0;
};

class Component {
 public:
  virtual ~Component() = default;

  // Every field, in declaration order; the loader binds them, the driver dumps and sets them.
  // The same list for every component of a type: a load binds each field by its place in it.
  virtual void fields(Fields&) {}
  virtual void operations(Operations&) {}
  // Creation: after the scene data is bound, before any scene start of the scene.
  virtual void awake() {}
  virtual void sceneStart() {}
  virtual void contactBegan(Object& /*other*/) {}
  // Only for components that asked Engine::watch.
  virtual void noticed(const Notice&) {}

  Object& object() const { return *object_; }
  Engine& engine() const { return *engine_; }
  const std::string& typeName() const { return type_; }

  // Resolved operations, for calls by name.
  int findOperation(const std::string& name) const;
  int findRoutine(const std::string& name) const;
  void invoke(int opIndex) { ops_[opIndex].fn(); }
  const std::string& operationName(int opIndex) const { return ops_[opIndex].name; }
  Routine makeRoutine(int index) { return routines_[index].fn(); }

 private:
  friend class Scene;
  struct Op {
    std::string name;
    std::function<void()> fn;
  };
  struct RoutineOp {
    std::string name;
    std::function<Routine()> fn;
  };
  void resolveOperations();
  Object* object_ = nullptr;
  Engine* engine_ = nullptr;
  std::string type_;
  std::vector<Op> ops_;
  std::vector<RoutineOp> routines_;
};

}  // namespace plat
