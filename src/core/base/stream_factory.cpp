/*
 * Opens file streams by path through StreamFactory, one of which is shared and built on first use.
 */
#include "core/base/stream_factory.h"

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

StreamFactory& DefaultStreamFactory() {
    static StreamFactory files;
    return files;
}

// Continue must not go through Create, which would empty the file whose bytes are kept.
std::unique_ptr<Stream> OpenTarget(StreamFactory& streams, const std::string& path, OpenMode mode) {
    return mode == OpenMode::Continue ? streams.OpenWrite(path) : streams.Create(path);
}

}  // namespace partivo
