// Where an engine's streams come from. Engines open every file through a factory, so that the
// tests can hand them streams that fail on purpose; the program itself uses the files on disk.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "core/io/file_stream.h"

namespace partivo {

// How a target is opened: Create empties or makes it, Continue keeps its bytes (the answer to the
// resume question).
enum class OpenMode { Create, Continue };

class StreamFactory {
  public:
    virtual ~StreamFactory() = default;
    // The same contracts as FileStream::OpenRead, Create and OpenWrite.
    virtual std::unique_ptr<Stream> OpenRead(const std::string& path);
    virtual std::unique_ptr<Stream> Create(const std::string& path);
    virtual std::unique_ptr<Stream> OpenWrite(const std::string& path);
    // The temporary file of a file written whole (WriteWholeFile): the same contract as
    // CreateTemporaryFile.
    virtual std::unique_ptr<Stream> CreateTemporary(const std::string& target,
                                                    std::optional<mode_t> permissions);
};

// Files on disk.
StreamFactory& DefaultStreamFactory();

// Opens a target in the mode the resume question chose.
std::unique_ptr<Stream> OpenTarget(StreamFactory& streams, const std::string& path, OpenMode mode);

}  // namespace partivo
