// Scene files: JSON under assets/scenes/, listed in assets/scenes/index.json (first = first scene).
//
// {"scene": "Crossboard", "screen": [720, 1280], "background": "#1e1e28",
//  "objects": [
//   {"id": "sq_r1", "name": "Star", "tag": "blocks", "active": true, "parent": "board",
//    "position": [x, y, z], "size": [w, h],
//    "visual": {"shape": "rect|roundrect|circle|ring|triangle|star|die|label",
//               "colour": "#rrggbb[aa]", "outline": "#..", "outlineWidth": 2, "radius": 6,
//               "rotation": 90, "pips": 3, "text": "..", "textColour": "#..", "fontSize": 24,
//               "mark": "dot"},
//    "button": {"operation": "GameScript.DiceRoll", "interactable": true, "enabled": true},
//    "hitArea": true, "trigger": {"size": [w, h]}, "stacks": true,
//    "components": [{"type": "GameScript", "fields": {"frameRed": "frame_red",
//                    "redMovementBlocks": ["sq_r1", ...], "buttonAudioClip": "sounds/click.wav",
//                    "redPlayerI_Pos": [x, y, z], "playerTurn": "RED"}}]}]}
//
// Positions are world units (origin at the screen centre, y up). Object fields name object ids;
// a button field names an object with a button, a text field one with a text. Every field that a
// component declares may be bound; anything else is an error, with file, object and field named.
#pragma once

#include <memory>
#include <string>

#include "platform/scene.h"

namespace plat {

class Engine;

// Reads the index: scene names and files, in order. Throws SceneError. A text the cache holds
// for the same folder is not parsed again.
void loadSceneIndex(const std::string& assetsDir, SceneParseCache& cache,
                    std::vector<std::string>& names, std::vector<std::string>& files);

// The checked recipe of a scene text, kept in the engine's parse cache. Throws SceneError.
std::shared_ptr<const SceneRecipe> sceneRecipe(Engine& engine, const std::string& text,
                                               const std::string& fileLabel);

// Parses text as the given file; the components are created and bound, nothing started.
std::unique_ptr<Scene> loadSceneText(Engine& engine, const std::string& text,
                                     const std::string& fileLabel);
std::unique_ptr<Scene> loadSceneFile(Engine& engine, const std::string& relativeFile);

// Asset paths must stay inside the assets folder: no absolute path, no "..".
bool assetPathIsSafe(const std::string& path);

}  // namespace plat
