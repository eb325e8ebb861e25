// Path parts, and what kind of file (if any) a path names and its size. The room on the volume
// that holds a path is asked in core/io/mounts.h. Paths are UTF-8 texts with "/" as the only
// separator.
#pragma once

#include <cstdint>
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
std::string IncludeTrailingSeparator(const std::string& text);
inline std::string IncludeBackslash(const std::string& text) {
    return IncludeTrailingSeparator(text);
}

// The path made absolute against the current directory and lexically normalised ("." and ".."
// resolved, repeated "/" folded), whatever is on disk there. path is not empty.
std::string AbsolutePath(const std::string& path);
// AbsolutePath, except that when the last component names nothing on disk, the result is the
// folder with a trailing "/", as a missing last component contributes an empty name.
std::string LongPathName(const std::string& path);

// Size in bytes of the regular file at path; 0 when nothing is there or it is no regular file
// (a folder, a device, a FIFO: their sizes say nothing about the bytes they would give).
int64_t GetFileSize64(const std::string& path);
// Anything but a folder: whether a name is taken, for the questions before writing to it.
bool FileExists(const std::string& path);
// A regular file (following links): the only kind the program reads as a source, an input or a
// data file.
bool IsRegularFile(const std::string& path);
bool DirectoryExists(const std::string& path);  // a folder (following links)
// Both paths name one file on disk (the same device and inode); false when either is missing.
bool SameFile(const std::string& a, const std::string& b);

// A name read from a data file made elsewhere, reduced to its file-name part: the text after the
// last "/", "\" or ":" (a Windows name ends its drive with ":"). Empty when nothing usable is
// left ("", "." or ".."): such a name must be refused, so that a stored name never reaches outside
// its folder.
std::string SafeStoredName(const std::string& stored);

}  // namespace partivo
