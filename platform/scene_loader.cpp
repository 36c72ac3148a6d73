// Scene files to recipes (scene_recipe.h): parse, validate with file/object/field named, and
// record what each component's fields are bound to; a text that passed is kept as its recipe.
#include "platform/scene_loader.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "platform/engine.h"
#include "platform/file_read.h"
#include "platform/quote.h"
#include "platform/registry.h"
#include "platform/scene_recipe.h"

namespace plat {

using nlohmann::json;

namespace {

// Views of the objects' ids, each to the place of its first object in the file.
using IdPlaces = std::unordered_map<std::string_view, uint32_t>;

[[noreturn]] void fail(const std::string& file, const std::string& object, const std::string& field,
                       const std::string& what) {
  std::string msg = file;
  if (!object.empty()) msg += ": object \"" + object + "\"";
  if (!field.empty()) msg += ": field \"" + field + "\"";
  throw SceneError(msg + ": " + what);
}

std::string kindOf(const json& j) {
  if (j.is_null()) return "null";
  if (j.is_boolean()) return "a boolean";
  if (j.is_number()) return "a number";
  if (j.is_string()) return "a string";
  if (j.is_array()) return "an array";
  return "an object";
}

struct Ctx {
  const std::string& file;
  std::string object;
  // Field names and expectations are views, so a check that passes builds no string.
  [[noreturn]] void error(std::string_view field, std::string_view what) const {
    fail(file, object, std::string(field), std::string(what));
  }
  void expect(bool ok, std::string_view field, std::string_view what, const json& got) const {
    if (!ok) error(field, "expected " + std::string(what) + ", got " + kindOf(got));
  }
};

float number(const Ctx& c, const json& j, std::string_view field) {
  c.expect(j.is_number(), field, "a number", j);
  double v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > 1e7) c.error(field, "number out of range");
  return float(v);
}

// Read as int64_t, a number above INT64_MAX would wrap round into a range check's bounds.
int64_t wholeNumber(const json& j) {
  if (j.is_number_unsigned()) return int64_t(std::min<uint64_t>(j.get<uint64_t>(), INT64_MAX));
  return j.get<int64_t>();
}

Vec3 point(const Ctx& c, const json& j, std::string_view field) {
  c.expect(j.is_array() && (j.size() == 2 || j.size() == 3), field, "an array of 2 or 3 numbers",
           j);
  Vec3 p{number(c, j[0], field), number(c, j[1], field), 0};
  if (j.size() == 3) p.z = number(c, j[2], field);
  return p;
}

Vec2 size2(const Ctx& c, const json& j, std::string_view field) {
  c.expect(j.is_array() && j.size() == 2, field, "an array of 2 numbers", j);
  Vec2 s{number(c, j[0], field), number(c, j[1], field)};
  if (s.x < 0 || s.y < 0) c.error(field, "sizes cannot be negative");
  return s;
}

Colour colour(const Ctx& c, const json& j, std::string_view field) {
  c.expect(j.is_string(), field, "a colour \"#rrggbb\" or \"#rrggbbaa\"", j);
  std::string s = j.get<std::string>();
  auto hex = [&](size_t at) {
    int v = 0;
    for (size_t i = at; i < at + 2; ++i) {
      char ch = s[i];
      int d = ch >= '0' && ch <= '9'   ? ch - '0'
              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                       : -1;
      if (d < 0)
        c.error(field, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
      v = v * 16 + d;
    }
    return uint8_t(v);
  };
  if (s.size() != 7 && s.size() != 9)
    c.error(field, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
  if (s[0] != '#')
    c.error(field, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
  Colour col{hex(1), hex(3), hex(5), 255};
  if (s.size() == 9) col.a = hex(7);
  return col;
}

bool flag(const Ctx& c, const json& j, std::string_view field) {
  c.expect(j.is_boolean(), field, "true or false", j);
  return j.get<bool>();
}

std::string text(const Ctx& c, const json& j, std::string_view field) {
  c.expect(j.is_string(), field, "a string", j);
  return j.get<std::string>();
}

void onlyKeys(const Ctx& c, const json& j, std::initializer_list<std::string_view> keys,
              std::string_view where) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string_view key = it.key();
    bool known = false;
    for (std::string_view k : keys) known = known || key == k;
    if (!known) {
      std::string list;
      for (std::string_view k : keys)
        list += std::string(list.empty() ? "" : ", ") + std::string(k);
      c.error(std::string(where) + it.key(), "unknown field (known: " + list + ")");
    }
  }
}

constexpr std::pair<std::string_view, Shape> kShapes[] = {
    {"none", Shape::None},     {"rect", Shape::Rect}, {"roundrect", Shape::RoundRect},
    {"circle", Shape::Circle}, {"ring", Shape::Ring}, {"triangle", Shape::Triangle},
    {"star", Shape::Star},     {"die", Shape::Die},   {"label", Shape::Label}};

constexpr std::pair<std::string_view, Mark> kMarks[] = {
    {"dot", Mark::Dot}, {"bar", Mark::Bar}, {"cross", Mark::Cross}, {"ring", Mark::Ring}};

// The value a name stands for in a table of names, or nullptr.
template <class T, size_t N>
const T* named(const std::pair<std::string_view, T> (&table)[N], std::string_view name) {
  for (const auto& [n, v] : table)
    if (n == name) return &v;
  return nullptr;
}

// The table's names in order, for a refusal: "a, b, c".
template <class T, size_t N>
std::string namesOf(const std::pair<std::string_view, T> (&table)[N]) {
  std::string list;
  for (const auto& entry : table) (list += list.empty() ? "" : ", ") += entry.first;
  return list;
}

Visual visual(const Ctx& c, const json& j) {
  c.expect(j.is_object(), "visual", "an object", j);
  onlyKeys(c, j,
           {"shape", "colour", "outline", "outlineWidth", "radius", "rotation", "pips", "text",
            "textColour", "fontSize", "fontFloor", "mark"},
           "visual.");
  Visual v;
  if (j.contains("shape")) {
    std::string s = text(c, j["shape"], "visual.shape");
    const Shape* shape = named(kShapes, s);
    if (!shape)
      c.error("visual.shape", "unknown shape \"" + s + "\" (known: " + namesOf(kShapes) + ")");
    v.shape = *shape;
  }
  if (j.contains("colour")) v.colour = colour(c, j["colour"], "visual.colour");
  if (j.contains("outline")) v.outline = colour(c, j["outline"], "visual.outline");
  if (j.contains("outlineWidth"))
    v.outlineWidth = number(c, j["outlineWidth"], "visual.outlineWidth");
  if (j.contains("radius")) v.radius = number(c, j["radius"], "visual.radius");
  if (j.contains("rotation")) v.rotation = number(c, j["rotation"], "visual.rotation");
  if (j.contains("pips")) {
    c.expect(j["pips"].is_number_integer(), "visual.pips", "an integer 0 to 6", j["pips"]);
    int64_t p = wholeNumber(j["pips"]);
    if (p < 0 || p > 6) c.error("visual.pips", "expected an integer 0 to 6");
    v.pips = int(p);
  }
  if (j.contains("text")) v.text = text(c, j["text"], "visual.text");
  if (j.contains("textColour")) v.textColour = colour(c, j["textColour"], "visual.textColour");
  if (j.contains("fontSize")) v.fontSize = number(c, j["fontSize"], "visual.fontSize");
  if (j.contains("fontFloor")) {
    v.fontFloor = number(c, j["fontFloor"], "visual.fontFloor");
    if (!(v.fontFloor >= 0 && v.fontFloor <= 200))
      c.error("visual.fontFloor", "expected CSS pixels, 0 to 200");
  }
  if (j.contains("mark")) {
    const std::string s = text(c, j["mark"], "visual.mark");
    const Mark* mark = named(kMarks, s);
    if (!mark && !s.empty())
      c.error("visual.mark", "unknown mark \"" + s + "\" (known: " + namesOf(kMarks) + ")");
    v.mark = mark ? *mark : Mark::None;
  }
  return v;
}

constexpr std::pair<std::string_view, Line> kLines[] = {{"left", Line::Left},
                                                        {"centre", Line::Centre},
                                                        {"right", Line::Right},
                                                        {"top", Line::Top},
                                                        {"middle", Line::Middle},
                                                        {"bottom", Line::Bottom},
                                                        {"boardLeft", Line::BoardLeft},
                                                        {"boardRight", Line::BoardRight},
                                                        {"boardTop", Line::BoardTop},
                                                        {"boardBottom", Line::BoardBottom},
                                                        {"leftSide", Line::LeftSide},
                                                        {"rightSide", Line::RightSide},
                                                        {"aboveMiddle", Line::AboveMiddle},
                                                        {"belowMiddle", Line::BelowMiddle}};

// ["line", offset] or ["line", offset, "line", offset]; a line is a name or a share 0 to 1.
void anchors(const Ctx& c, const json& j, std::string_view field, Anchor& a, Anchor& b) {
  c.expect(j.is_array() && (j.size() == 2 || j.size() == 4), field,
           "an array [line, offset] or [line, offset, line, offset]", j);
  for (size_t i = 0; i < j.size(); i += 2) {
    Anchor& out = i == 0 ? a : b;
    if (j[i].is_number()) {
      out.line = Line::Share;
      out.share = number(c, j[i], field);
    } else {
      const std::string name = text(c, j[i], field);
      const Line* line = named(kLines, name);
      if (!line)
        c.error(field, "unknown line \"" + name + "\" (known: " + namesOf(kLines) +
                           ", or a share of the screen from 0 to 1)");
      out.line = *line;
    }
    out.offset = number(c, j[i + 1], field);
  }
  if (j.size() == 2) b = a;
}

RegionPlace placement(const Ctx& c, const json& j, const std::string& where) {
  c.expect(j.is_object() && j.contains("x") && j.contains("y"), where,
           "an object with \"x\" and \"y\"", j);
  onlyKeys(c, j, {"x", "y", "scale", "stretch", "size"}, where + ".");
  RegionPlace p;
  anchors(c, j["x"], where + ".x", p.x0, p.x1);
  anchors(c, j["y"], where + ".y", p.y0, p.y1);
  if (j.contains("scale")) {
    p.scale = number(c, j["scale"], where + ".scale");
    if (!(p.scale > 0)) c.error(where + ".scale", "expected a number above 0");
  }
  if (j.contains("stretch")) p.stretch = flag(c, j["stretch"], where + ".stretch");
  if (j.contains("size")) p.size = size2(c, j["size"], where + ".size");
  return p;
}

// A world rectangle; an axis may be a single value (a region placed at a point).
Rect area(const Ctx& c, const json& j, std::string_view field) {
  c.expect(j.is_array() && j.size() == 4, field, "an array [x0, y0, x1, y1]", j);
  Rect r{number(c, j[0], field), number(c, j[1], field), number(c, j[2], field),
         number(c, j[3], field)};
  if (r.x1 < r.x0 || r.y1 < r.y0) c.error(field, "expected x0 <= x1 and y0 <= y1");
  return r;
}

void sceneLayout(const Ctx& c, const json& root, SceneLayout& out) {
  if (root.contains("layout")) {
    const json& j = root["layout"];
    c.expect(j.is_object(), "layout", "an object", j);
    onlyKeys(c, j, {"board", "fill", "portrait", "landscape"}, "layout.");
    out.adaptive = true;
    if (j.contains("board")) out.board = area(c, j["board"], "layout.board");
    if (j.contains("fill")) {
      out.fill = number(c, j["fill"], "layout.fill");
      if (!(out.fill > 0 && out.fill <= 1))
        c.error("layout.fill", "expected a share above 0, at most 1");
    }
    const auto bands = [&](const char* key, const char* a, const char* b, float& va, float& vb) {
      if (!j.contains(key)) return;
      const json& k = j[key];
      const std::string where = std::string("layout.") + key;
      c.expect(k.is_object(), where, "an object", k);
      onlyKeys(c, k, {a, b}, where + ".");
      if (k.contains(a)) va = std::max(0.0f, number(c, k[a], where + "." + a));
      if (k.contains(b)) vb = std::max(0.0f, number(c, k[b], where + "." + b));
    };
    bands("portrait", "above", "below", out.above, out.below);
    bands("landscape", "left", "right", out.left, out.right);
  }
  if (!root.contains("regions")) return;
  const json& rs = root["regions"];
  c.expect(rs.is_array(), "regions", "an array of regions", rs);
  for (size_t i = 0; i < rs.size(); ++i) {
    const json& r = rs[i];
    const std::string where = "regions[" + std::to_string(i) + "]";
    c.expect(r.is_object(), where, "an object", r);
    onlyKeys(c, r, {"name", "area", "portrait", "landscape"}, where + ".");
    Region region;
    c.expect(r.contains("name"), where + ".name", "the region's name", json());
    region.name = text(c, r["name"], where + ".name");
    for (const Region& seen : out.regions)
      if (seen.name == region.name)
        c.error(where + ".name", "duplicate region \"" + region.name + "\"");
    c.expect(r.contains("area"), where + ".area", "an array [x0, y0, x1, y1]", json());
    region.area = area(c, r["area"], where + ".area");
    for (const char* shape : {"portrait", "landscape"})
      c.expect(r.contains(shape), where + "." + shape, "a placement", json());
    region.portrait = placement(c, r["portrait"], where + ".portrait");
    region.landscape = placement(c, r["landscape"], where + ".landscape");
    out.regions.push_back(region);
  }
}

// Records what a component's "fields" object gives each field the component declares, checked
// against the field's type; remembers which keys it used.
class Binder final : public Fields {
 public:
  Binder(Engine& engine, const SceneRecipe& recipe, const IdPlaces& ids, const Ctx& ctx,
         const json& fields, std::vector<SceneRecipe::Bound>& out)
      : engine_(engine), recipe_(recipe), ids_(ids), c_(ctx), j_(fields), out_(out) {}
  std::unordered_set<std::string_view> used;  // the keys of the "fields" object that a field took

  void slot(const std::string& n, const FieldPtr& p) override {
    std::visit([&](auto* v) { bind(n, *v); }, p);
    ++slot_;
  }

 private:
  SceneRecipe::Bound& keep() {
    out_.emplace_back();
    out_.back().slot = slot_;
    return out_.back();
  }
  void bind(const std::string& n, int32_t&) {
    if (const json* j = get(n)) {
      c_.expect(j->is_number_integer(), n, "an integer", *j);
      int64_t x = wholeNumber(*j);
      if (x < INT32_MIN || x > INT32_MAX) c_.error(n, "integer out of 32-bit range");
      keep().integer = int32_t(x);
    }
  }
  void bind(const std::string& n, float&) {
    if (const json* j = get(n)) keep().number = number(c_, *j, n);
  }
  void bind(const std::string& n, std::string&) {
    if (const json* j = get(n)) keep().text = text(c_, *j, n);
  }
  void bind(const std::string& n, Vec3&) {
    if (const json* j = get(n)) keep().point = point(c_, *j, n);
  }
  void bind(const std::string& n, Object*&) {
    if (const json* j = get(n)) keep().object = object(*j, n);
  }
  void bind(const std::string& n, Placement&) {
    if (const json* j = get(n)) keep().object = object(*j, n);
  }
  void bind(const std::string& n, ButtonRef&) {
    if (const json* j = get(n)) {
      const int o = object(*j, n);
      if (!item(o).button)
        c_.error(n, "object \"" + item(o).id + "\" has no button; a button was expected");
      keep().object = o;
    }
  }
  void bind(const std::string& n, TextRef&) {
    if (const json* j = get(n)) {
      const int o = object(*j, n);
      if (item(o).visual.shape != Shape::Label && item(o).visual.fontSize <= 0)
        c_.error(n, "object \"" + item(o).id + "\" shows no text; a text label was expected");
      keep().object = o;
    }
  }
  void bind(const std::string& n, ObjectList&) {
    if (const json* j = get(n)) {
      c_.expect(j->is_array(), n, "an array of object ids", *j);
      std::vector<int> list;
      list.reserve(j->size());
      for (size_t i = 0; i < j->size(); ++i)
        list.push_back(object((*j)[i], n + "[" + std::to_string(i) + "]"));
      keep().objects = std::move(list);
    }
  }
  void bind(const std::string& n, ClipRef&) {
    if (const json* j = get(n)) {
      std::string path = text(c_, *j, n);
      if (!assetPathIsSafe(path))
        c_.error(
            n, "asset path \"" + path + "\" must be relative to the assets folder, without \"..\"");
      std::string error;
      ClipRef clip = engine_.clip(path, error);
      if (!clip) c_.error(n, error);
      keep().clip = std::move(clip);
    }
  }
  void bind(const std::string& n, SoundPlayerRef&) { notBindable(n); }
  void bind(const std::string& n, Random&) { notBindable(n); }
  const json* get(const std::string& n) {
    auto it = j_.find(n);
    if (it == j_.end()) return nullptr;
    used.insert(it.key());
    return &*it;
  }
  void notBindable(const std::string& n) {
    if (j_.contains(n)) c_.error(n, "set by the game at run time; the scene data cannot bind it");
  }
  int object(const json& j, const std::string& n) {
    c_.expect(j.is_string(), n, "an object id", j);
    const auto at = ids_.find(j.get_ref<const std::string&>());
    if (at == ids_.end()) c_.error(n, "no object with id \"" + j.get<std::string>() + "\"");
    return int(at->second);
  }
  const SceneRecipe::Item& item(int i) const { return recipe_.items[size_t(i)]; }
  Engine& engine_;
  const SceneRecipe& recipe_;
  const IdPlaces& ids_;
  const Ctx& c_;
  const json& j_;
  std::vector<SceneRecipe::Bound>& out_;
  int slot_ = 0;
};

// The names of a component's operations, for checking what buttons name.
class OperationNames final : public Operations {
 public:
  std::vector<std::string> names;
  void op(const std::string& name, std::function<void()>) override { names.push_back(name); }
  void routine(const std::string&, std::function<Routine()>) override {}
};

// The tree, built through the library's public SAX interface and told of every key as the text is
// parsed: it finds the first key that an object repeats (the library keeps the last, which would
// hide the first) and says where, the object of "objects" it is in and the field's path within it.
// (The library's callback parser would do the same but rescans a whole array at the end of each
// item: quadratic.)
class KeyCheckingParser final : public nlohmann::json_sax<json> {
 public:
  explicit KeyCheckingParser(json& tree) : root_(tree) {}

  bool start_object(std::size_t) override {
    enter(false);
    open_.push_back(&place(json::object()));
    return true;
  }
  bool start_array(std::size_t) override {
    enter(true);
    open_.push_back(&place(json::array()));
    return true;
  }
  bool end_object() override { return leave(); }
  bool end_array() override { return leave(); }
  bool key(json::string_t& k) override {
    Frame& f = stack_.back();
    f.key = k;
    if (!f.keys.insert(k).second && !found_) describe();
    slot_ = &(*open_.back())[k];  // a repeated key's last value is kept, as the library keeps it
    return true;
  }
  bool string(json::string_t& v) override {
    item();
    if (!stack_.empty() && !stack_.back().array && stack_.back().key == "id") stack_.back().id = v;
    place(v);
    return true;
  }
  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(json::number_integer_t v) override { return value(v); }
  bool number_unsigned(json::number_unsigned_t v) override { return value(v); }
  bool number_float(json::number_float_t v, const json::string_t&) override { return value(v); }
  bool binary(json::binary_t& v) override { return value(v); }
  bool parse_error(std::size_t, const std::string&, const json::exception& e) override {
    // Syntax errors are the library's 1xx; a number out of range (1e400) is a 4xx.
    error_ = std::string(e.id / 100 == 1 ? "JSON syntax error: " : "bad JSON: ") + e.what();
    return false;
  }

  // Throws SceneError for a text the library refused.
  void checkSyntax(const std::string& file) const {
    if (!error_.empty()) fail(file, "", "", error_);
  }
  // Throws SceneError when a key was repeated.
  void check(const std::string& file) const {
    if (found_) fail(file, object_, field_, "duplicate key; each key may appear once in an object");
  }

 private:
  struct Frame {
    bool array = false;
    size_t next = 0;  // arrays: index of the next item
    std::string key;  // objects: the key being read
    std::unordered_set<std::string> keys;
    std::string id;  // objects: their "id", once read
  };
  void item() {
    if (!stack_.empty() && stack_.back().array) ++stack_.back().next;
  }
  template <class V>
  bool value(V&& v) {
    item();
    place(json(std::forward<V>(v)));
    return true;
  }
  // Puts a value where the parse stands: the top, the next item of an array, a key's value.
  json& place(json v) {
    if (open_.empty()) return root_ = std::move(v);
    json& top = *open_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return top.back();
    }
    return *slot_ = std::move(v);
  }
  bool leave() {
    stack_.pop_back();
    open_.pop_back();
    return true;
  }
  void enter(bool array) {
    item();
    stack_.emplace_back();
    stack_.back().array = array;
  }
  void describe() {
    found_ = true;
    // An object of the scene's "objects" array sits at depth 2 below the top.
    size_t from = 0;
    if (stack_.size() >= 3 && stack_[0].key == "objects" && stack_[1].array) {
      object_ = stack_[2].id.empty() ? "#" + std::to_string(stack_[1].next - 1) : stack_[2].id;
      from = 2;
    }
    for (size_t i = from; i < stack_.size(); ++i) {
      const Frame& f = stack_[i];
      if (f.array)
        field_ += "[" + std::to_string(f.next - 1) + "]";
      else
        field_ += (field_.empty() ? "" : ".") + f.key;
    }
  }
  json& root_;
  std::vector<json*> open_;  // the objects and arrays being read, outermost first
  json* slot_ = nullptr;     // the value of the key just read
  std::vector<Frame> stack_;
  bool found_ = false;
  std::string object_, field_;
  std::string error_;
};

// Parses a scene file or the index: syntax errors, numbers out of range and repeated keys are
// refused with the file named.
json parseJson(const std::string& body, const std::string& file) {
  json tree;
  KeyCheckingParser parser(tree);
  json::sax_parse(body, &parser);
  parser.checkSyntax(file);
  parser.check(file);
  return tree;
}

}  // namespace

bool assetPathIsSafe(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos ||
      path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
    return false;
  for (size_t begin = 0; begin <= path.size();) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    if (path.compare(begin, end - begin, "..") == 0) return false;
    begin = end + 1;
  }
  return true;
}

namespace {

void readIndex(const std::string& file, const std::string& in, std::vector<std::string>& names,
               std::vector<std::string>& files) {
  const json j = parseJson(in, file);
  Ctx c{file, ""};
  c.expect(j.is_object() && j.contains("scenes") && j["scenes"].is_array(), "scenes",
           "an object with an array \"scenes\"", j);
  onlyKeys(c, j, {"scenes"}, "");
  names.clear();
  files.clear();
  for (auto& s : j["scenes"]) {
    c.expect(s.is_object() && s.contains("name") && s.contains("file"), "scenes",
             "entries {\"name\", \"file\"}", s);
    onlyKeys(c, s, {"name", "file"}, "scenes.");
    std::string f = text(c, s["file"], "scenes.file");
    if (!assetPathIsSafe(f))
      c.error("scenes.file", "scene file \"" + f + "\" must stay inside scenes/");
    std::string name = text(c, s["name"], "scenes.name");
    // Scenes load by name and a file holds one scene: a repeat would make one of them unreachable.
    if (std::find(names.begin(), names.end(), name) != names.end())
      c.error("scenes.name", "scene \"" + name + "\" is listed twice");
    if (std::find(files.begin(), files.end(), f) != files.end())
      c.error("scenes.file", "file \"" + f + "\" is listed twice");
    names.push_back(std::move(name));
    files.push_back(f);
  }
  if (names.empty()) c.error("scenes", "the index lists no scene");
}

}  // namespace

void loadSceneIndex(const std::string& assetsDir, SceneParseCache& cache,
                    std::vector<std::string>& names, std::vector<std::string>& files) {
  const std::string file = assetsDir + "/scenes/index.json";
  std::string in, error;
  if (!readFile(file, in, error)) fail(file, "", "", "cannot open the scene index: " + error);
  SceneParseCache::Index& kept = cache.index;
  if (kept.assetsDir != assetsDir || kept.text != in || kept.names.empty()) {
    // Kept only once it passed: a refused index leaves what was kept before.
    std::vector<std::string> readNames, readFiles;
    readIndex(file, in, readNames, readFiles);
    kept = {assetsDir, std::move(in), std::move(readNames), std::move(readFiles)};
  }
  names = kept.names;
  files = kept.files;
}

namespace {

// The scene's own keys: its name, screen, background and layout.
void readTop(const Ctx& top, const json& root, SceneRecipe& r) {
  static const json kNothing;  // shown as null; a reference, so no copy of the objects
  top.expect(root.is_object(), "", "a JSON object at the top", root);
  onlyKeys(top, root, {"scene", "screen", "background", "layout", "regions", "objects"}, "");
  top.expect(root.contains("scene"), "scene", "the scene's name", json());
  r.name = text(top, root["scene"], "scene");
  if (root.contains("screen")) {
    Vec2 s = size2(top, root["screen"], "screen");
    if (s.x < 1 || s.y < 1) top.error("screen", "expected a width and height of at least 1");
    r.screen = s;
  }
  if (root.contains("background")) r.background = colour(top, root["background"], "background");
  sceneLayout(top, root, r.layout);
  top.expect(root.contains("objects") && root["objects"].is_array(), "objects",
             "an array of objects", root.contains("objects") ? root["objects"] : kNothing);
}

// Each object's id, before anything else, so that references may point forwards. The items must
// stay where they are while the places are used: they hold the ids the places see.
IdPlaces readIds(const std::string& file, const json& objs, SceneRecipe& r) {
  IdPlaces seen;
  r.items.resize(objs.size());
  seen.reserve(objs.size());
  for (size_t i = 0; i < objs.size(); ++i) {
    Ctx c{file, "#" + std::to_string(i)};
    const json& o = objs[i];
    c.expect(o.is_object(), "", "an object", o);
    c.expect(o.contains("id"), "id", "a unique id", json());
    r.items[i].id = text(c, o["id"], "id");
    const std::string& id = r.items[i].id;
    if (id.empty()) c.error("id", "ids cannot be empty");
    if (const auto [at, added] = seen.try_emplace(id, uint32_t(i)); !added)
      fail(file, id, "id",
           "duplicate object id (first used by object #" + std::to_string(at->second) + ")");
  }
  return seen;
}

// A button, and the component type its operation names.
Button button(const Ctx& c, const json& b, std::string& type) {
  c.expect(b.is_object(), "button", "an object", b);
  onlyKeys(c, b, {"operation", "interactable", "enabled"}, "button.");
  Button btn;
  c.expect(b.contains("operation"), "button.operation", "\"Component.operation\"", json());
  const std::string binding = text(c, b["operation"], "button.operation");
  auto dot = binding.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == binding.size())
    c.error("button.operation", "expected \"Component.operation\", got \"" + binding + "\"");
  type = binding.substr(0, dot);
  btn.operation = binding.substr(dot + 1);
  if (b.contains("interactable"))
    btn.interactable = flag(c, b["interactable"], "button.interactable");
  if (b.contains("enabled")) btn.enabled = flag(c, b["enabled"], "button.enabled");
  return btn;
}

// One object's own keys, all but its parent and its components.
void readItem(const Ctx& c, const json& o, const std::vector<Region>& regions,
              SceneRecipe::Item& obj) {
  onlyKeys(c, o,
           {"id", "name", "tag", "active", "parent", "position", "size", "visual", "button",
            "hitArea", "trigger", "stacks", "mirrors", "region", "components"},
           "");
  obj.name = o.contains("name") ? text(c, o["name"], "name") : obj.id;
  if (o.contains("tag")) obj.tag = text(c, o["tag"], "tag");
  if (o.contains("active")) obj.active = flag(c, o["active"], "active");
  if (o.contains("position")) obj.position = point(c, o["position"], "position");
  if (o.contains("size")) obj.size = size2(c, o["size"], "size");
  if (o.contains("visual")) obj.visual = visual(c, o["visual"]);
  if (o.contains("hitArea")) obj.hitArea = flag(c, o["hitArea"], "hitArea");
  if (o.contains("stacks")) obj.stacks = flag(c, o["stacks"], "stacks");
  if (o.contains("mirrors")) obj.mirrors = flag(c, o["mirrors"], "mirrors");
  if (o.contains("region")) {
    const std::string name = text(c, o["region"], "region");
    for (size_t k = 0; k < regions.size(); ++k)
      if (regions[k].name == name) obj.region = int(k);
    if (obj.region < 0)
      c.error("region", "no region named " + plat::quoted(name) + " in \"regions\"");
  }
  if (o.contains("trigger")) {
    const json& t = o["trigger"];
    c.expect(t.is_object() && t.contains("size"), "trigger", "an object with a \"size\"", t);
    onlyKeys(c, t, {"size"}, "trigger.");
    obj.trigger = TriggerArea{size2(c, t["size"], "trigger.size")};
  }
  if (o.contains("button")) obj.button = button(c, o["button"], obj.buttonType);
}

// Parents by id; world positions stay as written.
void readParents(const std::string& file, const json& objs, const IdPlaces& seen, SceneRecipe& r) {
  for (size_t i = 0; i < objs.size(); ++i) {
    const json& o = objs[i];
    if (!o.contains("parent") || o["parent"].is_null()) continue;
    Ctx c{file, r.items[i].id};
    std::string pid = text(c, o["parent"], "parent");
    const auto at = seen.find(pid);
    if (at == seen.end()) c.error("parent", "no object with id " + plat::quoted(pid));
    r.items[i].parent = int(at->second);
  }
}

// Each walk up a chain stops at an object that an earlier walk cleared; meeting an object of its
// own walk again means a cycle. Linear in the number of objects, however long the chains.
void refuseCycles(const std::string& file, SceneRecipe& r) {
  std::vector<size_t> walkOf(r.items.size(), SIZE_MAX);
  std::vector<uint8_t> cleared(r.items.size(), 0);
  for (size_t i = 0; i < r.items.size(); ++i) {
    for (size_t a = i; !cleared[a];) {
      if (walkOf[a] == i) {
        Ctx c{file, r.items[a].id};
        c.error("parent", "object " + plat::quoted(r.items[size_t(r.items[a].parent)].id) +
                              " would contain itself");
      }
      walkOf[a] = i;
      if (r.items[a].parent < 0) break;
      a = size_t(r.items[a].parent);
    }
    for (size_t a = i; !cleared[a];) {
      cleared[a] = 1;
      if (r.items[a].parent < 0) break;
      a = size_t(r.items[a].parent);
    }
  }
}

// Objects without a region of their own are placed with their nearest parent that has one.
// Each walk up stops at an object already settled, so a long chain is walked once.
void inheritRegions(SceneRecipe& r) {
  std::vector<uint8_t> settled(r.items.size(), 0);
  std::vector<size_t> walk;
  for (size_t i = 0; i < r.items.size(); ++i) {
    size_t a = i;
    walk.clear();
    while (!settled[a] && r.items[a].region < 0 && r.items[a].parent >= 0) {
      walk.push_back(a);
      a = size_t(r.items[a].parent);
    }
    settled[a] = 1;
    for (size_t w : walk) {
      r.items[w].region = r.items[a].region;
      settled[w] = 1;
    }
  }
}

// Components in file order, each bound through one made for the purpose; the made ones are
// returned, in the same order, for the buttons' check.
std::vector<std::unique_ptr<Component>> readParts(Engine& engine, const std::string& file,
                                                  const json& objs, const IdPlaces& seen,
                                                  SceneRecipe& r) {
  std::vector<std::unique_ptr<Component>> probes;
  for (size_t i = 0; i < objs.size(); ++i) {
    const json& o = objs[i];
    if (!o.contains("components")) continue;
    Ctx c{file, r.items[i].id};
    c.expect(o["components"].is_array(), "components", "an array", o["components"]);
    for (size_t k = 0; k < o["components"].size(); ++k) {
      const json& cj = o["components"][k];
      std::string where = "components[" + std::to_string(k) + "]";
      c.expect(cj.is_object() && cj.contains("type"), where, "an object with a \"type\"", cj);
      onlyKeys(c, cj, {"type", "fields"}, where + ".");
      SceneRecipe::Part part{int(i), text(c, cj["type"], where + ".type"), {}};
      auto probe = engine.registry().create(part.type);
      if (!probe) c.error(where + ".type", "unknown component type \"" + part.type + "\"");
      if (cj.contains("fields")) {
        const json& fj = cj["fields"];
        c.expect(fj.is_object(), where + ".fields", "an object", fj);
        Binder b(engine, r, seen, c, fj, part.fields);
        probe->fields(b);
        for (auto it = fj.begin(); it != fj.end(); ++it)
          if (!b.used.count(it.key()))
            c.error(part.type + "." + it.key(), "unknown field of " + part.type);
      }
      r.parts.push_back(std::move(part));
      probes.push_back(std::move(probe));
    }
  }
  return probes;
}

// Buttons name an operation of a component of the scene: the first of its type.
void checkButtons(const std::string& file, const std::vector<std::unique_ptr<Component>>& probes,
                  SceneRecipe& r) {
  for (SceneRecipe::Item& o : r.items) {
    if (!o.button) continue;
    const std::string& type = o.buttonType;
    Ctx c{file, o.id};
    for (size_t k = 0; k < r.parts.size() && o.buttonPart < 0; ++k)
      if (r.parts[k].type == type) o.buttonPart = int(k);
    if (o.buttonPart < 0)
      c.error("button.operation", "no component \"" + type + "\" in this scene");
    OperationNames ops;
    probes[size_t(o.buttonPart)]->operations(ops);
    if (std::find(ops.names.begin(), ops.names.end(), o.button->operation) == ops.names.end())
      c.error("button.operation", type + " has no operation \"" + o.button->operation + "\"");
  }
}

// Checks a parsed scene file whole, a part at a time, and says what a load of it sets.
SceneRecipe readRecipe(Engine& engine, const json& root, const std::string& file) {
  SceneRecipe r;
  readTop(Ctx{file, ""}, root, r);
  const json& objs = root["objects"];
  const IdPlaces seen = readIds(file, objs, r);
  for (size_t i = 0; i < objs.size(); ++i)
    readItem(Ctx{file, r.items[i].id}, objs[i], r.layout.regions, r.items[i]);
  readParents(file, objs, seen, r);
  refuseCycles(file, r);
  inheritRegions(r);
  const auto probes = readParts(engine, file, objs, seen, r);
  checkButtons(file, probes, r);
  return r;
}

// A match reloads the same board scene every time, and reading and checking it is most of a
// load: texts that passed are kept as their recipes, a few at most. A recipe holds the clips
// its assets folder gave and the component types of one registry, so both are part of the key.
std::shared_ptr<const SceneRecipe> recipeFor(Engine& engine, const std::string& body,
                                             const std::string& file) {
  constexpr size_t kKept = 4;
  auto& kept = engine.parseCache().kept;
  for (const SceneParseCache::Kept& k : kept)
    if (k.registry == &engine.registry() && k.assetsDir == engine.assetsDir() && k.text == body)
      return k.recipe;
  auto recipe =
      std::make_shared<const SceneRecipe>(readRecipe(engine, parseJson(body, file), file));
  if (kept.size() == kKept) kept.erase(kept.begin());
  kept.push_back({body, &engine.registry(), engine.assetsDir(), recipe});
  return recipe;
}

}  // namespace

std::shared_ptr<const SceneRecipe> sceneRecipe(Engine& engine, const std::string& body,
                                               const std::string& file) {
  return recipeFor(engine, body, file);
}

std::unique_ptr<Scene> loadSceneText(Engine& engine, const std::string& body,
                                     const std::string& file) {
  return buildScene(engine, recipeFor(engine, body, file), file);
}

std::unique_ptr<Scene> loadSceneFile(Engine& engine, const std::string& relativeFile) {
  const std::string path = engine.assetsDir() + "/scenes/" + relativeFile;
  std::string text, error;
  if (!readFile(path, text, error)) fail(path, "", "", "cannot open the scene file: " + error);
  return loadSceneText(engine, text, path);
}

}  // namespace plat
