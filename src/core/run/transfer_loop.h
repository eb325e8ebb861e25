// The transfer loops: a target filled from a source chunk by chunk, or compared with it before a
// resume, with the host pumped, asked about a stop and shown the progress after every chunk.
#pragma once

#include <cstdint>
#include <string>

#include "core/io/chunk_copy.h"
#include "core/io/file_stream.h"
#include "core/run/host.h"

namespace partivo {

// Fills target from source until PieceDone reaches limit: per chunk one CopyChunk, one Pump, one
// AbortRequested check and one UpdateProgress(total, Done). A stop logs
// "ユーザーによって中断されました。" and returns false; the caller then ends the run.
bool TransferLoop(Host& host, int64_t& Done, int64_t& PieceDone, int64_t limit, int64_t total,
                  Stream& source, Stream& target, TransferBuffer& buffer);

// Resume compares before it continues: the bytes already in a target count only when they are
// the bytes this run would write there. Reads the target and the source side by side from their
// positions (targetAt and sourceAt, where the comparison starts), chunk by chunk as TransferLoop
// copies (one Pump, one AbortRequested check and one UpdateProgress(total, Done) per chunk), and
// advances Done and PieceDone over the bytes that are equal, up to limit. The source's bytes go to
// the buffer's hasher as a copy's would. False after a stop (logged). Otherwise PieceDone < limit
// means the target differs (or ends) at PieceDone: both streams are then positioned at that
// byte, and the copy writes the rest from there.
bool CompareLoop(Host& host, int64_t& Done, int64_t& PieceDone, int64_t limit, int64_t total,
                 Stream& source, int64_t sourceAt, Stream& target, int64_t targetAt,
                 TransferBuffer& buffer);

// Logs "元ファイルを削除しています..." with the file's name and deletes it, unless another run
// holds it locked (then a log line says it stays). True when it was deleted.
bool DeleteSourceFile(Host& host, const std::string& path);

}  // namespace partivo
