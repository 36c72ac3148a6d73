// The page's clips, made at load from the recipe, are the committed sound files byte for byte.
#include "app/sound_recipe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(SoundRecipe, MakesTheCommittedClipsByteForByte) {
  const auto clips = app::synthesiseClips();
  ASSERT_EQ(clips.size(), 6u);
  for (const auto& clip : clips) {
    std::ifstream in(std::string(CROSSBOARD_ASSETS_DIR) + "/sounds/" + clip.file, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(file.empty()) << clip.file;
    ASSERT_EQ(clip.bytes.size(), file.size()) << clip.file;
    size_t differ = 0;
    while (differ < file.size() && clip.bytes[differ] == file[differ]) ++differ;
    EXPECT_EQ(differ, file.size()) << clip.file << " differs first at byte " << differ;
  }
}

}  // namespace
