// What the file system holds at a path: whether and what kind of file is there, its size, whether
// two paths name one file, and a path made absolute against the current directory. The path texts
// themselves are taken apart in core/text/paths.h; the room on a volume is asked in
// core/io/mounts.h.
#pragma once

#include <cstdint>
#include <string>

namespace partivo {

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

}  // namespace partivo
