// Execute on the three split pages. Each entry reads the page's inputs and the settings from the
// controls as they are at that moment and runs its engine with the windows as host; what the
// run changed in the shared state (the destination after a disk change, the piece number, the
// equal split's piece size) comes back into the main window.
#include <QCheckBox>
#include <QComboBox>

#include "core/split/split_engine.h"
#include "gui/app/main_window.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/split/gui_host.h"

namespace {

// What every split reads: the shared state and the settings page.
partivo::SplitInputs CommonInputs(TfrmMain& main) {
    partivo::SplitInputs inputs;
    inputs.SourceFileName = main.SourceFileName.toStdString();
    inputs.SaveDirectory = main.SaveDirectory.toStdString();
    inputs.PieceSize = main.PieceSize;
    inputs.ExtFormat = main.cboExtFormat->currentText().toStdString();
    inputs.ExtInit = static_cast<int32_t>(main.speExtInit->Value());
    inputs.BufferSize = main.BufferSize;
    inputs.deleteSourceAfterSplit = main.chkAfterDelete->isChecked();
    inputs.writeRestoreBatch = main.chkMakeBat->isChecked();
    inputs.writeChecksumFile = main.chkMakeChecksum->isChecked();
    inputs.writeRestoreScript = main.chkMakeScript->isChecked();
    return inputs;
}

// Runs a split with the windows as host. A platform error shows in the application's error box
// after the progress window has closed. The destination follows a disk change as it happens
// (the host's SetSaveTarget); the piece number, and the equal split's piece size, are taken over
// when the run returns, however it ended.
void RunSplit(TfrmMain& main, partivo::SplitKind kind, const partivo::SplitInputs& inputs) {
    partivo::gui::GuiHost host(main);
    partivo::SplitRun run(kind, inputs, host);
    host.Run([&run](partivo::gui::GuiHost&) { run.Run(); });
    const partivo::SplitOutcome& outcome = run.Outcome();
    main.PieceNumber = outcome.PieceNumber;
    if (kind == partivo::SplitKind::Equal) main.PieceSize = outcome.PieceSize;
}

}  // namespace

void TfrmMain::NormalSplit() { RunSplit(*this, partivo::SplitKind::Normal, CommonInputs(*this)); }

void TfrmMain::EqualSplit() {
    partivo::SplitInputs inputs = CommonInputs(*this);
    inputs.CutCount = speCutCount2->Value();
    RunSplit(*this, partivo::SplitKind::Equal, inputs);
}

void TfrmMain::TwoPartSplit() {
    partivo::SplitInputs inputs = CommonInputs(*this);
    inputs.CutSize = speCutSize3->Value();
    inputs.CutUnit = cboCutHurf->currentIndex();
    inputs.FromBack = rgSet3->ItemIndex() == 1;
    RunSplit(*this, partivo::SplitKind::TwoPart, inputs);
}
