/*
 * Keeps the source, the destination and the information line that the pages share, storing each
 * new value before its signal goes out. A new source carries on to the destination: SetSourceFile
 * derives a batch name from it and passes that to SetSaveTarget. ShowForecast likewise ends in
 * ShowInformation.
 */
#include "gui/common/session.h"

#include <QLocale>

#include "core/io/file_status.h"
#include "core/text/paths.h"
#include "gui/common/ui_text.h"

namespace partivo::gui {

Session::Session(QObject* parent) : QObject(parent) {
    openDialog_.filter = QTr("全てのファイル(*.*)|*.*");
    saveDialog_.filter = QTr("バッチファイル(*.bat)|*.bat");
    saveDialog_.defaultExtension = QStringLiteral("bat");
    runSaveDialog_.filter = QTr("すべてのファイル(*.*)|*.*");
}

int64_t Session::SourceFileSize() const {
    if (sourceFileName_.isEmpty()) return 0;
    return GetFileSize64(sourceFileName_.toStdString());
}

void Session::SetSourceFile(const QString& path) {
    sourceFileName_ = path;
    // Each page takes the name as its own field would; a field that already shows it is left
    // alone, which ends the cascade.
    emit SourceFileChanged(path);
    // Without a default folder, /data/movie.iso proposes /data/movie.bat. Folder and name are
    // joined as they stand, so a default folder must end with its separator.
    const std::string source = path.toStdString();
    const std::string batchName = ChangeExtension(FileNamePart(source), ".bat");
    std::string folder = defaultFolder_ ? defaultFolder_() : std::string();
    if (folder.empty()) folder = DirectoryPart(source);
    const QString proposal = QString::fromStdString(folder + batchName);
    if (proposal != saveDirectory_) SetSaveTarget(proposal);
}

void Session::SetSaveTarget(const QString& text) {
    saveDirectory_ = text;
    emit SaveTargetChanged(text);
}

void Session::ShowForecast(int64_t count, ForecastMode mode, int64_t size) {
    // Stored before the signal, so a slot that reads PieceSize() gets this forecast's size.
    pieceSize_ = size;
    const std::string separator = QLocale().decimalPoint().toStdString();
    ShowInformation(QString::fromStdString(ForecastText(count, mode, size, separator)));
}

void Session::ShowInformation(const QString& text) {
    information_ = text;
    emit InformationChanged(text);
}

}  // namespace partivo::gui
