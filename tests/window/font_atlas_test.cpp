// The baked glyph atlas: the committed file loads, and damaged or hostile files are refused by
// name without a crash (run under the sanitizers, this is the mutated-file set).
#include "platform/backend/font_atlas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kAtlas = std::string(CROSSBOARD_ASSETS_DIR) + "/fonts/base.atlas";

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct TempDir {
  fs::path dir;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "crossboard-atlas-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
};

// What a loaded atlas promises the renderer: every glyph inside the pixels, finite metrics.
void expectUsable(const plat::FontAtlas& a, const std::string& what) {
  ASSERT_TRUE(a.loaded()) << what;
  ASSERT_EQ(a.pixels().size(), size_t(a.width()) * size_t(a.height())) << what;
  std::vector<uint32_t> cps = {0xB7, 0xD7, 0x2013, 0x2026, 0x2190, 0x2605, 0x4E00, 0x10FFFF};
  for (uint32_t cp = 0; cp < 0x80; ++cp) cps.push_back(cp);
  for (uint32_t cp : cps) {
    const plat::Glyph& g = a.glyph(cp);
    ASSERT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.w <= a.width() && g.y + g.h <= a.height())
        << what << ": U+" << cp;
    ASSERT_TRUE(std::isfinite(g.xoff) && std::isfinite(g.yoff) && std::isfinite(g.advance)) << what;
  }
  EXPECT_TRUE(std::isfinite(a.lineHeight()) && a.bakeHeight() > 0) << what;
}

TEST(FontAtlas, TheCommittedAtlasLoadsAndIsTheOneBuiltIn) {
  plat::FontAtlas a;
  std::string error;
  ASSERT_TRUE(a.loadFile(kAtlas, error)) << error;
  expectUsable(a, kAtlas);
  EXPECT_TRUE(a.glyph('A').present && a.glyph('A').w > 0);
  EXPECT_TRUE(a.glyph(0x2026).present) << "the ellipsis";
  EXPECT_EQ(a.glyph(0x4E00).x, a.glyph('?').x) << "a missing code point draws as '?'";
  EXPECT_LT(a.kerning('A', 'V'), 0.0f);
  EXPECT_EQ(a.kerning('I', 'I'), 0.0f);

  const plat::EmbeddedAtlas e = plat::embeddedAtlas();
  const std::vector<uint8_t> file = readAll(kAtlas);
  ASSERT_EQ(e.size, file.size());
  EXPECT_EQ(std::memcmp(e.data, file.data(), e.size), 0);
}

// The pixels read back as distances: each glyph's box has its shape inside (at or above the
// on-edge value) and only outside distances on its border, and nothing lies outside the boxes.
// Pixels decoded in the wrong order or with the wrong offset fail all three.
TEST(FontAtlas, TheCommittedAtlasPixelsReadBackAsDistances) {
  plat::FontAtlas a;
  std::string error;
  ASSERT_TRUE(a.loadFile(kAtlas, error)) << error;
  const auto at = [&](int x, int y) {
    return float(a.pixels()[size_t(y) * size_t(a.width()) + x]);
  };
  std::vector<bool> inBox(a.pixels().size());
  int drawn = 0;
  for (const uint32_t cp : a.keys()) {
    const plat::Glyph& g = a.glyph(cp);
    if (g.w == 0 || g.h == 0) continue;
    float inside = 0, border = 0;
    for (int y = g.y; y < g.y + g.h; ++y)
      for (int x = g.x; x < g.x + g.w; ++x) {
        inside = std::max(inside, at(x, y));
        if (y == g.y || y == g.y + g.h - 1 || x == g.x || x == g.x + g.w - 1)
          border = std::max(border, at(x, y));
        inBox[size_t(y) * size_t(a.width()) + x] = true;
      }
    EXPECT_GE(inside, a.onEdge()) << "U+" << cp << ": no shape inside its box";
    EXPECT_LT(border, a.onEdge()) << "U+" << cp << ": its shape reaches the box's border";
    ++drawn;
  }
  EXPECT_GT(drawn, 90);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!inBox[size_t(y) * size_t(a.width()) + x]) {
        ASSERT_EQ(at(x, y), 0.0f) << "pixel " << x << "," << y << " outside every glyph";
      }
}

TEST(FontAtlas, OnlyRegularFilesOfBoundedSizeAreRead) {
  TempDir t;
  const std::string big = (t.dir / "big.atlas").string();
  std::ofstream(big).close();
  fs::resize_file(big, plat::FontAtlas::kMaxFileBytes + 1);  // sparse: costs no disk
  const std::string fifo = (t.dir / "fifo.atlas").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = (t.dir / "zero.atlas").string();
  fs::create_symlink("/dev/zero", link);
  const struct {
    std::string path, reason;
  } rows[] = {
      {(t.dir / "missing.atlas").string(), "No such file"},
      {t.dir.string(), "a folder"},
      {fifo, "not a regular file"},
      {link, "not a regular file"},
      {big, "larger than"},
  };
  for (const auto& row : rows) {
    plat::FontAtlas a;
    std::string error;
    EXPECT_FALSE(a.loadFile(row.path, error)) << row.path;
    EXPECT_EQ(error.rfind("font atlas " + row.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    EXPECT_FALSE(a.loaded());
  }
}

TEST(FontAtlas, DamagedFilesAreRefusedByNameAndLeaveTheLoadedAtlasAlone) {
  const std::vector<uint8_t> good = readAll(kAtlas);
  ASSERT_GT(good.size(), 1000u);
  std::vector<std::vector<uint8_t>> mutants;
  // Cut short anywhere in the header and tables, and at a spread of places in the pixels.
  for (size_t n = 0; n < 4096 && n < good.size(); n += (n < 64 ? 1 : 37))
    mutants.emplace_back(good.begin(), good.begin() + long(n));
  for (size_t n = 4096; n < good.size(); n += good.size() / 16)
    mutants.emplace_back(good.begin(), good.begin() + long(n));
  const size_t truncated = mutants.size();
  // Every header byte, and each of the first glyph and kerning records, set to extremes.
  for (size_t at = 8; at < 4096 && at < good.size(); at += (at < 80 ? 1 : 3))
    for (uint8_t v : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
      auto m = good;
      m[at] = v;
      mutants.push_back(std::move(m));
    }
  // A few hundred random files: bytes flipped, runs overwritten, bytes added at the end.
  std::mt19937 rng(18);
  for (int i = 0; i < 400; ++i) {
    auto m = good;
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % (i % 2 ? 4096 : m.size());
      if (e % 3 == 2) {
        for (size_t k = at; k < std::min(m.size(), at + 16); ++k) m[k] = uint8_t(rng());
      } else {
        m[at] ^= uint8_t(1u << (rng() % 8));
      }
    }
    if (i % 10 == 0) m.push_back(uint8_t(rng()));
    mutants.push_back(std::move(m));
  }

  TempDir t;
  plat::FontAtlas a;
  std::string error;
  ASSERT_TRUE(a.loadFile(kAtlas, error)) << error;
  for (size_t i = 0; i < mutants.size(); ++i) {
    const std::string path = t.write("m" + std::to_string(i) + ".atlas", mutants[i]);
    plat::FontAtlas fresh;
    if (fresh.loadFile(path, error)) {
      EXPECT_GE(i, truncated) << "a file cut short at " << mutants[i].size() << " bytes loaded";
      expectUsable(fresh, path);
    } else {
      EXPECT_EQ(error.rfind("font atlas " + path + ": ", 0), 0u) << error;
    }
    // A refusal changes nothing; an atlas that still checks out replaces the old one.
    if (!a.loadFile(path, error)) {
      EXPECT_EQ(a.path(), kAtlas);
    } else {
      ASSERT_TRUE(a.loadFile(kAtlas, error)) << error;
    }
    expectUsable(a, path);
  }
}

}  // namespace
