// Scenes from checked recipes: the objects (the scene makes them), then each component created and
// bound, then buttons tied to their operations.
#include "platform/scene_recipe.h"

#include <span>

#include "platform/engine.h"
#include "platform/quote.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace plat {

namespace {

// Gives each slot a component lists the value its recipe recorded for that place, if any.
class Replay final : public Fields {
  using Bound = SceneRecipe::Bound;

 public:
  Replay(const std::vector<Bound>& bound, std::span<Object> objects)
      : bound_(bound), objects_(objects) {}
  void slot(const std::string&, const FieldPtr& p) override {
    if (next_ < bound_.size() && bound_[next_].slot == slot_) {
      std::visit([&](auto* v) { set(*v, bound_[next_]); }, p);
      ++next_;
    }
    ++slot_;
  }

 private:
  Object* at(int i) const { return &objects_[size_t(i)]; }
  void set(int32_t& f, const Bound& b) { f = b.integer; }
  void set(float& f, const Bound& b) { f = b.number; }
  void set(std::string& f, const Bound& b) { f = b.text; }
  void set(Vec3& f, const Bound& b) { f = b.point; }
  void set(Object*& f, const Bound& b) { f = at(b.object); }
  void set(Placement& f, const Bound& b) { f.object = at(b.object); }
  void set(ButtonRef& f, const Bound& b) { f.object = at(b.object); }
  void set(TextRef& f, const Bound& b) { f.object = at(b.object); }
  void set(ObjectList& f, const Bound& b) {
    f.clear();
    f.reserve(b.objects.size());
    for (int i : b.objects) f.push_back(at(i));
  }
  void set(ClipRef& f, const Bound& b) { f = b.clip; }
  // The loader refuses scene data for these, so a recipe never holds any.
  void set(SoundPlayerRef&, const Bound&) {}
  void set(Random&, const Bound&) {}

  const std::vector<Bound>& bound_;
  std::span<Object> objects_;
  size_t next_ = 0;
  int slot_ = 0;
};

}  // namespace

std::unique_ptr<Scene> buildScene(Engine& engine, std::shared_ptr<const SceneRecipe> recipe,
                                  const std::string& file) {
  const SceneRecipe& r = *recipe;
  auto scene = std::make_unique<Scene>(engine, std::move(recipe), file);
  const std::span<Object> objects = scene->objects();
  for (const SceneRecipe::Part& part : r.parts) {
    auto made = engine.registry().create(part.type);
    // A recipe is kept for the registry that checked it, so this holds unless types go away.
    if (!made) throw SceneError(file + ": unknown component type " + quoted(part.type));
    Component& c = scene->addComponent(objects[size_t(part.object)], std::move(made), part.type);
    Replay replay(part.fields, objects);
    c.fields(replay);
  }
  for (size_t i = 0; i < r.items.size(); ++i) {
    if (!objects[i].button) continue;
    Button& b = *objects[i].button;
    b.component = scene->components()[size_t(r.items[i].buttonPart)];
    b.opIndex = b.component->findOperation(b.operation);
  }
  return scene;
}

}  // namespace plat
