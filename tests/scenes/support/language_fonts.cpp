// A language's fonts for the fit tests, as the window takes them.
#include "scenes/support/language_fonts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/backend/text_shaper.h"

namespace scenetest {

plat::Fonts fontsFor(const std::string& language) {
  plat::Fonts fonts;
  std::string error;
  EXPECT_TRUE(fonts.addFile(CROSSBOARD_ASSETS_DIR "/fonts/base.atlas", error)) << error;
  const std::string own = std::string(CROSSBOARD_ASSETS_DIR) + "/fonts/" + language + ".atlas";
  struct stat st {};
  if (::stat(own.c_str(), &st) == 0) {
    EXPECT_TRUE(fonts.addFile(own, error)) << error;
  }
  EXPECT_TRUE(fonts.addFile(std::string(CROSSBOARD_ASSETS_DIR "/") + plat::kNamesAtlas, error))
      << error;
  // A shaped language's lines come from its shaper, as in the window.
  EXPECT_TRUE(plat::useShaping(fonts, CROSSBOARD_ASSETS_DIR "/fonts", language, error)) << error;
  return fonts;
}

}  // namespace scenetest
