// The contacts class by itself against a check of every pair: random jumps and small steps of a
// set of trigger areas, some hidden and shown again; each update's began contacts and every
// pair's state (so every ended contact) agree with the brute-force answer.
#include "platform/contacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/scene_recipe.h"
#include "platform/support/fixture.h"

namespace {

using plat::Object;

struct Case {
  const char* name;
  int areas;
  std::vector<plat::Vec2> sizes;  // each area takes one, in turn
  float extent;                   // places lie within +-extent on both axes
  float lattice;                  // > 0: places on multiples of it, so edges meet exactly
};

// Sizes and places chosen so that edges meet exactly, areas overlap deeply, cross the grid's
// cells and its edge, are too large for the grid's query, or need more than one word of bits.
const std::vector<Case> kCases = {
    {"edges_meeting_exactly", 40, {{20, 20}}, 100, 10},
    {"edges_meeting_mixed_sizes", 40, {{20, 20}, {40, 20}, {20, 60}}, 120, 10},
    {"deep_overlaps", 60, {{4, 4}, {20, 20}, {33.5f, 12}, {64, 64}, {150, 90}}, 200, 0},
    {"across_cells_and_the_grid_edge", 40, {{8, 8}, {24, 40}, {40, 24}}, 1100, 16},
    {"too_large_for_the_grid", 30, {{2600, 40}, {40, 3000}, {20, 20}, {12, 50}}, 600, 0},
    {"zero_sized_and_tiny", 30, {{0, 0}, {0.5f, 0.5f}, {10, 10}}, 30, 0.5f},
    {"more_than_one_word_of_areas", 150, {{10, 10}, {30, 30}, {60, 20}}, 300, 0},
};

class Field {
 public:
  Field(const Case& c, uint32_t seed) : rng_(seed), c_(c) {
    auto r = std::make_shared<plat::SceneRecipe>();
    r->name = "Contacts";
    for (int i = 0; i < c.areas + 3; ++i) {
      plat::SceneRecipe::Item& it = r->items.emplace_back();
      it.id = "area" + std::to_string(i);
      // A few objects without an area, between the others: they never touch anything.
      if (i % 17 != 5) it.trigger = plat::TriggerArea{c.sizes[size_t(i) % c.sizes.size()]};
      it.position = place();
    }
    scene_ = plat::buildScene(*engine_, r, "contacts");
    objects_ = scene_->objects();
  }

  // One round: a few areas jump or take a small step, or are hidden or shown; the contacts are
  // told and updated. The began contacts, as the update reports them.
  std::vector<std::pair<Object*, Object*>> round() {
    const int moves = 1 + int(rng_() % 5);
    moved_.clear();
    for (int m = 0; m < moves; ++m) {
      Object& o = objects_[rng_() % objects_.size()];
      const auto what = rng_() % 10;
      if (what == 0) {
        o.setActive(!o.activeSelf());
      } else if (what < 5) {
        o.setPosition(place());
      } else {
        const float step = c_.lattice > 0 ? c_.lattice : 0.75f;
        plat::Vec3 p = o.position();
        p.x += step * float(int(rng_() % 5) - 2);
        p.y += step * float(int(rng_() % 5) - 2);
        o.setPosition(p);
      }
      contacts_.moved(o);
      moved_.insert(&o);
    }
    return contacts_.update(objects_);
  }

  std::span<Object> objects() const { return objects_; }
  const plat::Contacts& contacts() const { return contacts_; }
  bool moved(const Object* o) const { return moved_.count(o) > 0; }
  std::vector<std::pair<Object*, Object*>> first() { return contacts_.update(objects_); }

 private:
  plat::Vec3 place() {
    auto coord = [&] {
      const float u = float(rng_() % 100001) / 100000.0f * 2 - 1;  // -1 .. 1
      const float v = u * c_.extent;
      return c_.lattice > 0 ? std::round(v / c_.lattice) * c_.lattice : v;
    };
    const float x = coord();
    return {x, coord(), 0};
  }
  std::mt19937 rng_;
  const Case& c_;
  fixture::World world_{{{"Empty", fixture::scene("Empty", "")}}};
  std::unique_ptr<plat::Engine> engine_ = world_.engine();
  // The objects' owner: the engine never steps it, so only the contacts under test look at them.
  std::unique_ptr<plat::Scene> scene_;
  std::span<Object> objects_;
  plat::Contacts contacts_;
  std::set<const Object*> moved_;
};

// Centres closer than half the summed sizes on both axes, both shown: touching edges are apart.
bool touchingByHand(const Object& a, const Object& b) {
  if (!a.trigger || !b.trigger || !a.shown() || !b.shown()) return false;
  const plat::Vec3 pa = a.position(), pb = b.position();
  return std::fabs(pa.x - pb.x) < (a.trigger->size.x + b.trigger->size.x) * 0.5f &&
         std::fabs(pa.y - pb.y) < (a.trigger->size.y + b.trigger->size.y) * 0.5f;
}

// Pairs of shown areas whose edges meet exactly on one axis and overlap on the other.
size_t edgesMeeting(std::span<Object> objects) {
  size_t n = 0;
  for (size_t i = 0; i < objects.size(); ++i)
    for (size_t j = i + 1; j < objects.size(); ++j) {
      const Object &a = objects[i], &b = objects[j];
      if (!a.trigger || !b.trigger || !a.shown() || !b.shown()) continue;
      const plat::Vec3 d = a.position() - b.position();
      const float hx = (a.trigger->size.x + b.trigger->size.x) * 0.5f;
      const float hy = (a.trigger->size.y + b.trigger->size.y) * 0.5f;
      n += (std::fabs(d.x) == hx && std::fabs(d.y) < hy) ||
           (std::fabs(d.y) == hy && std::fabs(d.x) < hx);
    }
  return n;
}

using Pairs = std::set<std::pair<const Object*, const Object*>>;

std::pair<const Object*, const Object*> ordered(const Object* a, const Object* b) {
  return a->index < b->index ? std::make_pair(a, b) : std::make_pair(b, a);
}

Pairs touchingPairs(std::span<Object> objects) {
  Pairs out;
  for (size_t i = 0; i < objects.size(); ++i)
    for (size_t j = i + 1; j < objects.size(); ++j)
      if (touchingByHand(objects[i], objects[j])) out.insert({&objects[i], &objects[j]});
  return out;
}

std::string describe(const std::pair<const Object*, const Object*>& p) {
  return p.first->id() + " and " + p.second->id();
}

// The began contacts are exactly the pairs that touch now and did not before, each once, led by
// a moved object, in its draw order; every pair the class holds agrees with the check.
void expectAgrees(const Field& f, const std::vector<std::pair<Object*, Object*>>& began,
                  const Pairs& before, const Pairs& now, bool first, const std::string& what) {
  Pairs expected, reported;
  for (const auto& p : now)
    if (!before.count(p)) expected.insert(p);
  int lastLead = -1;
  for (const auto& [a, b] : began) {
    EXPECT_TRUE(reported.insert(ordered(a, b)).second) << what << ": twice: " << a->id();
    EXPECT_TRUE(first || f.moved(a)) << what << ": led by " << a->id() << ", which did not move";
    EXPECT_GE(a->index, lastLead) << what << ": not in draw order at " << a->id();
    lastLead = a->index;
  }
  for (const auto& p : expected)
    EXPECT_TRUE(reported.count(p)) << what << ": began but not reported: " << describe(p);
  for (const auto& p : reported)
    EXPECT_TRUE(expected.count(p)) << what << ": reported but did not begin: " << describe(p);
  const auto& objects = f.objects();
  for (size_t i = 0; i < objects.size(); ++i)
    for (size_t j = i + 1; j < objects.size(); ++j) {
      const Object &a = objects[i], &b = objects[j];
      const bool held = f.contacts().touching(a, b);
      ASSERT_EQ(held, f.contacts().touching(b, a)) << what << ": one-sided: " << a.id();
      const auto p = std::make_pair(&a, &b);
      ASSERT_EQ(held, now.count(p) > 0)
          << what << ": " << describe(p)
          << (before.count(p) ? " ended but is still held" : " is held but never began");
    }
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ContactsAgainstEveryPair : public ::testing::TestWithParam<Case> {};

TEST_P(ContactsAgainstEveryPair, RandomMovesAgree) {
  for (uint32_t seed : {1u, 7u, 2024u}) {
    Field f(GetParam(), seed);
    Pairs before;
    Pairs now = touchingPairs(f.objects());
    size_t began = 0, ended = 0, meeting = 0;
    const std::string start = "seed " + std::to_string(seed) + ", first update";
    expectAgrees(f, f.first(), before, now, true, start);
    for (int r = 0; r < 400 && !HasFailure(); ++r) {
      before = now;
      const auto reported = f.round();
      now = touchingPairs(f.objects());
      expectAgrees(f, reported, before, now, false,
                   "seed " + std::to_string(seed) + ", round " + std::to_string(r));
      began += reported.size();
      for (const auto& p : before) ended += !now.count(p);
      meeting += edgesMeeting(f.objects());
    }
    EXPECT_FALSE(f.contacts().pending());
    // The case does what its name says: contacts begin and end, and edges meet where it means to.
    EXPECT_GT(began, 0u) << "seed " << seed;
    EXPECT_GT(ended, 0u) << "seed " << seed;
    if (GetParam().lattice > 0) {
      EXPECT_GT(meeting, 0u) << "seed " << seed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, ContactsAgainstEveryPair, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
