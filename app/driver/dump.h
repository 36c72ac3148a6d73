// The driver's `dump`: the engine's state as one JSON line.
#pragma once

#include <string>

#include "app/driver/json_out.h"
#include "platform/field_table.h"

namespace plat {
class Engine;
}

namespace driver {

// Dumps one engine again and again, as a script does: the field list is kept while the same scene
// stays loaded.
class Dumper {
 public:
  // The engine's fields as a dump lists them, collected again only after a scene load; a
  // script's `set` finds its field here too.
  const plat::FieldList& fields(const plat::Engine& engine);
  // Also clears the events, so the next dump shows only what happened after this one. `room`: a
  // text an earlier dump gave, handed back so that its allocation serves again (under the
  // sanitizers a fresh one and a copy a dump cost a tenth of a fuzz input's time).
  std::string dump(plat::Engine& engine, std::string room = {});

 private:
  JsonOut out_;
  plat::FieldList slots_;
  // The list is of this engine's scene at this count of loads; every load makes a new scene.
  const plat::Engine* engine_ = nullptr;
  int loads_ = -1;
};

// One dump, nothing kept.
std::string dumpState(plat::Engine& engine);

}  // namespace driver
