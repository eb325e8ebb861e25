// The names in a folder, for the places that look for files by their names (a split's pieces,
// the recovery data's volumes, a temporary folder's leftovers).
#pragma once

#include <string>
#include <vector>

namespace partivo {

// Every name in folder ("" is the current folder), "." and ".." left out, in byte order. Empty
// when the folder cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);

}  // namespace partivo
