// Checks the tree's layering: every #include "..." of a source file must name
// a header of its own folder or of a folder whose targets its own folder's
// targets link (directly or through others), as the build states them in the
// dependency graph that CMake writes (cmake/QuorDependencyGraph.cmake).
//
// usage: quor_layering_check SOURCE_ROOT GRAPH_FILE
// Prints every include that crosses a boundary the build does not name, and
// exits 1 when there is one, 2 when it cannot read its input.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Target {
  std::string folder;
  std::vector<std::string> deps;
};

using Graph = std::map<std::string, Target>;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

bool ReadGraph(const fs::path& file, Graph& graph) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const auto fields = [&] {
      std::vector<std::string> f;
      size_t start = 0;
      for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        f.push_back(line.substr(start, tab - start));
      }
      f.push_back(line.substr(start));
      return f;
    }();
    if (fields.size() != 3) continue;
    graph[fields[0]] = Target{fields[1] == "." ? "" : fields[1], Split(fields[2], ';')};
  }
  return !graph.empty();
}

// Folders are relative paths with '/'; "" is the source root.
bool IsWithin(const std::string& path, const std::string& folder) {
  return folder.empty() || path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                                              path[folder.size()] == '/');
}

class Layering {
 public:
  Layering(fs::path root, const Graph& graph) : root_(std::move(root)), graph_(graph) {
    for (const auto& [name, target] : graph_) folders_.insert(target.folder);
    for (const auto& [name, target] : graph_) {
      auto& allowed = allowed_[target.folder];
      std::set<std::string> seen;
      Collect(name, seen);
      for (const auto& dep : seen) allowed.insert(graph_.at(dep).folder);
    }
  }

  // The folder that owns a file: the deepest folder above it that has targets.
  std::string ownerOf(const std::string& file) const {
    std::string best;
    bool found = false;
    for (const auto& folder : folders_) {
      if (IsWithin(file, folder) && (!found || folder.size() > best.size())) {
        best = folder;
        found = true;
      }
    }
    return best;
  }

  bool allows(const std::string& from, const std::string& to) const {
    if (from == to) return true;
    const auto it = allowed_.find(from);
    return it != allowed_.end() && it->second.count(to) != 0;
  }

  // Where a quoted include lands, relative to the root; empty when it is not
  // a file of the tree (a generated header, a system header in quotes).
  std::string resolve(const fs::path& includer, const std::string& name) const {
    std::vector<fs::path> bases{includer.parent_path(), root_, root_ / "include"};
    for (const auto& entry : fs::directory_iterator(root_ / "platform")) bases.push_back(entry.path() / "include");
    for (const auto& base : bases) {
      const fs::path candidate = base / name;
      std::error_code error;
      if (fs::is_regular_file(candidate, error)) {
        return fs::relative(fs::weakly_canonical(candidate), root_).generic_string();
      }
    }
    return {};
  }

 private:
  void Collect(const std::string& name, std::set<std::string>& seen) const {
    const auto it = graph_.find(name);
    if (it == graph_.end()) return;
    for (const auto& dep : it->second.deps) {
      if (graph_.count(dep) != 0 && seen.insert(dep).second) Collect(dep, seen);
    }
  }

  fs::path root_;
  const Graph& graph_;
  std::set<std::string> folders_;
  std::map<std::string, std::set<std::string>> allowed_;
};

bool IsSource(const fs::path& path) {
  const auto ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".c";
}

bool IsSkipped(const std::string& relative) {
  // Build trees, the repository itself, test data and third-party sources.
  return relative.rfind("build", 0) == 0 || relative.rfind(".git", 0) == 0 || relative.find("/data/") != std::string::npos ||
         relative.find("/corpus/") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quor_layering_check SOURCE_ROOT GRAPH_FILE\n";
    return 2;
  }
  const fs::path root = fs::canonical(argv[1]);
  Graph graph;
  if (!ReadGraph(argv[2], graph)) {
    std::cerr << "quor_layering_check: cannot read the dependency graph " << argv[2] << "\n";
    return 2;
  }
  const Layering layering(root, graph);
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> crossings;
  std::set<std::string> unbuilt;
  size_t files = 0, includes = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), root).generic_string();
    if (it->is_directory() && IsSkipped(relative)) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !IsSource(it->path())) continue;
    const std::string from = layering.ownerOf(relative);
    if (from.empty() && relative.find('/') != std::string::npos) {
      // A folder this build does not configure (the Windows-only tests here).
      unbuilt.insert(relative.substr(0, relative.rfind('/')));
      continue;
    }
    ++files;
    std::ifstream in(it->path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string target = layering.resolve(it->path(), match[1]);
      if (target.empty()) continue;
      ++includes;
      const std::string to = layering.ownerOf(target);
      if (!layering.allows(from, to)) {
        crossings.push_back(relative + ":" + std::to_string(number) + ": includes " + target + " of " +
                            (to.empty() ? "the root" : to) + ", which the targets of " +
                            (from.empty() ? "the root" : from) + " do not link");
      }
    }
  }
  std::sort(crossings.begin(), crossings.end());
  for (const auto& crossing : crossings) std::cout << crossing << "\n";
  std::cout << files << " files, " << includes << " includes of the tree's own headers, " << crossings.size()
            << " crossing a boundary the build does not name\n";
  for (const auto& folder : unbuilt) std::cout << "not in this build, not checked: " << folder << "\n";
  return crossings.empty() ? 0 : 1;
}
