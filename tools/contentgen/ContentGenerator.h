#pragma once
// Writes every model and texture the scene loads into a content directory: the level mesh and
// its atlas, and the three characters with their skins. The same bytes on every run.

#include <string>
#include <vector>

namespace contentgen {

// Paths of the written files, relative to the content directory, in writing order.
std::vector<std::string> ContentFiles();

// Creates the directories it needs. Returns false, after a line on standard output naming the
// file, when a file cannot be written.
bool GenerateContent(const std::string& contentDirectory);

} // namespace contentgen
