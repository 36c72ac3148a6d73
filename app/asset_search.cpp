// The asset folder's search, as a function of the places it is given, so tests need no install.
#include "app/asset_search.h"

#include <filesystem>

#include "platform/quote.h"

namespace app {

namespace fs = std::filesystem;

namespace {

bool holdsAssets(const fs::path& dir) {
  std::error_code ec;
  return fs::exists(dir / "scenes" / "index.json", ec);
}

fs::path canonicalOr(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? p : c;
}

}  // namespace

AssetSearch findAssets(const AssetPlaces& places) {
  AssetSearch s;
  auto look = [&](const fs::path& dir) {
    if (s.found) return;
    s.tried.push_back(dir.lexically_normal().string());
    if (holdsAssets(dir)) s.found = s.tried.back();
  };
  // A folder asked for is the only place looked at: another copy would hide the mistake.
  if (!places.asked.empty()) {
    look(places.asked);
    return s;
  }
  std::error_code ec;
  const fs::path exe = fs::canonical(places.program, ec);
  if (!ec) {
    const fs::path bin = exe.parent_path();
    look(bin.parent_path() / "share" / "crossboard");
    // A folder laid out by hand: the program beside its assets.
    look(bin / "assets");
    look(bin.parent_path() / "assets");
    if (!places.buildDir.empty() && bin == canonicalOr(places.buildDir)) look(places.buildAssets);
  }
  return s;
}

std::string missingAssets(const AssetSearch& search) {
  std::string where;
  for (size_t i = 0; i < search.tried.size(); ++i) {
    if (i > 0) where += i + 1 == search.tried.size() ? " or " : ", ";
    where += plat::quoted(search.tried[i]);
  }
  if (where.empty()) where = "any folder (the program's own path could not be read)";
  return "no game assets (scenes/index.json) in " + where +
         "; install the game, or give --assets DIR with its scenes/, sounds/ and fonts/";
}

}  // namespace app
