/*
 * Forwards the base factory's calls to the streams on disk. The methods are virtual, so code that
 * opens through a StreamFactory reference, as OpenTarget does, gets a subclass's streams instead.
 */
#include "core/io/stream_factory.h"

#include "core/io/whole_file.h"

namespace partivo {

std::unique_ptr<Stream> StreamFactory::OpenRead(const std::string& path) {
    return FileStream::OpenRead(path);
}
std::unique_ptr<Stream> StreamFactory::Create(const std::string& path) {
    return FileStream::Create(path);
}
std::unique_ptr<Stream> StreamFactory::OpenWrite(const std::string& path) {
    return FileStream::OpenWrite(path);
}

std::unique_ptr<Stream> StreamFactory::CreateTemporary(const std::string& target,
                                                       std::optional<mode_t> permissions) {
    return CreateTemporaryFile(target, permissions);
}

StreamFactory& DefaultStreamFactory() {
    // Built on the first call and shared by all callers; it has no data members to protect.
    static StreamFactory files;
    return files;
}

std::unique_ptr<Stream> OpenTarget(StreamFactory& streams, const std::string& path, OpenMode mode) {
    return mode == OpenMode::Continue ? streams.OpenWrite(path) : streams.Create(path);
}

}  // namespace partivo
