#include "core/join/unjoin.h"

#include <sys/stat.h>

#include <climits>
#include <set>
#include <utility>

#include "core/io/file_status.h"
#include "core/io/run_error.h"
#include "core/join/join_list.h"
#include "core/run/placement.h"
#include "core/run/transfer_loop.h"
#include "core/text/messages.h"
#include "core/text/paths.h"
#include "core/text/translate.h"

namespace partivo {

namespace text {
std::string JoinedFileTooShort(const std::string& joinedPath, const std::string& partName) {
    return Fill(Tr("ファイル %s が途中で終わっています。\r\n"
                   "%s を復元するデータが足りないため、処理を中止しました。"),
                {joinedPath, partName});
}
std::string RestoreWouldReplaceOwn(const std::string& path) {
    return Fill(Tr("ファイル %s はこの復元で書き出したばかりなので、上書きできません。\r\n"
                   "結合元データに同じ名前のファイルが複数あるため、処理を中止しました。"),
                {path});
}
}  // namespace text

namespace {

// The regular file at path itself (a link there is replaced, never written through): device and
// inode, or nothing.
using FileIdentity = std::pair<uint64_t, uint64_t>;
FileIdentity FileIdentityOf(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FileIdentity(0, 0);
    return FileIdentity(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
}

const char* const kCannotProcess = TrNoop("処理できません");

// The log's first line: how many files the restore writes or reads.
std::string RestoreHeading(size_t count) {
    const unsigned long n = static_cast<unsigned long>(count);
    return Fill(TrN("%sファイル特殊復元", "%sファイル特殊復元", n), {std::to_string(n)});
}

// Every stored name reduced to its file-name part; false when one leaves nothing usable.
bool UsableNames(const std::vector<std::string>& stored, std::vector<std::string>& names) {
    names.clear();
    for (const std::string& name : stored) {
        const std::string safe = SafeStoredName(name);
        if (safe.empty()) return false;
        names.push_back(safe);
    }
    return true;
}

}  // namespace

RestoreData ReadRestoreData(const std::string& dataFile) {
    RestoreData data;
    PieceList pieces;
    if (ReadPieceList(dataFile, pieces)) {
        // The signature is tested first: a piece list file is never read as combine data.
        if (!UsableNames(pieces.names, data.names)) return RestoreData();
        data.kind = RestoreData::Kind::PieceList;
        data.storedNames = pieces.names;
        data.text1 = pieces.text1;
        data.text2 = pieces.text2;
        return data;
    }
    CombineData combine;
    if (ReadCombineData(dataFile, combine)) {
        data.joinedName = SafeStoredName(combine.joinedName);
        if (data.joinedName.empty() || !UsableNames(combine.names, data.names))
            return RestoreData();
        data.kind = RestoreData::Kind::CombineData;
        data.storedNames = combine.names;
        data.sizes = combine.sizes;
    }
    return data;
}

void FillRestoreList(std::vector<RestoreRow>& rows, const std::string& dataFile,
                     const std::vector<std::string>& storedNames,
                     const std::vector<std::string>& names) {
    const std::string folder = DirectoryPart(dataFile);
    for (size_t i = 0; i < storedNames.size() && i < names.size(); ++i) {
        RestoreRow row;
        row.name = storedNames[i];
        const auto dot = storedNames[i].rfind('.');
        row.extension = dot == std::string::npos ? std::string() : storedNames[i].substr(dot);
        row.path = folder + names[i];
        rows.push_back(std::move(row));
    }
}

RestorePreview PreviewRestore(const std::string& dataFile) {
    RestorePreview preview;
    preview.informationLine = Tr(kCannotProcess);
    const RestoreData data = ReadRestoreData(dataFile);
    if (data.kind == RestoreData::Kind::None) return preview;
    FillRestoreList(preview.rows, dataFile, data.storedNames, data.names);
    if (data.kind == RestoreData::Kind::PieceList) {
        preview.informationLine = data.text1;
    } else {
        const unsigned long count = static_cast<unsigned long>(data.names.size());
        preview.informationLine = Fill(TrN("%sを%s個に分割", "%sを%s個に分割", count),
                                       {data.joinedName, std::to_string(count)});
    }
    return preview;
}

std::string PieceListSaveFolder(const RestoreInputs& inputs) {
    if (inputs.useDefaultFolder && DirectoryExists(inputs.defaultFolder))
        return WithTrailingSlash(inputs.defaultFolder);
    return DirectoryPart(inputs.dataFile);
}

namespace {

RunEnding JoinPieces(const RestoreInputs& inputs, const RestoreData& data, Host& host,
                     StreamFactory& streams) {
    const std::string folder = DirectoryPart(inputs.dataFile);
    for (const std::string& name : data.names) {
        if (!FileExists(folder + name)) {
            ShowInputError(host, InputError::NoSourceFile);
            return RunEnding::Refused;
        }
        // Refused before the save dialog, so that no target is made for a run that cannot read.
        if (!IsRegularFile(folder + name)) throw RunError(text::NotRegularFile(folder + name));
    }
    // The suggested name comes from the file too: only its file-name part is offered.
    std::optional<TargetPlan> chosen =
        ChooseTarget(host, PieceListSaveFolder(inputs) + SafeStoredName(data.text2));
    if (!chosen) return RunEnding::Refused;
    TargetPlan& plan = *chosen;
    const std::string target = plan.Path();
    // The pieces are joined as they are: no resume, no free-space test.
    plan.offerResume = false;
    plan.testRoom = false;
    plan.checkTarget = [&](const std::string& path) {
        if (SameFile(path, inputs.dataFile)) throw RunError(text::TargetIsInput(path));
        for (const std::string& name : data.names) {
            if (SameFile(path, folder + name)) throw RunError(text::TargetIsInput(path));
        }
    };
    if (PlaceTarget(host, plan).decision != PlacementDecision::Write) return RunEnding::Refused;

    ProgressScope progress(host);
    int64_t total = 0;
    for (const std::string& name : data.names) {
        const int64_t size = GetFileSize64(folder + name);
        total = size > INT64_MAX - total ? INT64_MAX : total + size;
    }
    std::unique_ptr<Stream> out = streams.Create(target);
    host.AddLog(RestoreHeading(data.names.size()));
    host.AddLog(Tr(text::kSaveTo) + target);

    TransferBuffer buffer(inputs.bufferSize);
    int64_t done = 0;
    for (const std::string& name : data.names) {
        host.AddLog(Tr("結合中... ") + name);
        std::unique_ptr<Stream> in = streams.OpenRead(folder + name);
        const int64_t size = in->Size();
        int64_t s = 0;
        int64_t progressDone = done;
        if (!TransferLoop(host, progressDone, s, size, total, *in, *out, buffer))
            return RunEnding::Stopped;
        in->Close();
        done += s;
    }
    out->Close();
    host.AddLog(Tr(text::kFinished));
    return RunEnding::Finished;
}

RunEnding RestoreFromJoinedFile(const RestoreInputs& inputs, const RestoreData& data, Host& host,
                                StreamFactory& streams) {
    const std::optional<std::string> chosen = host.BrowseForFolder();
    // An empty answer names no folder; taking it would write beside the current directory.
    if (!chosen || chosen->empty()) return RunEnding::Refused;
    std::string restoreFolder = WithTrailingSlash(*chosen);

    int64_t srcPos = 0;
    ProgressScope progress(host);
    const std::string joinedPath = DirectoryPart(inputs.dataFile) + data.joinedName;
    std::unique_ptr<Stream> joined = streams.OpenRead(joinedPath);
    const int64_t joinedSize = joined->Size();
    host.AddLog(RestoreHeading(data.names.size()));
    host.AddLog(Tr(text::kSaveTo) + *chosen);

    TransferBuffer buffer(inputs.bufferSize);
    // The files this run has written: two entries of the same name would make the second replace
    // the first, and one of them would be lost.
    std::set<FileIdentity> written;
    for (size_t i = 0; i < data.names.size(); ++i) {
        int64_t partSize = 0;
        if (!ParseSizeText(data.sizes[i], partSize))
            throw RunError(text::InvalidSizeText(data.sizes[i]));
        const std::string& partName = data.names[i];

        // Never start a file that the joined file cannot fill: its bytes would have to be made up,
        // or it would be left short and look restored.
        const bool fits = srcPos <= joinedSize && partSize <= joinedSize - srcPos;
        TargetPlan plan;
        plan.folder = restoreFolder;
        plan.fileName = partName;
        plan.size = partSize;
        plan.checkTarget = [&](const std::string& path) {
            // The joined file and the data file are left in place, whatever the list names.
            if (SameFile(path, joinedPath) || SameFile(path, inputs.dataFile))
                throw RunError(text::TargetIsInput(path));
            const FileIdentity there = FileIdentityOf(path);
            if (there.second != 0 && written.count(there) > 0)
                throw RunError(text::RestoreWouldReplaceOwn(path));
        };
        plan.folderChanged = [&](const TargetPlan& moved) { restoreFolder = moved.folder; };
        Placement placement;
        const Answer first = ConfirmTarget(host, plan);
        if (first == Answer::Yes) {
            if (!fits) throw RunError(text::JoinedFileTooShort(joinedPath, partName));
            plan.overwriteAsked = true;
            placement = PlaceTarget(host, plan);
        } else {
            placement.decision =
                first == Answer::No ? PlacementDecision::Skip : PlacementDecision::Stop;
        }
        if (placement.decision == PlacementDecision::Stop) {
            host.AddLog(Tr(text::kStopped));
            return RunEnding::Stopped;
        }
        if (placement.decision == PlacementDecision::Skip) {
            // The file there stays; the next one starts after its listed range.
            if (partSize > INT64_MAX - srcPos) throw RunError(text::InvalidSizeText(data.sizes[i]));
            srcPos += partSize;
            joined->Seek(srcPos);
            host.UpdateProgress(joinedSize, srcPos);
            continue;
        }
        int64_t partDone = 0;
        host.AddLog(Tr("分割中... ") + partName);
        std::unique_ptr<Stream> out = OpenTarget(streams, plan.Path(), placement.mode);
        if (!SeekForResume(host, placement.mode, partDone, placement.existing, *out, *joined,
                           srcPos, joinedSize, buffer) ||
            !TransferLoop(host, srcPos, partDone, partSize, joinedSize, *joined, *out, buffer)) {
            return RunEnding::Stopped;
        }
        out->Close();
        written.insert(FileIdentityOf(plan.Path()));
    }
    joined->Close();
    host.AddLog(Tr(text::kFinished));
    return RunEnding::Finished;
}

}  // namespace

RunEnding RunSpecialRestore(const RestoreInputs& inputs, Host& host, StreamFactory& streams) {
    if (inputs.dataFile.empty()) {
        ShowInputError(host, InputError::NothingToJoin);
        return RunEnding::Refused;
    }
    // A FIFO or a device is never read as a data file (the reader refuses it); say why instead of
    // calling it an unsupported format.
    if (FileExists(inputs.dataFile) && !IsRegularFile(inputs.dataFile))
        throw RunError(text::NotRegularFile(inputs.dataFile));
    const RestoreData data = ReadRestoreData(inputs.dataFile);
    switch (data.kind) {
        case RestoreData::Kind::PieceList:
            return JoinPieces(inputs, data, host, streams);
        case RestoreData::Kind::CombineData:
            return RestoreFromJoinedFile(inputs, data, host, streams);
        case RestoreData::Kind::None:
            break;
    }
    ShowInputError(host, InputError::UnsupportedFormat);
    return RunEnding::Refused;
}

}  // namespace partivo
