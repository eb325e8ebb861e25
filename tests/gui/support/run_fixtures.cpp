/*
 * Builds the set-ups of the run tests on top of MainFixture. Sparse files stand in for big
 * sources, and a replaced free-space query makes two plain folders behave like media of limited
 * size. That replacement is shared by the whole process, so it is installed and removed with the
 * DiskChangeMedia object.
 */
#include "run_fixtures.h"

#include <string>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "gui/controls/page_control.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/run/gui_host.h"
#include "gui_test_main.h"
#include "split_run_helpers.h"

namespace partivo::testing {

namespace {

// Bytes of the files in folder: what a small medium has lost to them.
int64_t BytesIn(const QString& folder) {
    int64_t sum = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) sum += info.size();
    return sum;
}

}  // namespace

// ReadWrite creates a missing file but does not truncate an existing one.
bool GrowSparse(const QString& path, int64_t size) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.resize(size);
}

std::unique_ptr<MainFixture> BigSourceOnEqualPage(const QString& source, int64_t size, int pieces,
                                                  int64_t bufferValue, int bufferUnit) {
    // The file must have its size before the window is made, since the window gets the path as a
    // start argument.
    if (!GrowSparse(source, size)) return nullptr;
    auto main = std::make_unique<MainFixture>(QStringList{source});
    if (!ShowAndWait(main->Window())) return nullptr;
    main->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutN);
    main->Find<TWinSpinEdit>("speCutCount2").SetValue(pieces);
    SetBuffer(*main, bufferValue, bufferUnit);
    return main;
}

DiskChangeMedia::DiskChangeMedia() {
    if (!dir_.isValid()) return;
    small_ = dir_.filePath(QStringLiteral("small"));
    large_ = dir_.filePath(QStringLiteral("large"));
    source_ = dir_.filePath(QStringLiteral("movie.avi"));
    valid_ = QDir().mkpath(small_) && QDir().mkpath(large_) &&
             WriteBytes(source_, PatternData(kMovieSize));
    // Counted anew at each query: after one file of 1,457,664 bytes, small has 542,336 left. The
    // lambda holds this, so it must not outlive the object.
    gui::GuiHost::OverrideDriveFreeSpace([this](const std::string& path) -> int64_t {
        const QString where = QString::fromStdString(path);
        if (where.startsWith(small_)) return 2000000 - BytesIn(small_);
        if (where.startsWith(large_)) return largeFree_;
        return int64_t(1) << 40;
    });
}

DiskChangeMedia::~DiskChangeMedia() { gui::GuiHost::OverrideDriveFreeSpace(nullptr); }

HostedWindows::HostedWindows() : host_(std::make_unique<gui::GuiHost>(RunOwner())) {}

// Defined here because destroying host_ needs the complete GuiHost. The host goes before the base
// class and its window.
HostedWindows::~HostedWindows() = default;

}  // namespace partivo::testing
