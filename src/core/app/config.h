// Where the settings files live.
#pragma once

#include <string>

namespace partivo {

// The folder of partivo.ini and cutsize.ini, ending in "/": PARTIVO_CONFIG_DIR when set; the
// executable's folder when a partivo.ini lies there (portable use); else $XDG_CONFIG_HOME/partivo/
// (~/.config/partivo/). executableDir is the running program's folder.
std::string ConfigDirectory(const std::string& executableDir);

// The running program's folder, ending in "/" (from /proc/self/exe).
std::string ExecutableDirectory();

// The folder of the translations' catalogs (LANG/LC_MESSAGES/partivo.mo): share/locale beside an
// installed program (executableDir/../share/locale), else the build tree's, where the programs
// and the tests run uninstalled, else the folder the package installs them in.
std::string LocaleDirectory(const std::string& executableDir);

// Creates the folder and its missing parents; false when it cannot.
bool MakeDirectories(const std::string& path);

}  // namespace partivo
