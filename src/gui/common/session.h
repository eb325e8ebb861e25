// What the pages of the main window share: the file to split and the destination that every
// split page shows, the size that the information line states, the file dialogs' memories and
// the buffer of the next run. A page writes here and reacts to the signals; no page reaches
// into another.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QObject>
#include <QString>

#include "core/app/forecast.h"
#include "gui/common/dialogs.h"

namespace partivo::gui {

class Session : public QObject {
    Q_OBJECT
  public:
    explicit Session(QObject* parent = nullptr);

    QString SourceFileName() const { return sourceFileName_; }
    QString SaveDirectory() const { return saveDirectory_; }
    // The size of the source file: 0 when no name is given or it names no file.
    int64_t SourceFileSize() const;

    // A new source: every split page and the restore page show it, and the destination becomes
    // the batch name beside it (or in the default folder).
    void SetSourceFile(const QString& path);
    // A new destination, as the user would type it.
    void SetSaveTarget(const QString& text);
    // Where a new source's batch goes when the user chose a default folder; empty: beside the
    // source. Asked at each new source, so that the settings as they are now count.
    void SetDefaultFolderSource(std::function<std::string()> folder) {
        defaultFolder_ = std::move(folder);
    }

    // The information line: a forecast (which also makes size the piece size of the next normal
    // split) or a text of its own.
    void ShowForecast(int64_t count, ForecastMode mode, int64_t size);
    void ShowInformation(const QString& text);
    QString Information() const { return information_; }

    // The active page, as the window that holds the pages tells it; inside a show reaction the
    // page being left. -1 until the window gives its source.
    void SetActivePageSource(std::function<int()> activePage) {
        activePage_ = std::move(activePage);
    }
    int ActivePageIndex() const { return activePage_ ? activePage_() : -1; }

    // The information line's size; a split's result for the equal split.
    int64_t PieceSize() const { return pieceSize_; }
    void SetPieceSize(int64_t size) { pieceSize_ = size; }
    // The last split's piece number.
    int32_t PieceNumber() const { return pieceNumber_; }
    void SetPieceNumber(int32_t number) { pieceNumber_ = number; }
    // The buffer of the next run, set by Execute from the settings page.
    int64_t BufferSize() const { return bufferSize_; }
    void SetBufferSize(int64_t size) { bufferSize_ = size; }

    // The file dialogs, whose folders and last names stay from one use to the next: a dialog
    // reads and writes its memory in place.
    // The source, the restore data, files to join.
    FileDialogState& OpenDialog() { return openDialog_; }
    const FileDialogState& OpenDialog() const { return openDialog_; }
    // The batch of a split.
    FileDialogState& SaveDialog() { return saveDialog_; }
    const FileDialogState& SaveDialog() const { return saveDialog_; }
    // The target of a join or restore.
    FileDialogState& RunSaveDialog() { return runSaveDialog_; }
    const FileDialogState& RunSaveDialog() const { return runSaveDialog_; }

  signals:
    void SourceFileChanged(const QString& path);
    void SaveTargetChanged(const QString& text);
    void InformationChanged(const QString& text);

  private:
    QString sourceFileName_;
    QString saveDirectory_;
    QString information_;
    std::function<std::string()> defaultFolder_;
    std::function<int()> activePage_;
    int64_t pieceSize_ = 0;
    int32_t pieceNumber_ = 0;
    int64_t bufferSize_ = 0;
    FileDialogState openDialog_;
    FileDialogState saveDialog_;
    FileDialogState runSaveDialog_;
};

}  // namespace partivo::gui
