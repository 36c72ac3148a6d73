// A checked scene recipe as bytes and back, for a build that reads no scene files: the browser's
// scenes are read and checked from their JSON when the page is built (app/pack_scenes.cpp), by
// the same loader, and the page builds its scenes from these bytes. Every value is kept exactly
// (floats by their bits), so both make the same scenes.
#pragma once

#include <string>
#include <string_view>

#include "platform/scene_recipe.h"

namespace plat {

std::string packRecipe(const SceneRecipe& recipe);

// Sound clips are asked of `engine` by their asset paths. Throws SceneError, naming `file`, for
// bytes that end early or run on.
SceneRecipe unpackRecipe(Engine& engine, std::string_view bytes, const std::string& file);

}  // namespace plat
