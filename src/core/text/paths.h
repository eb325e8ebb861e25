// Path parts, taken from the text alone: nothing here asks the file system (what a path names on
// disk is asked in core/io/file_status.h). Paths are UTF-8 texts with "/" as the only separator.
#pragma once

#include <string>

namespace partivo {

// The text after the last "/" (the whole text when there is none).
std::string FileNamePart(const std::string& path);
// The text up to and including the last "/" (empty when there is none).
std::string DirectoryPart(const std::string& path);
// The extension of the file-name part: from its last "." on, dot included; empty without a ".".
std::string ExtensionPart(const std::string& path);
// The path with the extension of its file-name part replaced by ext (appended when it has none).
std::string ChangeExtension(const std::string& path, const std::string& ext);
// The text ending in "/". An empty text stays empty: it names no folder, and "/" would name the
// root.
std::string WithTrailingSlash(const std::string& text);

// An absolute path lexically normalised: "." and ".." resolved (".." at the root stays there),
// repeated "/" folded, no trailing "/" but for the root itself.
std::string NormaliseAbsolutePath(const std::string& absolutePath);

// A name read from a data file made elsewhere, reduced to its file-name part: the text after the
// last "/", "\" or ":" (a Windows name ends its drive with ":"). Empty when nothing usable is
// left ("", "." or ".."): such a name must be refused, so that a stored name never reaches outside
// its folder.
std::string SafeStoredName(const std::string& stored);

}  // namespace partivo
