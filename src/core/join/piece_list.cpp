#include "core/join/piece_list.h"

#include "core/io/regular_file.h"
#include "core/text/encoding.h"

namespace partivo {

namespace {

// The most bytes a piece list file can use: the header with two 255-byte texts and 255 entries
// of 255-byte names. Anything after that is ignored anyway.
constexpr size_t kMaxPieceListBytes = 10 + 255 + 2 + 255 + 6 + 255 * (2 + 255 + 6);

class Reader {
  public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Skip(size_t count) {
        if (count > bytes_.size() - position_) return false;
        position_ += count;
        return true;
    }
    bool Byte(unsigned& value) {
        if (position_ >= bytes_.size()) return false;
        value = static_cast<unsigned char>(bytes_[position_++]);
        return true;
    }
    bool Text(size_t length, std::string& text) {
        if (length > bytes_.size() - position_) return false;
        text = DecodeText(bytes_.substr(position_, length));
        position_ += length;
        return true;
    }

  private:
    const std::string& bytes_;
    size_t position_ = 0;
};

}  // namespace

bool ParsePieceList(const std::string& bytes, PieceList& list) {
    list = PieceList();
    if (bytes.size() < 4 || bytes.compare(0, 4, std::string("REZ\0", 4)) != 0) return false;
    Reader reader(bytes);
    PieceList result;
    unsigned count = 0;
    unsigned length = 0;
    if (!reader.Skip(4) || !reader.Byte(count) || !reader.Skip(3)) return false;
    if (!reader.Byte(length) || !reader.Skip(1) || !reader.Text(length, result.text1)) return false;
    if (!reader.Byte(length) || !reader.Skip(1) || !reader.Text(length, result.text2)) return false;
    if (!reader.Skip(6)) return false;
    for (unsigned i = 0; i < count; ++i) {
        std::string name;
        if (!reader.Byte(length) || !reader.Skip(1) || !reader.Text(length, name) ||
            !reader.Skip(6))
            return false;
        result.names.push_back(std::move(name));
    }
    list = std::move(result);
    return true;
}

bool ReadPieceList(const std::string& path, PieceList& list) {
    list = PieceList();
    // Only the head of the file is read: nothing after the largest possible list is looked at.
    std::string bytes;
    if (ReadRegularFileHead(path, static_cast<int64_t>(kMaxPieceListBytes), bytes) !=
        RegularFileStatus::Ok)
        return false;
    return ParsePieceList(bytes, list);
}

}  // namespace partivo
