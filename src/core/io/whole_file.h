// Files the program writes whole: the restore batch and script, the checksum file, the
// combine-data file and the settings. The new bytes go to a temporary file of a name of its own
// beside the target, reach the disk, and only then take the target's name. A failure at any step
// (a full disk, a refused write, a crash) leaves the old file or none, never one cut short that
// looks whole: a batch or script of no lines would "restore" nothing and report success, and a
// checksum file of its first lines would pass a check that never saw the rest.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "core/io/file_stream.h"
#include "core/io/stream_factory.h"

namespace partivo {

// What a symbolic link at the target path means.
enum class LinkAtTarget {
    // The link is an entry like any other and the new file replaces it; whatever it points to
    // stays as it was. For what a run writes, where a link may have been planted by someone else.
    Replace,
    // The file at the end of the chain of links gets the new bytes, and the links stay. For the
    // settings files, which dotfile managers keep as links into a folder of their own.
    WriteThrough,
};

// Writes bytes as the whole new content of path, through a temporary file that streams create
// beside the file that gets the bytes (CreateTemporary), written and synced, closed, then renamed
// over it; on any failure the temporary file is removed and the old file stays as it was.
//
// A file that is replaced keeps its permission bits; a new one gets those of any new file (0666
// less the umask). A regular file this process may not write is refused rather than replaced,
// as opening it for writing would be; so is a folder, a FIFO, a device or a socket. RunError:
// CannotCreate(path, errno) when the file cannot be made or put in place, CannotWrite(path,
// errno) when its bytes cannot be written, synced or closed (without errno when the write fell
// short).
void WriteWholeFile(const std::string& path, const std::string& bytes,
                    LinkAtTarget links = LinkAtTarget::Replace,
                    StreamFactory& streams = DefaultStreamFactory());

// A new, empty file in target's folder under a name nobody could have prepared ("." + target's
// name + ".partivo-" + 8 random letters, the name shortened where the whole would be too long),
// created exclusively and never through a link. It gets exactly permissions when given, else the
// bits of any new file. The stream's Path() is the temporary name; its errors name target, the
// file the user knows. RunError(CannotCreate(target, errno)) when no such file can be made.
std::unique_ptr<Stream> CreateTemporaryFile(const std::string& target,
                                            std::optional<mode_t> permissions);

}  // namespace partivo
