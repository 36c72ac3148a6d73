// Component types by the names that scene files use, and the class-wide fields they own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"

namespace plat {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  void add(const std::string& type, Factory make);
  // Class-wide fields, listed after the scene's own in a dump, settable by the driver.
  void addStatics(std::function<void(Fields&)> describe);

  bool has(const std::string& type) const;
  std::unique_ptr<Component> create(const std::string& type) const;
  void statics(Fields& f) const;

 private:
  struct Entry {
    std::string type;
    Factory make;
  };
  std::vector<Entry> types_;
  std::vector<std::function<void(Fields&)>> statics_;
};

}  // namespace plat
