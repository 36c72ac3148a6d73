// Scene recipes as bytes: whole numbers as variable-length integers (signed ones zigzagged),
// floats as their four bytes, texts as a length and their bytes, an optional value after a flag.
#include "platform/scene_pack.h"

#include <cstring>

#include "platform/engine.h"

namespace plat {

namespace {

// Turns a scene recipe into a compact byte string and back again. packRecipe feeds one field after
// another to a Writer, which appends to a single growing string; unpackRecipe pulls them out
// through a Reader, which moves one offset over the caller's bytes. Nothing in the bytes names a
// field or marks its type, so meaning comes from position alone: each write needs its matching
// read at the same place, and a change to one side must be made to the other. Input that runs
// short or has bytes left over ends in a SceneError.
class Writer {
 public:
  std::string out;
  // Seven bits go out at a time, lowest first, with the top bit set while more follow. 300 becomes
  // 0xAC 0x02: its low seven bits are 0x2C, plus 0x80, then the remaining 2. The do loop makes
  // zero still take one byte.
  void u(uint64_t v) {
    do {
      const uint8_t low = v & 0x7f;
      v >>= 7;
      out.push_back(char(low | (v ? 0x80 : 0)));
    } while (v);
  }
  // Moves the sign into bit 0 so that small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3.
  // A plain cast would make -1 take ten bytes.
  void i(int64_t v) { u((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
  void b(bool v) { out.push_back(v ? 1 : 0); }
  void f(float v) {
    char raw[4];
    // The float's bytes go out in the machine's own order, so packing and unpacking must agree on
    // it.
    std::memcpy(raw, &v, 4);
    out.append(raw, 4);
  }
  void s(const std::string& v) {
    u(v.size());
    out += v;
  }
  void v2(Vec2 v) { f(v.x), f(v.y); }
  void v3(Vec3 v) { f(v.x), f(v.y), f(v.z); }
  void c(Colour v) { out += {char(v.r), char(v.g), char(v.b), char(v.a)}; }
  void r(const Rect& v) { f(v.x0), f(v.y0), f(v.x1), f(v.y1); }
  void anchor(const Anchor& a) { u(uint64_t(a.line)), f(a.share), f(a.offset); }
  void place(const RegionPlace& p) {
    anchor(p.x0), anchor(p.x1), anchor(p.y0), anchor(p.y1);
    f(p.scale), b(p.stretch), b(p.size.has_value());
    if (p.size) v2(*p.size);
  }
  void visual(const Visual& v) {
    u(uint64_t(v.shape)), c(v.colour), c(v.outline), f(v.outlineWidth), f(v.radius), f(v.rotation);
    i(v.pips), s(v.text), c(v.textColour), u(v.spans.size());
    for (const TextSpan& t : v.spans) u(t.begin), u(t.end), c(t.colour);
    f(v.fontSize), f(v.fontFloor), u(uint64_t(v.mark)), s(v.icon);
    u(uint64_t(v.motion.kind)), i(v.motion.start), i(v.motion.end);
  }
};

class Reader {
 public:
  Reader(std::string_view in, const std::string& file) : in_(in), file_(file) {}
  uint64_t u() {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      // Ten bytes, at shifts 0 to 63, cover 64 bits. An eleventh would shift by 70, which is
      // undefined for this type.
      if (shift > 63) bad();
      const uint8_t byte = uint8_t(take(1)[0]);
      v |= uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return v;
    }
  }
  int64_t i() {
    const uint64_t z = u();
    // Undoes Writer::i: for z = 3 the half is 1 and the mask is -1, giving -2.
    return int64_t(z >> 1) ^ -int64_t(z & 1);
  }
  int n() { return int(i()); }
  bool b() { return take(1)[0] != 0; }
  float f() {
    float v;
    // Copied rather than read through a float pointer, since the offset can be unaligned.
    std::memcpy(&v, take(4), 4);
    return v;
  }
  std::string s() {
    const uint64_t n = u();
    if (n > in_.size() - at_) bad();
    return std::string(take(size_t(n)), size_t(n));
  }
  // Checks the count before the caller resizes a vector with it, so a damaged length throws
  // instead of asking for an enormous allocation.
  size_t count() {
    const uint64_t n = u();
    if (n > in_.size() - at_) bad();  // each element takes at least a byte
    return size_t(n);
  }
  template <class E>
  E e() {
    return E(u());
  }
  // Braces evaluate their items left to right, which keeps x before y. Parentheses around the same
  // calls would leave the order open.
  Vec2 v2() { return {f(), f()}; }
  Vec3 v3() { return {f(), f(), f()}; }
  Colour c() {
    const char* p = take(4);
    return {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]), uint8_t(p[3])};
  }
  Rect r() { return {f(), f(), f(), f()}; }
  Anchor anchor() { return {e<Line>(), f(), f()}; }
  RegionPlace place() {
    RegionPlace p;
    p.x0 = anchor(), p.x1 = anchor(), p.y0 = anchor(), p.y1 = anchor();
    p.scale = f(), p.stretch = b();
    if (b()) p.size = v2();
    return p;
  }
  Visual visual() {
    Visual v;
    v.shape = e<Shape>(), v.colour = c(), v.outline = c(), v.outlineWidth = f(), v.radius = f();
    v.rotation = f(), v.pips = n(), v.text = s(), v.textColour = c();
    v.spans.resize(count());
    for (TextSpan& t : v.spans) t.begin = uint32_t(u()), t.end = uint32_t(u()), t.colour = c();
    v.fontSize = f(), v.fontFloor = f(), v.mark = e<Mark>(), v.icon = s();
    v.motion.kind = e<Motion::Kind>(), v.motion.start = i(), v.motion.end = i();
    return v;
  }
  void end() const {
    if (at_ != in_.size()) bad();
  }
  [[noreturn]] void bad() const {
    throw SceneError(file_ + ": the packed scene is damaged (byte " + std::to_string(at_) + " of " +
                     std::to_string(in_.size()) + ")");
  }

 private:
  // All reading passes through here. at_ never exceeds the size, so the subtraction cannot wrap,
  // whereas at_ + n could for a huge n. The pointer refers to the caller's bytes, which must
  // outlive the Reader.
  const char* take(size_t n) {
    if (n > in_.size() - at_) bad();
    const char* p = in_.data() + at_;
    at_ += n;
    return p;
  }
  std::string_view in_;
  // Held by reference, so the label must also outlive the Reader.
  const std::string& file_;
  size_t at_ = 0;
};

}  // namespace

std::string packRecipe(const SceneRecipe& r) {
  Writer w;
  w.s(r.name), w.b(r.screen.has_value());
  if (r.screen) w.v2(*r.screen);
  w.b(r.background.has_value());
  if (r.background) w.c(*r.background);
  const SceneLayout& l = r.layout;
  w.b(l.adaptive), w.v2(l.design), w.r(l.board), w.f(l.fill);
  w.f(l.above), w.f(l.below), w.f(l.left), w.f(l.right), w.u(l.regions.size());
  for (const Region& g : l.regions)
    w.s(g.name), w.r(g.area), w.place(g.portrait), w.place(g.landscape);
  w.u(r.items.size());
  for (const SceneRecipe::Item& o : r.items) {
    w.s(o.id), w.s(o.name), w.s(o.tag), w.b(o.active), w.v3(o.position), w.v2(o.size);
    w.visual(o.visual), w.b(o.hitArea), w.b(o.stacks), w.b(o.mirrors), w.i(o.region),
        w.b(o.trigger.has_value());
    if (o.trigger) w.v2(o.trigger->size);
    w.b(o.button.has_value());
    if (o.button) w.s(o.button->operation), w.b(o.button->interactable), w.b(o.button->enabled);
    w.s(o.buttonType), w.i(o.buttonPart), w.i(o.parent);
  }
  w.u(r.parts.size());
  for (const SceneRecipe::Part& p : r.parts) {
    w.i(p.object), w.s(p.type), w.u(p.fields.size());
    for (const SceneRecipe::Bound& f : p.fields) {
      // Every value slot is written whatever the field's type, so the reader can restore a field
      // without knowing what it binds to.
      w.i(f.slot), w.i(f.integer), w.f(f.number), w.s(f.text), w.v3(f.point), w.i(f.object);
      w.u(f.objects.size());
      for (int o : f.objects) w.i(o);
      w.b(bool(f.clip));
      // Only the path is stored; unpackRecipe gets the clip from the engine again.
      if (f.clip) w.s(f.clip->path);
    }
  }
  // A member of a local is not moved implicitly on return, so without std::move the whole string
  // would be copied.
  return std::move(w.out);
}

SceneRecipe unpackRecipe(Engine& engine, std::string_view bytes, const std::string& file) {
  Reader in(bytes, file);
  SceneRecipe r;
  r.name = in.s();
  if (in.b()) r.screen = in.v2();
  if (in.b()) r.background = in.c();
  SceneLayout& l = r.layout;
  l.adaptive = in.b(), l.design = in.v2(), l.board = in.r(), l.fill = in.f();
  l.above = in.f(), l.below = in.f(), l.left = in.f(), l.right = in.f();
  l.regions.resize(in.count());
  for (Region& g : l.regions)
    g.name = in.s(), g.area = in.r(), g.portrait = in.place(), g.landscape = in.place();
  r.items.resize(in.count());
  for (SceneRecipe::Item& o : r.items) {
    o.id = in.s(), o.name = in.s(), o.tag = in.s(), o.active = in.b(), o.position = in.v3();
    o.size = in.v2(), o.visual = in.visual(), o.hitArea = in.b(), o.stacks = in.b();
    o.mirrors = in.b();
    o.region = in.n();
    if (in.b()) o.trigger = TriggerArea{in.v2()};
    if (in.b()) {
      Button& b = o.button.emplace();
      b.operation = in.s(), b.interactable = in.b(), b.enabled = in.b();
    }
    o.buttonType = in.s(), o.buttonPart = in.n(), o.parent = in.n();
  }
  r.parts.resize(in.count());
  for (SceneRecipe::Part& p : r.parts) {
    p.object = in.n(), p.type = in.s();
    p.fields.resize(in.count());
    for (SceneRecipe::Bound& f : p.fields) {
      f.slot = in.n(), f.integer = int32_t(in.i()), f.number = in.f(), f.text = in.s();
      f.point = in.v3(), f.object = in.n();
      f.objects.resize(in.count());
      for (int& o : f.objects) o = in.n();
      if (in.b()) {
        std::string error;
        // A clip that the engine cannot supply fails the whole unpacking, with the engine's
        // message after the file label.
        f.clip = engine.clip(in.s(), error);
        if (!f.clip) throw SceneError(file + ": " + error);
      }
    }
  }
  // Leftover bytes mean the reads did not match the writes, even if each one succeeded.
  in.end();
  return r;
}

}  // namespace plat
