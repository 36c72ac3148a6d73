// A scene file once read and checked, as plain data: what a load sets on each object and binds
// to each component, with objects named by their place in the file. The loader makes one per
// scene text (scene_loader.cpp); every load, the first included, builds its scene from it, so a
// scene loaded again costs no JSON and can fail no check.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/layout.h"
#include "platform/object.h"

namespace plat {

class Engine;
class Scene;

struct SceneRecipe {
  // One bound field: its place in the component's field list, and what the scene data gave, in
  // the member the field's type reads (an object, a placement, a button or a text: `object`).
  struct Bound {
    int slot = 0;
    int32_t integer = 0;
    float number = 0;
    std::string text;
    Vec3 point;
    int object = -1;
    std::vector<int> objects;
    ClipRef clip;
    friend bool operator==(const Bound&, const Bound&) = default;
  };
  struct Part {
    int object = 0;
    std::string type;
    std::vector<Bound> fields;  // in slot order
    friend bool operator==(const Part&, const Part&) = default;
  };
  struct Item {
    std::string id, name, tag;
    bool active = true;
    Vec3 position;  // world
    Vec2 size;
    Visual visual;
    bool hitArea = false;
    bool stacks = false;
    // In a language read right to left its x is mirrored (How to play's drawings beside their
    // lines, a dialog's answers in reading order); the board stays as it is.
    bool mirrors = false;
    int region = -1;  // its own or, failing that, its nearest parent's
    std::optional<TriggerArea> trigger;
    std::optional<Button> button;  // operation checked; its component resolved at build
    std::string buttonType;        // the component type the scene data names for its operation
    int buttonPart = -1;           // index into parts: the first component of that type
    int parent = -1;
    friend bool operator==(const Item&, const Item&) = default;
  };

  std::string name;
  std::optional<Vec2> screen;
  std::optional<Colour> background;
  SceneLayout layout;
  std::vector<Item> items;  // in file order, which is draw order
  std::vector<Part> parts;  // in file order
  // Field by field, clips by identity (the engine's clip cache gives one per path).
  friend bool operator==(const SceneRecipe&, const SceneRecipe&) = default;
};

// The scene a recipe describes, its components created and bound, nothing awake. `file` is the
// label the scene keeps for later messages.
std::unique_ptr<Scene> buildScene(Engine& engine, std::shared_ptr<const SceneRecipe> recipe,
                                  const std::string& file);

}  // namespace plat
