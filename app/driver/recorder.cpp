// Replay recording: taps as `press OP` (or `tap X Y` when no button took them), each roll's
// value as `dice V` before its press, and the time between them as `wait`.
#include "app/driver/recorder.h"

#include "app/driver/json_out.h"
#include "platform/engine.h"

namespace app {

Recorder::Recorder(plat::Engine& engine, const std::string& file) : engine_(engine), out_(file) {
  if (!out_) return;
  out_ << "# crossboard replay: run with crossboard --headless --script FILE\n";
  out_.flush();
  engine_.forcedDraws().keepDrawn = true;
  engine_.forcedDraws().drawn.clear();
  nextFrame_ = engine_.frame();
  engine_.inputObserver = [this](const plat::Engine::InputRecord& r) {
    if (r.result == plat::Engine::TapResult::Missed && !r.pointer) return;
    // The tap is delivered before this frame's step; a replay reaches the same frame by waiting.
    int64_t gap = engine_.frame() - nextFrame_;
    if (gap > 0) line("wait " + driver::formatReal(double(gap) * plat::kStep));
    auto& drawn = engine_.forcedDraws().drawn;
    if (!drawn.empty()) {
      std::string d = "dice";
      for (int v : drawn) d += " " + std::to_string(v);
      line(d);
      drawn.clear();
    }
    if (r.result == plat::Engine::TapResult::Missed || r.operation.empty())
      line("tap " + driver::formatReal(r.x) + " " + driver::formatReal(r.y));
    else
      line("press " + r.operation);
    nextFrame_ = engine_.frame() + 1;
  };
}

Recorder::~Recorder() { engine_.inputObserver = nullptr; }

void Recorder::line(const std::string& text) {
  out_ << text << '\n';
  out_.flush();
}

}  // namespace app
