// Die generator: rejection sampling over mt19937's 32-bit output.
#include "platform/random.h"

namespace plat {

int Random::range(int lo, int hiExclusive) {
  int v = draw(lo, hiExclusive);
  if (forced_ && forced_->keepDrawn) forced_->drawn.push_back(v);
  return v;
}

int Random::draw(int lo, int hiExclusive) {
  ++draws_;
  if (forced_ && !forced_->values.empty()) {
    int v = forced_->values.front();
    if (v >= lo && v < hiExclusive) {
      forced_->values.pop_front();
      return v;
    }
  }
  if (hiExclusive <= lo) return lo;
  const uint64_t span = uint64_t(int64_t(hiExclusive) - lo);
  // Largest multiple of span that fits in 2^32: values above it would bias the draw.
  const uint64_t limit = (uint64_t(1) << 32) / span * span;
  uint64_t x;
  do {
    x = gen_();
  } while (x >= limit);
  return lo + int(x % span);
}

}  // namespace plat
