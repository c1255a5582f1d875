#pragma once
// Writes every model and texture the scene loads into a content directory: the level mesh and
// its atlas, and the three characters with their skins; and, apart from them, the program's icon
// for the installers. The same bytes on every run.

#include <string>
#include <vector>

namespace contentgen {

// Paths of the written files, relative to the content directory: the scene's models, each followed
// by its texture (core/SceneFiles.h).
std::vector<std::string> ContentFiles();

// Creates the directories it needs. Returns false, after a line on standard output naming the
// file, when a file cannot be written.
bool GenerateContent(const std::string& contentDirectory);

// Paths of the icon files, relative to the icon directory: one PNG per size in the layout of the
// desktop's icon themes (hicolor/16x16/apps/dont-crash.png, ...), then the Windows icon file
// dont-crash.ico holding the same pictures.
std::vector<std::string> IconFiles();

// Writes the icon files into the icon directory, as GenerateContent does.
bool GenerateIcons(const std::string& iconDirectory);

} // namespace contentgen
