// Operation tables of a component, collected once when its scene loads.
#include "platform/component.h"

namespace plat {

namespace {
// Op and RoutineOp are private to Component, so the collector appends plain pairs to two vectors
// it only borrows; resolveOperations owns them and converts them afterwards.
class Collector final : public Operations {
 public:
  Collector(std::vector<std::pair<std::string, std::function<void()>>>& ops,
            std::vector<std::pair<std::string, std::function<Routine()>>>& routines)
      : ops_(ops), routines_(routines) {}
  void op(const std::string& name, std::function<void()> fn) override {
    ops_.emplace_back(name, std::move(fn));
  }
  void routine(const std::string& name, std::function<Routine()> fn) override {
    routines_.emplace_back(name, std::move(fn));
  }

 private:
  std::vector<std::pair<std::string, std::function<void()>>>& ops_;
  std::vector<std::pair<std::string, std::function<Routine()>>>& routines_;
};
}  // namespace

void Component::resolveOperations() {
  std::vector<std::pair<std::string, std::function<void()>>> ops;
  std::vector<std::pair<std::string, std::function<Routine()>>> routines;
  Collector c(ops, routines);
  operations(c);
  // Replaces the old tables whole, so an index from findOperation or findRoutine is a position
  // that holds only until the next resolve.
  ops_.clear();
  routines_.clear();
  for (auto& [n, f] : ops) ops_.push_back({n, std::move(f)});
  for (auto& [n, f] : routines) routines_.push_back({n, std::move(f)});
}

// With duplicate names the first declared wins. Check for -1 before passing the result to invoke,
// which indexes ops_ without a range check.
int Component::findOperation(const std::string& name) const {
  for (size_t i = 0; i < ops_.size(); ++i)
    if (ops_[i].name == name) return int(i);
  return -1;
}

int Component::findRoutine(const std::string& name) const {
  for (size_t i = 0; i < routines_.size(); ++i)
    if (routines_[i].name == name) return int(i);
  return -1;
}

}  // namespace plat
