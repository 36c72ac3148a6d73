// The real program run on a private copy of the assets: corrupt the copy, run a command line and
// a script, read back the status, standard output and standard error.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace program {

namespace fs = std::filesystem;
using nlohmann::json;

std::string readFile(const fs::path& p);
void writeFile(const fs::path& p, const std::string& text);

// A private copy of the project's assets, there to be corrupted.
class Assets {
 public:
  Assets();
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;
  fs::path dir() const { return root_ / "assets"; }
  fs::path root() const { return root_; }
  fs::path file(const std::string& relative) const { return dir() / relative; }

  // Edits a scene file as JSON and writes it back.
  void edit(const std::string& scene, const std::function<void(json&)>& change) const;
  void editBoard(const std::function<void(json&)>& change) const {
    edit("crossboard.json", change);
  }

 private:
  fs::path root_;
};

json& object(json& scene, const std::string& id);
json& components(json& scene, const std::string& type);
inline json& gameFields(json& board) { return components(board, "GameScript")["fields"]; }

struct Result {
  int status = -1;  // 128 + the signal when one ended it
  std::string out, err;
};

// Runs the program with the script on standard input; {assets} in args stands for the copy,
// {root} for the folder that holds it. `shell` comes first on the command line ("env X=1", or
// "ulimit -f 4;").
Result run(const Assets& a, std::string args, const std::string& script,
           const std::string& shell = "");

// The dumps on standard output; a window also echoes log lines there.
std::vector<json> dumps(const Result& r);
json lastDump(const Result& r);
bool contains(const json& list, const json& item);

inline const std::string kHeadless = "--headless --script - --seed 7 --assets {assets}";
inline const std::string kBoard = "press four_player\ndump\n";

}  // namespace program
