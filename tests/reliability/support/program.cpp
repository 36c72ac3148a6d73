// Running the real program on a private copy of the assets.
#include "reliability/support/program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace program {

// Each Assets object copies the shipped assets into a fresh temporary folder, edit rewrites a
// scene file there, and run starts the program on that copy through a shell. The script and both
// output streams pass through files in the same folder, so a second run on one Assets overwrites
// the first one's files. Their text is read into the Result before run returns, and dumps and
// lastDump work from that text alone.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

Assets::Assets() {
  std::string pattern = (fs::temp_directory_path() / "crossboard-bad-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  fs::copy(CROSSBOARD_ASSETS_DIR, root_ / "assets", fs::copy_options::recursive);
}

Assets::~Assets() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void Assets::edit(const std::string& scene, const std::function<void(json&)>& change) const {
  json j = json::parse(readFile(file("scenes/" + scene)));
  change(j);
  writeFile(file("scenes/" + scene), j.dump(1));
}

json& object(json& scene, const std::string& id) {
  // The reference returned points into the caller's scene, so a change through it edits that JSON
  // in place.
  for (json& o : scene["objects"])
    if (o["id"] == id) return o;
  throw std::runtime_error("no object " + id);
}

json& components(json& scene, const std::string& type) {
  for (json& o : scene["objects"])
    if (o.contains("components"))
      for (json& c : o["components"])
        if (c["type"] == type) return c;
  throw std::runtime_error("no component " + type);
}

Result run(const Assets& a, std::string args, const std::string& script, const std::string& shell) {
  for (const auto& [key, value] :
       {std::pair<std::string, std::string>{"{assets}", a.dir()}, {"{root}", a.root()}})
    for (size_t at; (at = args.find(key)) != std::string::npos;)
      args.replace(at, key.size(), value);
  const fs::path in = a.root() / "script.txt", out = a.root() / "out.txt",
                 err = a.root() / "err.txt";
  writeFile(in, script);
  std::string cmd = shell + " '" + std::string(CROSSBOARD_BINARY) + "' " + args + " < '" +
                    in.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
  int rc = std::system(cmd.c_str());
  Result r;
  // A shell that waited for a program ended by a signal exits with 128 plus that signal itself.
  // The second branch gives the same number when the signal ended the process that system()
  // started, so signal 11 reads as 139 either way.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
  r.out = readFile(out);
  r.err = readFile(err);
  return r;
}

std::vector<json> dumps(const Result& r) {
  std::vector<json> out;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] == '{') out.push_back(json::parse(line));
  return out;
}

json lastDump(const Result& r) {
  auto d = dumps(r);
  // A run that printed no dump gives a null JSON value.
  return d.empty() ? json() : d.back();
}

bool contains(const json& list, const json& item) {
  for (const json& x : list)
    if (x == item) return true;
  return false;
}

}  // namespace program
