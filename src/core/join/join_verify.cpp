/*
 * Checks a join against the checksum file beside its first row. Find builds the object only when
 * that file covers every row; a null result means that the join runs unchecked. The join then
 * feeds the copied bytes to the shared hasher and calls CheckInput after each row, in row order,
 * and CheckTarget after the last. A digest that differs raises RunError.
 */
#include "core/join/join_verify.h"

#include <unordered_map>

#include "core/io/file_status.h"
#include "core/io/run_error.h"
#include "core/join/checksum_verify.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace text {
std::string JoinDiffersFromChecksum(const std::string& name) {
    return DiffersFromChecksum(name) + "\r\n" + Tr("結合を中止しました。");
}
}  // namespace text

std::unique_ptr<JoinVerification> JoinVerification::Find(Host& host,
                                                         const std::vector<JoinRow>& rows,
                                                         const std::string& target,
                                                         int64_t sliceSize) {
    if (rows.empty()) return nullptr;
    const std::string path = ChecksumPathFor(rows.front().path);
    if (!FileExists(path)) return nullptr;
    const std::string name = FileNamePart(path);
    ChecksumList list;
    try {
        list = ReadChecksumFile(path);
    } catch (const RunError&) {
        host.AddWarning(
            Fill(Tr("チェックサムファイル %s を読み込めないので、検証しません。"), {name}));
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<JoinVerification> verification(new JoinVerification());
    const std::string folder = DirectoryPart(path);
    // By name, then the file itself: a join of many thousand pieces looks each up once.
    std::unordered_map<std::string, const ChecksumEntry*> byName;
    // emplace keeps the first entry of a repeated name. The pointers stay valid because list is
    // not changed after this.
    for (const ChecksumEntry& entry : list.entries) byName.emplace(entry.name, &entry);
    for (const JoinRow& row : rows) {
        const auto listed = byName.find(FileNamePart(row.path));
        const ChecksumEntry* found = listed == byName.end() ? nullptr : listed->second;
        // A file of that name in another folder is not the one the list describes.
        if (found != nullptr && !SameFile(folder + found->name, row.path)) found = nullptr;
        // One row without an entry gives up the check for the whole join, and what was gathered so
        // far is dropped.
        if (found == nullptr) {
            host.AddWarning(Fill(
                Tr("チェックサムファイル %s にないファイルがあるので、検証しません。"), {name}));
            return nullptr;
        }
        // Both vectors grow together, so one row index serves for the name and the digest.
        verification->names_.push_back(FileNamePart(row.path));
        verification->expected_.push_back(found->digest);
    }
    // The joined file is the source the list names when it carries that name.
    verification->target_ = FileNamePart(target);
    for (const ChecksumEntry& entry : list.entries) {
        if (entry.name == verification->target_) verification->targetExpected_ = entry.digest;
    }
    // Made last, because the digest of the whole output is asked for only when the list names the
    // target.
    verification->hasher_.reset(new SliceHasher(sliceSize, !verification->targetExpected_.empty()));
    host.AddLog(Fill(Tr("チェックサムファイル %s で検証します。"), {name}));
    return verification;
}

void JoinVerification::CheckInput(Host& host, size_t index) {
    // Closes the part of the row just copied, so its digest is the last one. For the third row
    // checked_ is 2 and three digests must be there; a row skipped or checked twice fails like a
    // wrong digest.
    hasher_->EndPart();
    const std::vector<std::string> digests = hasher_->PartDigests();
    // Parts end in the rows' order, one per row.
    if (digests.size() != checked_ + 1 || index >= expected_.size() ||
        digests.back() != expected_[index])
        throw RunError(text::JoinDiffersFromChecksum(names_.at(index)));
    ++checked_;
    host.AddLog(text::Verified(names_[index]));
}

void JoinVerification::CheckTarget(Host& host) {
    // Leaves before WholeDigest, which the hasher was not set up to give for an unlisted target.
    if (targetExpected_.empty()) return;
    if (hasher_->WholeDigest() != targetExpected_)
        throw RunError(text::JoinDiffersFromChecksum(target_));
    host.AddLog(text::Verified(target_));
}

}  // namespace partivo
