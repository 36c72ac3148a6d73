// A loaded scene: its objects in draw order, its components, and the work it has pending
// (tweens, timed routines, trigger contacts). Everything pending ends with the scene.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/contacts.h"
#include "platform/layout.h"
#include "platform/object.h"
#include "platform/tween.h"
#include "platform/view.h"

namespace plat {

class Engine;

class ComponentRegistry;
struct SceneRecipe;

// Scene texts that engines read and checked, kept as recipes (scene_recipe.h); shared by engines
// whose config hands them one cache.
struct SceneParseCache {
  struct Kept {
    std::string text;
    const ComponentRegistry* registry;
    std::string assetsDir;
    std::shared_ptr<const SceneRecipe> recipe;
  };
  std::vector<Kept> kept;
  // The scene index as last read (its folder and text) and what it lists: engines made one after
  // another read the same index, and parsing it is a tenth of a short scripted run.
  struct Index {
    std::string assetsDir, text;
    std::vector<std::string> names, files;
  };
  Index index;
};

struct PendingRoutine {
  Component* owner;
  std::string name;
  int64_t dueFrame;
  std::function<void()> resume;
};

class Scene {
 public:
  // The recipe's scene with its objects set and parented as it says; its components are
  // buildScene's to add (scene_recipe.h).
  Scene(Engine& engine, std::shared_ptr<const SceneRecipe> recipe, std::string file);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  // The logical screen: the scene file's size, or the layout's for the current viewport.
  Vec2 screenSize{720, 1280};
  Colour background{30, 30, 40, 255};
  SceneLayout layoutSpec;  // from the scene file
  LayoutResult layout;     // for the current viewport
  void applyLayout(Vec2 viewport);
  // Where an object's region draws it; objects without one keep their world place.
  const Mapping& mappingOf(const Object& o) const;

  // In draw order; made with the scene, never added to or removed.
  std::span<Object> objects() const { return {objects_.get(), objectCount_}; }
  Object* findById(const std::string& id) const;
  // Every component, in the order the file declares them.
  const std::vector<Component*>& components() const { return components_; }
  Component& addComponent(Object& o, std::unique_ptr<Component> c, const std::string& type);

  TweenService& tweens() { return tweens_; }
  const TweenService& tweens() const { return tweens_; }
  std::vector<PendingRoutine>& routines() { return routines_; }
  const std::vector<PendingRoutine>& routines() const { return routines_; }
  // Components told of taps, routines, completions and log lines (Engine::watch).
  std::vector<Component*>& watchers() { return watchers_; }

  // Trigger contacts: recompute pairs for moved objects; report contacts that began.
  void markMoved(Object& o);
  void updateContacts(bool report);
  // Builds the trigger slots on the first contact pass after a load; every trigger counts as moved.
  void indexTriggers();
  // Counts o as touching whatever it overlaps now, without reporting anything.
  void settleContacts(Object& o);
  bool touching(const Object& a, const Object& b) const;
  bool contactsPending() const { return contacts_.pending(); }

  // The objects that may take a tap (a button or a plain hit area), in draw order: gathered at
  // the first hit test, as the trigger slots are at the first contact pass.
  const std::vector<Object*>& tapTargets();

  // Fans out stacking objects that share a spot (the view's Stacking).
  void updateStacking() { stacking_.update(objects()); }

 private:
  Engine& engine_;
  // Kept for the objects' ids, which are the recipe's own.
  std::shared_ptr<const SceneRecipe> recipe_;
  std::string name_;
  std::string file_;
  // In one block, in place: objects point at their parents and children, so none may move.
  std::unique_ptr<Object[]> objects_;
  size_t objectCount_ = 0;
  // Views of the objects' own ids to their places, made at the first search.
  mutable std::unordered_map<std::string_view, uint32_t> byId_;
  std::vector<Component*> components_;
  TweenService tweens_;
  std::vector<PendingRoutine> routines_;
  std::vector<Component*> watchers_;
  Contacts contacts_;
  std::vector<Object*> tapTargets_;
  bool tapTargetsGathered_ = false;
  Stacking stacking_;
  Mapping plain_;              // world place about the screen's centre
  std::vector<Object*> walk_;  // scratch for walking a subtree that moved
  friend class Object;
};

}  // namespace plat
