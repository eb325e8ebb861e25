// The piece list file: a small byte-format file ("REZ" and a zero byte) that names piece files
// lying beside it, to be joined in the listed order.
//
//   0  4  "REZ\0"            8  1  L1, then 1 skipped, then L1 bytes: text 1 (information line)
//   4  1  N (0 to 255)       then 1 byte L2, 1 skipped, L2 bytes: text 2 (suggested result name)
//   5  3  skipped            then 6 skipped, then N entries: Li, 1 skipped, Li bytes name, 6
//   skipped
#pragma once

#include <string>
#include <vector>

namespace partivo {

struct PieceList {
    std::string text1;               // shown on the information line
    std::string text2;               // the name suggested for the joined result
    std::vector<std::string> names;  // as stored, decoded to UTF-8
};

// Reads a piece list file. False when there is no file, the signature differs, or the file ends
// before its fields do (every length is checked against the bytes that remain). Texts are decoded
// as UTF-8 when they are valid UTF-8, else as CP932. Bytes after the last entry are ignored.
bool ReadPieceList(const std::string& path, PieceList& list);

// The same over bytes already in memory.
bool ParsePieceList(const std::string& bytes, PieceList& list);

}  // namespace partivo
