// The information line under the pages, the forecasts of the equal and two-part pages, and the
// messages of input problems.
#include <QComboBox>
#include <QLabel>
#include <QLocale>

#include "core/text/paths.h"
#include "gui/app/main_window.h"
#include "gui/controls/page_control.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"

// An empty name gives 0 without asking the disk. The size is asked for again on each call, so no
// forecast here works from a stored one.
int64_t TfrmMain::SourceFileSize() const {
    if (SourceFileName.isEmpty()) return 0;
    return partivo::GetFileSize64(SourceFileName.toStdString());
}

// Sets PieceSize as well as the label, so a call for one page replaces the size another page left
// there.
void TfrmMain::ShowForecast(int64_t count, partivo::ForecastMode mode, int64_t size) {
    PieceSize = size;
    const std::string separator = QLocale().decimalPoint().toStdString();
    lblVirtual->setText(
        QString::fromStdString(partivo::ForecastText(count, mode, size, separator)));
}

void TfrmMain::SetPieceSize(int64_t size) {
    PieceSize = size;
    const int64_t count = partivo::PieceCount(SourceFileSize(), size);
    // PieceSize is already stored by now, whichever page is active; only the label, which the
    // pages share, waits for page 0.
    if (pgcMain->ActivePageIndex() == kPageCutNorm)
        ShowForecast(count, partivo::ForecastMode::Split, size);
}

void TfrmMain::tbsCutNShow() {
    // Whole-number division: 10 bytes in 3 pieces forecasts a size of 3, and the odd byte is not
    // shown.
    const int64_t n = speCutCount2->Value();
    // The box keeps n from 2 up; a text not yet corrected must not divide by zero.
    const int64_t size = n > 0 ? SourceFileSize() / n : 0;
    ShowForecast(n, partivo::ForecastMode::Split, size);
}

void TfrmMain::speCutCount2Change() {
    if (pgcMain->ActivePageIndex() == kPageCutN) tbsCutNShow();
}

int64_t TfrmMain::CutHurfFirstSize() {
    // The unit goes in as its list index. Radio index 0 measures from the front, any other index
    // from the back.
    return partivo::CutHurfFirstSize(SourceFileSize(), speCutSize3->Value(),
                                     cboCutHurf->currentIndex(), rgSet3->ItemIndex() != 0);
}

void TfrmMain::tbsCutHurfShow() {
    ShowForecast(2, partivo::ForecastMode::Split, CutHurfFirstSize());
}

void TfrmMain::speCutSize3Change() {
    const int64_t first = CutHurfFirstSize();
    if (pgcMain->ActivePageIndex() == kPageCutHurf)
        ShowForecast(2, partivo::ForecastMode::Split, first);
}

void TfrmMain::ShowInputError(partivo::InputError kind) {
    // The piece count comes from the equal page's box, whichever page is active.
    const std::string message =
        partivo::InputErrorMessage(kind, SourceFileName.toStdString(), speCutCount2->Value());
    partivo::gui::Dialogs::Current().ShowError(this, QString::fromStdString(message));
}
