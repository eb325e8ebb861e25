#include "core/recovery/recovery_set.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/io/file_lock.h"
#include "core/io/file_status.h"
#include "core/io/folder_names.h"
#include "core/io/run_error.h"
#include "core/recovery/par2_index.h"
#include "core/run/child_process.h"
#include "core/run/placement.h"
#include "core/text/messages.h"
#include "core/text/paths.h"

namespace partivo {

namespace text {
std::string Par2Missing() {
    return Fill(Tr("リカバリデータを作成するには par2 が必要ですが、見つかりません。\r\n"
                   "%1$s パッケージをインストールしてください (例: sudo apt install %1$s)。\r\n"
                   "何も書き込まずに中止しました。"),
                {kPar2Package});
}
std::string Par2MissingForRepair() {
    return Fill(Tr("リカバリデータで検査・修復するには par2 が必要ですが、見つかりません。\r\n"
                   "%1$s パッケージをインストールしてください (例: sudo apt install %1$s)。"),
                {kPar2Package});
}
std::string RecoveryCreating(const std::string& setName) {
    return Tr("リカバリデータを作成しています... ") + setName;
}
std::string RecoveryNotMadeSkipped(const std::string& pieceName) {
    return Fill(
        Tr("分割ファイル %s はこの処理で書き込んでいないので、リカバリデータは作成しません。"),
        {pieceName});
}
std::string RecoveryFailed(const std::string& what, const ChildResult& result,
                           const std::string& reason) {
    std::string how;
    if (result.signal != 0)
        how = reason.empty() ? Tr("par2 がシグナル %s で止められました。")
                             : Tr("par2 がシグナル %s で止められました: %s");
    else
        how = reason.empty() ? Tr("par2 が終了コード %s で終わりました。")
                             : Tr("par2 が終了コード %s で終わりました: %s");
    const int number = result.signal != 0 ? result.signal : result.exitCode;
    return what + "\r\n" + Fill(how, {std::to_string(number), reason});
}
std::string PieceWhole(const std::string& name) {
    return Fill(Tr("分割ファイル %s は正常です。"), {name});
}
std::string PieceMissing(const std::string& name) {
    return Fill(Tr("分割ファイル %s がありません。"), {name});
}
std::string PieceDamaged(const std::string& name) {
    return Fill(Tr("分割ファイル %s は壊れています。"), {name});
}
std::string PieceRepaired(const std::string& name) {
    return Fill(Tr("分割ファイル %s を修復しました。"), {name});
}
std::string RepairImpossible(int64_t blocksMissing) {
    if (blocksMissing > 0)
        return Fill(Tr("リカバリデータが足りないので修復できません (あと %s "
                       "ブロック必要です)。ファイルは削除も変更もしていません。"),
                    {std::to_string(blocksMissing)});
    return Tr("リカバリデータが足りないので修復できません。ファイルは削除も変更もしていません。");
}
std::string SetMixed(const std::string& path) {
    return Fill(Tr("リカバリデータ %s "
                   "には複数のセットのデータが混ざっているので、検査・修復には使いません。"),
                {path});
}
std::string SetNameOutside(const std::string& path, const std::string& name) {
    return Fill(Tr("リカバリデータ %s にはフォルダの外を指す名前 (%s) があるので、使いません。"),
                {path, name});
}
std::string VolumeTooLarge(const std::string& name, int64_t size) {
    return Fill(
        Tr("ファイル %s はこのリカバリデータのものとしては大きすぎる (%s バイト) ので、読まずに"
           "除きます。"),
        {name, std::to_string(size)});
}
std::string VolumeOfAnotherSet(const std::string& name) {
    return Fill(Tr("ファイル %s は別のリカバリデータのものなので、使いません。"), {name});
}
std::string VolumeUnreadable(const std::string& name) {
    return Fill(Tr("ファイル %s はリカバリデータとして読み取れないので、使いません。"), {name});
}
std::string RepairLeftStranger(const std::string& name) {
    return Fill(Tr("修復のあと、リカバリデータにない名前のファイル %s "
                   "がフォルダにできていました。リカバリデータが正しいか確認してください。"),
                {name});
}
std::string SetFileRefused(const std::string& path) {
    return Fill(Tr("ファイル %s は通常のファイルではない (シンボリックリンク、FIFO など) "
                   "ので、リカバリデータでの検査・修復はしません。"),
                {path});
}
}  // namespace text

namespace {

int64_t CeilDiv(int64_t a, int64_t b) { return a / b + (a % b != 0 ? 1 : 0); }
int64_t RoundUp4(int64_t x) { return CeilDiv(x, 4) * 4; }

int64_t BlocksOf(const std::vector<int64_t>& sizes, int64_t block) {
    int64_t blocks = 0;
    for (int64_t size : sizes) blocks += CeilDiv(size, block);
    return blocks;
}

// A folder of its own beside the pieces where par2 writes the set; whatever is in it goes with it
// unless the set was moved out.
class TemporaryFolder {
  public:
    TemporaryFolder(const std::string& folder, const std::string& base) {
        // What a killed run left under this set's name, unlocked now, goes first.
        RemoveStaleTemporaries(folder, "." + base + ".partivo-");
        std::string pattern = folder + "." + base + ".partivo-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = errno;
            return;
        }
        path_ = pattern + "/";
        // Held while par2 works in it: the next run knows a folder nobody holds for a leftover.
        lock_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock_ >= 0) TryLock(lock_, LockKind::Exclusive);
    }
    ~TemporaryFolder() {
        if (!path_.empty()) {
            for (const std::string& name : Names()) ::unlink((path_ + name).c_str());
            ::rmdir(path_.c_str());
        }
        if (lock_ >= 0) ::close(lock_);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path_; }
    int Error() const { return error_; }
    std::vector<std::string> Names() const { return FolderNames(path_); }

  private:
    std::string path_;
    int error_ = 0;
    int lock_ = -1;
};

// base.vol<digits>(+|-)<digits>.par2: a volume of a set named base.
bool IsVolumeOf(const std::string& name, const std::string& base) {
    const std::string head = base + ".vol";
    const std::string tail = ".par2";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string middle = name.substr(head.size(), name.size() - head.size() - tail.size());
    const size_t sign = middle.find_first_of("+-");
    if (sign == 0 || sign == std::string::npos || sign + 1 == middle.size()) return false;
    for (size_t i = 0; i < middle.size(); ++i) {
        if (i != sign && (middle[i] < '0' || middle[i] > '9')) return false;
    }
    return true;
}

// What par2 said last, for the message of a failure: its lines without progress counters.
std::string Reason(const ChildResult& result) {
    if (!result.started) return text::ErrorReason(result.startError);
    std::vector<std::string> lines;
    for (const std::string& line : result.lastLines) {
        if (line.find('%') == std::string::npos) lines.push_back(line);
    }
    if (lines.size() > 3) lines.erase(lines.begin(), lines.end() - 3);
    std::string reason;
    for (const std::string& line : lines) reason += (reason.empty() ? "" : " / ") + line;
    return reason;
}

// The percent of a progress line of par2 ("Processing: 12.3%"), when the line is one of kind.
bool ProgressPercent(const std::string& line, const std::string& kind, double& percent) {
    if (line.compare(0, kind.size(), kind) != 0 || line.empty() || line.back() != '%') return false;
    const std::string number = line.substr(kind.size(), line.size() - kind.size() - 1);
    char* end = nullptr;
    percent = std::strtod(number.c_str(), &end);
    return end != number.c_str() && percent >= 0 && percent <= 100;
}

int64_t Share(int64_t total, double percent) {
    return static_cast<int64_t>(static_cast<long double>(total) * percent / 100.0L);
}

// `Target: "NAME" - found.` and its kin: the name and what follows it.
bool TargetLine(const std::string& line, std::string& name, std::string& state) {
    const std::string head = "Target: \"";
    if (line.compare(0, head.size(), head) != 0) return false;
    const size_t close = line.rfind("\" - ");
    if (close == std::string::npos || close < head.size()) return false;
    name = line.substr(head.size(), close - head.size());
    state = line.substr(close + 4);
    return true;
}

void SetState(SetCheck& check, const std::string& name, PieceState state) {
    for (auto& file : check.files) {
        if (file.first == name) {
            file.second = state;
            return;
        }
    }
    check.files.emplace_back(name, state);
}

// The folder as a path from the root, for links made elsewhere ("" is the current folder).
std::string AbsoluteFolder(const std::string& folder) {
    if (!folder.empty() && folder[0] == '/') return folder;
    std::string here(4096, '\0');
    while (::getcwd(&here[0], here.size()) == nullptr) {
        if (errno != ERANGE) throw RunError(text::CannotOpen(folder.empty() ? "." : folder, errno));
        here.resize(here.size() * 2);
    }
    here.resize(std::strlen(here.c_str()));
    if (here.empty() || here.back() != '/') here += '/';
    return here + folder;
}

// Where the links par2 is given live: the folder for temporary files, not the set's folder,
// whose file system may have no links (FAT).
std::string TemporaryRoot() {
    const char* root = std::getenv("TMPDIR");
    std::string path = root != nullptr && root[0] == '/' ? root : "/tmp";
    if (path.back() != '/') path += '/';
    return path;
}

// After a repair: par2 may only have made the listed files and renamed damaged ones out of the
// way (NAME.1, or NAME.2 when NAME.1 is taken). Anything else came from a set that reaches
// further than its listing says.
void CheckNothingElseAppeared(const std::string& folder, const std::vector<std::string>& before,
                              const std::vector<std::string>& listed) {
    for (const std::string& name : FolderNames(folder)) {
        if (std::binary_search(before.begin(), before.end(), name)) continue;
        bool known = std::find(listed.begin(), listed.end(), name) != listed.end();
        for (const std::string& file : listed) {
            const std::string head = file + ".";
            known =
                known || (name.size() > head.size() && name.compare(0, head.size(), head) == 0 &&
                          name.find_first_not_of("0123456789", head.size()) == std::string::npos);
        }
        if (!known) throw RunError(text::RepairLeftStranger(folder + name));
    }
}

bool IsRegularNotLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool PlanRecovery(const std::vector<int64_t>& pieceSizes, int pieces, RecoveryPlan& plan) {
    plan = RecoveryPlan();
    std::vector<int64_t> sizes;
    int64_t total = 0;
    int64_t largest = 0;
    for (int64_t size : pieceSizes) {
        if (size <= 0) continue;
        sizes.push_back(size);
        total += size;
        largest = std::max(largest, size);
    }
    const int64_t count = static_cast<int64_t>(sizes.size());
    if (count == 0 || count > kMaxSourceBlocks || pieces < 1) return false;
    int64_t block = std::min(kRecoveryBlockSize, RoundUp4(CeilDiv(largest, kBlocksPerPiece)));
    // Larger blocks where the pieces would need more than PAR2 can number: every piece gives at
    // most one block more than its share of the total.
    if (BlocksOf(sizes, block) > kMaxSourceBlocks) {
        block = count == kMaxSourceBlocks ? RoundUp4(largest)
                                          : RoundUp4(CeilDiv(total, kMaxSourceBlocks - count));
        while (BlocksOf(sizes, block) > kMaxSourceBlocks) block = RoundUp4(block + block / 8);
    }
    plan.blockSize = block;
    plan.sourceBlocks = BlocksOf(sizes, block);
    plan.pieces = static_cast<int>(std::min<int64_t>(pieces, count));
    // A lost piece costs all its blocks, the largest piece the most. The margin takes a damaged
    // block or two elsewhere on top of the whole pieces.
    const int64_t whole = plan.pieces * CeilDiv(largest, block);
    const int64_t margin = std::max<int64_t>(2, CeilDiv(whole, 20));
    plan.recoveryBlocks = std::min(whole, plan.sourceBlocks) + margin;
    plan.recoveryBlocks = std::min(plan.recoveryBlocks, kMaxRecoveryBlocks);
    plan.recoveryFiles = plan.pieces;
    // Every recovery block in memory at once where that is not much: par2 then reads the pieces
    // once.
    plan.memoryMiB =
        std::min(CeilDiv(plan.recoveryBlocks * block, 1024 * 1024) + 16, kMaxPar2MemoryMiB);
    return true;
}

std::string RecoverySetPathFor(const std::string& batchPath) {
    return ChangeExtension(batchPath, ".par2");
}

std::string FindPar2() { return FindProgram(kPar2Program); }

bool SetCheck::AllWhole() const {
    if (files.empty()) return false;
    for (const auto& file : files) {
        if (file.second == PieceState::Missing || file.second == PieceState::Damaged) return false;
    }
    return true;
}

std::vector<std::string> SetCheck::Named(PieceState state) const {
    std::vector<std::string> names;
    for (const auto& file : files) {
        if (file.second == state) names.push_back(file.first);
    }
    return names;
}

namespace {

// Runs par2 c: the set of the request's pieces written as setPathThere (in a temporary folder),
// with the numbers of plan. False when the user stopped it.
bool CreateSet(Host& host, const std::string& par2, const RecoveryPlan& plan,
               const RecoveryRequest& request, const std::string& folder,
               const std::string& setPathThere) {
    ChildCommand command;
    command.program = par2;
    command.arguments = {"c",
                         "-s" + std::to_string(plan.blockSize),
                         "-c" + std::to_string(plan.recoveryBlocks),
                         "-n" + std::to_string(plan.recoveryFiles),
                         "-u",
                         "-m" + std::to_string(plan.memoryMiB),
                         "-B" + folder,
                         "--",
                         setPathThere};
    // The numbers as par2 takes them: the same set can be made by hand.
    host.AddLog("par2 c " + command.arguments[1] + " " + command.arguments[2] + " " +
                command.arguments[3] + " -u " + command.arguments[5]);
    int64_t total = 0;
    for (size_t i = 0; i < request.piecePaths.size(); ++i) {
        if (i < request.pieceSizes.size() && request.pieceSizes[i] <= 0) continue;
        command.arguments.push_back(request.piecePaths[i]);
        if (i < request.pieceSizes.size()) total += request.pieceSizes[i];
    }
    host.UpdateProgress(total, 0);
    const ChildResult result = RunChild(host, command, [&](const std::string& line) {
        double percent = 0;
        if (ProgressPercent(line, "Processing: ", percent))
            host.UpdateProgress(total, Share(total, percent));
    });
    if (result.stopped) return false;
    if (!result.Succeeded())
        throw RunError(text::RecoveryFailed(
            Fill(Tr("リカバリデータ %s を作成できません。"), {FileNamePart(setPathThere)}), result,
            Reason(result)));
    host.UpdateProgress(total, total);
    return true;
}

// Moves the set made in temporary into folder, the index last; the number of files moved.
size_t MoveSetIntoPlace(Host& host, const TemporaryFolder& temporary, const std::string& folder,
                        const std::string& base, const std::string& setName) {
    // The new set takes the place of an older one of the name: its volumes would only confuse
    // a repair.
    const std::vector<std::string> made = temporary.Names();
    for (const std::string& name : FolderNames(folder)) {
        if (!IsVolumeOf(name, base) || std::find(made.begin(), made.end(), name) != made.end())
            continue;
        if (::unlink((folder + name).c_str()) == 0)
            host.AddLog(Fill(Tr("古いリカバリデータ %s を削除しました。"), {name}));
    }
    // The index last: a set whose index is there is whole.
    std::vector<std::string> order;
    for (const std::string& name : made) {
        if (name != setName) order.push_back(name);
    }
    order.push_back(setName);
    for (const std::string& name : order) {
        if (::rename((temporary.Path() + name).c_str(), (folder + name).c_str()) != 0)
            throw RunError(text::CannotCreate(folder + name, errno));
    }
    return order.size();
}

}  // namespace

RecoveryMade MakeRecoverySet(Host& host, const RecoveryRequest& request) {
    const std::string par2 = FindPar2();
    if (par2.empty()) throw RunError(text::Par2Missing());
    const std::string setName = FileNamePart(request.setPath);
    const std::string folder =
        DirectoryPart(request.setPath).empty() ? "./" : DirectoryPart(request.setPath);
    const std::string base = setName.substr(0, setName.size() - ExtensionPart(setName).size());
    RecoveryPlan plan;
    if (!PlanRecovery(request.pieceSizes, request.pieces, plan)) {
        host.AddWarning(Tr("分割ファイルが空か多すぎるので、リカバリデータは作成しません。"));
        return RecoveryMade::NotMade;
    }
    host.AddLog(text::RecoveryCreating(setName));
    const Answer answer = ConfirmOverwrite(host, request.setPath);
    if (answer == Answer::Cancel) return RecoveryMade::Stopped;
    if (answer == Answer::No) {
        host.AddWarning(Fill(Tr("リカバリデータ %s は作成しません。"), {setName}));
        return RecoveryMade::NotMade;
    }

    TemporaryFolder temporary(folder, base);
    if (temporary.Path().empty()) throw RunError(text::CannotCreate(setName, temporary.Error()));
    if (!CreateSet(host, par2, plan, request, folder, temporary.Path() + setName))
        return RecoveryMade::Stopped;
    const size_t moved = MoveSetIntoPlace(host, temporary, folder, base, setName);
    host.AddLog(Fill(Tr("リカバリデータを作成しました: %s ほか %s ファイル (分割ファイル %s "
                        "個まで修復できます)"),
                     {setName, std::to_string(moved - 1), std::to_string(plan.pieces)}));
    if (request.check) {
        SetCheck check;
        if (CheckRecoverySet(host, request.setPath, false, check) == RunEnding::Stopped)
            return RecoveryMade::Stopped;
        if (!check.AllWhole())
            throw RunError(Fill(Tr("作成したリカバリデータ %s "
                                   "の検査で問題が見つかったので、元ファイルは削除しません。"),
                                {setName}));
    }
    return RecoveryMade::Made;
}

namespace {

// The set's index, a regular file read whole, whose size is indexSize; RunError when it is none
// or holds anything but one set of plain names.
Par2Listing ReadSetIndex(const std::string& setPath, int64_t& indexSize) {
    struct stat st;
    if (::lstat(setPath.c_str(), &st) != 0) throw RunError(text::CannotOpen(setPath, errno));
    if (!S_ISREG(st.st_mode)) throw RunError(text::SetFileRefused(setPath));
    indexSize = static_cast<int64_t>(st.st_size);
    Par2Listing listing;
    std::string unsafe;
    switch (ReadPar2Index(setPath, listing, &unsafe)) {
        case Par2IndexStatus::Ok:
            break;
        case Par2IndexStatus::Unreadable:
            throw RunError(text::CannotRead(setPath, errno));
        case Par2IndexStatus::NotASet:
            throw RunError(Fill(Tr("ファイル %s はリカバリデータ (PAR2) "
                                   "として読み取れません。壊れている場合は par2 r "
                                   "で直接修復を試してください。"),
                                {setPath}));
        case Par2IndexStatus::UnsafeName:
            throw RunError(text::SetNameOutside(setPath, unsafe));
        case Par2IndexStatus::MixedSets:
            throw RunError(text::SetMixed(setPath));
    }
    return listing;
}

// par2 would read every file "base.*.par2" beside the index; files.volumes gets those that
// belong to the listing's set, files.notes says why each other one is passed over.
void PickVolumes(const std::string& folder, const std::string& setName, const Par2Listing& listing,
                 int64_t indexSize, SetFiles& files) {
    const std::string base = setName.substr(0, setName.size() - ExtensionPart(setName).size());
    const int64_t bound = Par2VolumeBound(listing, indexSize);
    std::string unsafe;
    struct stat st;
    for (const std::string& name : FolderNames(folder)) {
        if (name == setName || name.size() <= base.size() + 6 ||
            name.compare(0, base.size() + 1, base + ".") != 0)
            continue;
        std::string tail = name.substr(name.size() - 5);
        for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail != ".par2") continue;
        const std::string path = folder + name;
        if (!IsRegularNotLink(path)) throw RunError(text::SetFileRefused(path));
        if (::lstat(path.c_str(), &st) == 0 && st.st_size > bound) {
            files.notes.push_back(text::VolumeTooLarge(name, static_cast<int64_t>(st.st_size)));
            continue;
        }
        Par2VolumeScan scan;
        switch (ScanPar2Volume(path, scan, &unsafe)) {
            case Par2IndexStatus::Ok:
                break;
            case Par2IndexStatus::MixedSets:
                throw RunError(text::SetMixed(path));
            case Par2IndexStatus::UnsafeName:
                throw RunError(text::SetNameOutside(path, unsafe));
            case Par2IndexStatus::Unreadable:
            case Par2IndexStatus::NotASet:
                files.notes.push_back(text::VolumeUnreadable(name));
                continue;
        }
        if (scan.setId.empty()) continue;  // no packet: nothing for par2 in it
        if (scan.setId != listing.setId) {
            files.notes.push_back(text::VolumeOfAnotherSet(name));
            continue;
        }
        files.volumes.push_back(name);
    }
}

}  // namespace

SetFiles CheckSetFiles(const std::string& setPath) {
    int64_t indexSize = 0;
    const Par2Listing listing = ReadSetIndex(setPath, indexSize);
    SetFiles files;
    const std::string folder = DirectoryPart(setPath);
    const std::string setName = FileNamePart(setPath);
    struct stat st;
    for (const Par2ListedFile& file : listing.files) {
        const std::string path = folder + file.name;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw RunError(text::SetFileRefused(path));
        files.listed.push_back(file.name);
    }
    for (const std::string& name : listing.repeated)
        files.notes.push_back(text::PieceListedTwice(setName, name));
    PickVolumes(folder, setName, listing, indexSize, files);
    return files;
}

namespace {

// Reads what par2 v and par2 r print: the progress bar moved on, each file's state noted in
// check.
class CheckLines {
  public:
    // total: the bytes of the listed files; files: how many are listed (both at least 1).
    CheckLines(Host& host, SetCheck& check, int64_t total, int64_t files)
        : host_(host), check_(check), total_(total), files_(files) {}

    void Read(const std::string& line) {
        std::string name;
        std::string state;
        if (ReadProgress(line)) {
            // nothing more in a progress line
        } else if (line == "Verifying repaired files:") {
            afterRepair_ = true;
            host_.AddLog(Tr("修復したファイルを検査しています..."));
        } else if (TargetLine(line, name, state)) {
            NoteState(name, state);
        } else if (line == "Repair is required.") {
            check_.repairNeeded = true;
        } else if (line == "Repair is possible.") {
            check_.repairPossible = true;
        } else if (line == "Repair is not possible.") {
            check_.repairPossible = false;
        } else if (line == "Repair complete.") {
            check_.repaired = true;
        } else if (line.compare(0, 9, "You need ") == 0) {
            check_.blocksMissing = std::strtoll(line.c_str() + 9, nullptr, 10);
        }
    }

  private:
    bool ReadProgress(const std::string& line) {
        double percent = 0;
        if (ProgressPercent(line, "Scanning: ", percent)) {
            const int64_t done =
                std::min(total_, Share(total_, 100.0 * static_cast<double>(reported_) / files_) +
                                     Share(total_ / files_, percent));
            // Files are scanned side by side; the bar never goes back.
            if (done > shown_) host_.UpdateProgress(total_, shown_ = done);
            return true;
        }
        if (ProgressPercent(line, "Repairing: ", percent)) {
            host_.UpdateProgress(total_, Share(total_, percent));
            return true;
        }
        return false;
    }

    void NoteState(const std::string& name, const std::string& state) {
        ++reported_;
        if (state.compare(0, 5, "found") == 0) {
            PieceState now = PieceState::Whole;
            if (afterRepair_) {
                for (const auto& file : check_.files) {
                    if (file.first == name && file.second != PieceState::Whole)
                        now = PieceState::Repaired;
                }
            }
            SetState(check_, name, now);
        } else if (state.compare(0, 7, "missing") == 0) {
            SetState(check_, name, PieceState::Missing);
        } else if (state.compare(0, 7, "damaged") == 0) {
            SetState(check_, name, PieceState::Damaged);
        }
    }

    Host& host_;
    SetCheck& check_;
    const int64_t total_;
    const int64_t files_;
    int64_t reported_ = 0;  // files whose state par2 has told: the bar moves on by their share
    int64_t shown_ = 0;
    bool afterRepair_ = false;
};

// par2 reads every "base.*.par2" beside the index it is given: it is given the index in a folder
// that holds links to the files checked (the index and the volumes of setFiles, in folder) and
// nothing else.
void LinkSetFiles(const TemporaryFolder& links, const std::string& folder, const SetFiles& setFiles,
                  const std::string& setName) {
    std::vector<std::string> names = setFiles.volumes;
    names.push_back(setName);
    for (const std::string& name : names) {
        if (::symlink((folder + name).c_str(), (links.Path() + name).c_str()) != 0)
            throw RunError(text::CannotCreate(links.Path() + name, errno));
    }
}

// Each file's state, in the pieces' order (par2 tells them in an order of its own).
void LogStates(Host& host, SetCheck& check) {
    std::stable_sort(check.files.begin(), check.files.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size()
                                                : a.first < b.first;
    });
    for (const auto& file : check.files) {
        switch (file.second) {
            case PieceState::Whole:
                host.AddLog(text::PieceWhole(file.first));
                break;
            case PieceState::Missing:
                host.AddWarning(text::PieceMissing(file.first));
                break;
            case PieceState::Damaged:
                host.AddWarning(text::PieceDamaged(file.first));
                break;
            case PieceState::Repaired:
                host.AddWarning(text::PieceRepaired(file.first));
                break;
        }
    }
}

}  // namespace

RunEnding CheckRecoverySet(Host& host, const std::string& setPath, bool repair, SetCheck& check) {
    check = SetCheck();
    check.setPath = setPath;
    const std::string par2 = FindPar2();
    if (par2.empty()) throw RunError(text::Par2MissingForRepair());
    const SetFiles setFiles = CheckSetFiles(setPath);
    const std::vector<std::string>& listed = setFiles.listed;
    const std::string setName = FileNamePart(setPath);
    host.AddLog((repair ? Tr("リカバリデータで検査・修復しています... ")
                        : Tr("リカバリデータで検査しています... ")) +
                setName);
    for (const std::string& note : setFiles.notes) host.AddWarning(note);
    // par2 is told where the set's files are.
    const std::string folder = AbsoluteFolder(DirectoryPart(setPath));
    TemporaryFolder links(TemporaryRoot(), "par2");
    if (links.Path().empty()) throw RunError(text::CannotCreate(TemporaryRoot(), links.Error()));
    LinkSetFiles(links, folder, setFiles, setName);
    const std::vector<std::string> before = FolderNames(folder);

    int64_t total = 0;
    for (const std::string& name : listed) total += GetFileSize64(DirectoryPart(setPath) + name);
    total = std::max<int64_t>(total, 1);
    CheckLines lines(host, check, total, std::max<int64_t>(1, static_cast<int64_t>(listed.size())));
    ChildCommand command;
    command.program = par2;
    command.arguments = {repair ? "r" : "v", "-B" + folder, "--", links.Path() + setName};
    host.UpdateProgress(total, 0);
    const ChildResult result =
        RunChild(host, command, [&lines](const std::string& line) { lines.Read(line); });
    if (result.stopped) return RunEnding::Stopped;
    if (repair) CheckNothingElseAppeared(folder, before, listed);
    // 0: all whole (or repaired); 1: a repair is needed and possible; 2: it is not possible.
    const bool understood =
        result.started && result.signal == 0 &&
        (result.exitCode == 0 || result.exitCode == 1 || result.exitCode == 2) &&
        !check.files.empty();
    if (!understood)
        throw RunError(
            text::RecoveryFailed(Fill(repair ? Tr("リカバリデータ %s で修復できません。")
                                             : Tr("リカバリデータ %s で検査できません。"),
                                      {setName}),
                                 result, Reason(result)));
    host.UpdateProgress(total, total);
    LogStates(host, check);
    if (check.repairNeeded && !check.repairPossible)
        host.AddWarning(text::RepairImpossible(check.blocksMissing));
    return RunEnding::Finished;
}

}  // namespace partivo
