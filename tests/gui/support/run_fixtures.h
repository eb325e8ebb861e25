// Set-ups that several run tests share: a big source that takes no room on the disk, started on
// the equal split page; two media for the disk-change window; the program's windows with a host
// of theirs, for tests that call the host directly.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "main_fixture.h"

namespace partivo::gui {
class GuiHost;
}  // namespace partivo::gui

namespace partivo::testing {

// Grows the file at path (made when it is missing, its bytes kept when it is not) to size bytes;
// what is added takes no room on the disk. False when it cannot.
bool GrowSparse(const QString& path, int64_t size);

// The program's windows started with source, grown to size bytes by GrowSparse, shown on the
// equal split page: pieces pieces, the run's buffer bufferValue in bufferUnit (as SetBuffer).
// nullptr when the file cannot grow or the window does not show.
std::unique_ptr<MainFixture> BigSourceOnEqualPage(const QString& source, int64_t size, int pieces,
                                                  int64_t bufferValue, int bufferUnit);

// Two folders that stand for media, in a temporary folder beside movie.avi (kMovieSize bytes of
// PatternData): "small" holds 2,000,000 bytes and fills with the files written to it; "large"
// has LargeFree() bytes free whatever it holds, 100 GB unless a test says otherwise. Any other
// place has 1 TB free. While the object lives, the drive space a run asks for is theirs.
class DiskChangeMedia {
  public:
    DiskChangeMedia();
    ~DiskChangeMedia();
    DiskChangeMedia(const DiskChangeMedia&) = delete;
    DiskChangeMedia& operator=(const DiskChangeMedia&) = delete;

    // False when the folders or the source could not be made.
    bool isValid() const { return valid_; }
    QString Small() const { return small_; }
    QString Large() const { return large_; }
    QString Source() const { return source_; }
    void SetLargeFree(int64_t bytes) { largeFree_ = bytes; }

  private:
    QTemporaryDir dir_;
    QString small_;
    QString large_;
    QString source_;
    int64_t largeFree_ = int64_t(100) << 30;
    bool valid_ = false;
};

// The program's windows and a host of theirs, made as a run makes it, for tests that drive the
// progress display and the questions through the host without an engine.
class HostedWindows : public MainFixture {
  public:
    HostedWindows();
    ~HostedWindows();

    gui::GuiHost& Host() const { return *host_; }

  private:
    std::unique_ptr<gui::GuiHost> host_;
};

}  // namespace partivo::testing
