// Execute's runs. Each entry takes the page's inputs and the settings page's options as they are
// at that moment and runs its engine with the windows as host; what a split changed in the
// shared state (the destination after a disk change, the piece number, the equal split's piece
// size) comes back into the session.
#include <optional>

#include "core/join/join_engine.h"
#include "core/join/piece_set.h"
#include "core/join/unjoin.h"
#include "core/split/split_engine.h"
#include "gui/app/main_window.h"
#include "gui/common/ui_text.h"
#include "gui/join/join_page.h"
#include "gui/join/restore_page.h"
#include "gui/run/gui_host.h"
#include "gui/settings/settings_page.h"
#include "gui/split/equal_split_page.h"
#include "gui/split/lines_page.h"
#include "gui/split/two_part_page.h"

using partivo::gui::QTr;

namespace {

// What every split reads: the session and the settings page.
partivo::SplitInputs CommonInputs(const partivo::gui::Session& session,
                                  const partivo::gui::RunOptions& options) {
    partivo::SplitInputs inputs;
    inputs.sourceFileName = session.SourceFileName().toStdString();
    inputs.batchPath = session.SaveDirectory().toStdString();
    inputs.pieceSize = session.PieceSize();
    inputs.extFormat = options.ExtFormat;
    inputs.extInit = options.ExtInit;
    inputs.keepExtension = options.KeepExtension;
    inputs.bufferSize = session.BufferSize();
    inputs.deleteSourceAfterSplit = options.deleteSourceAfterSplit;
    inputs.writeRestoreBatch = options.writeRestoreBatch;
    inputs.writeChecksumFile = options.writeChecksumFile;
    inputs.writeRestoreScript = options.writeRestoreScript;
    inputs.recoveryPieces = options.recoveryPieces;
    inputs.eachPiece.command = options.eachCommand;
    inputs.eachPiece.deleteAfter = options.eachThenDelete;
    return inputs;
}

// Runs a split with the windows as host. A platform error shows in the application's error box
// after the progress window has closed. The destination follows a disk change as it happens
// (the host's SetSaveTarget); the piece number, and the equal split's piece size, are taken over
// when the run returns, however it ended. The run is made and ends on the engine's thread, which
// keeps its files to itself (GuiHost::Run).
void RunSplit(TfrmMain& main, partivo::SplitKind kind, const partivo::SplitInputs& inputs) {
    partivo::gui::GuiHost host(main);
    host.SetRunTitle(QTr("分割"), QString::fromStdString(inputs.sourceFileName));
    std::optional<partivo::SplitOutcome> outcome;  // none when the run could not be made
    host.Run([&](partivo::gui::GuiHost& runHost) {
        partivo::SplitRun run(kind, inputs, runHost);
        try {
            run.Run();
        } catch (...) {
            outcome = run.Outcome();
            throw;
        }
        outcome = run.Outcome();
    });
    if (!outcome) return;
    main.session().SetPieceNumber(outcome->pieceNumber);
    if (kind == partivo::SplitKind::Equal) main.session().SetPieceSize(outcome->pieceSize);
}

}  // namespace

void TfrmMain::NormalSplit() {
    RunSplit(*this, partivo::SplitKind::Normal, CommonInputs(session_, settingsPage_->Options()));
}

void TfrmMain::EqualSplit() {
    partivo::SplitInputs inputs = CommonInputs(session_, settingsPage_->Options());
    inputs.pieceCount = equalPage_->PieceCount();
    RunSplit(*this, partivo::SplitKind::Equal, inputs);
}

void TfrmMain::TwoPartSplit() {
    partivo::SplitInputs inputs = CommonInputs(session_, settingsPage_->Options());
    const partivo::gui::TwoPartPage::Cut cut = twoPartPage_->Inputs();
    inputs.cutSize = cut.size;
    inputs.cutUnit = cut.unit;
    inputs.fromBack = cut.fromBack;
    RunSplit(*this, partivo::SplitKind::TwoPart, inputs);
}

void TfrmMain::LineSplit() {
    partivo::SplitInputs inputs = CommonInputs(session_, settingsPage_->Options());
    const partivo::gui::LinesPage::Cut cut = linesPage_->Inputs();
    inputs.lines = cut.lines;
    inputs.pieceSize = cut.pieceSize;
    inputs.pieceCount = cut.pieceCount;
    RunSplit(*this, partivo::SplitKind::Lines, inputs);
}

// The data file named now, the settings as they are now, the windows as host. A platform error
// shows in the error box once the progress window has gone.
void TfrmMain::RunSpecialRestore() {
    const partivo::gui::RunOptions options = settingsPage_->Options();
    partivo::RestoreInputs inputs;
    inputs.dataFile = restorePage_->DataFile();
    inputs.bufferSize = session_.BufferSize();
    inputs.useDefaultFolder = options.useDefaultFolder;
    inputs.defaultFolder = options.defaultFolder;
    partivo::gui::GuiHost host(*this);
    host.SetRunTitle(QTr("特殊復元"), QString::fromStdString(inputs.dataFile));
    host.Run(
        [&inputs](partivo::gui::GuiHost& runHost) { partivo::RunSpecialRestore(inputs, runHost); });
}

// The rows and settings as they are now. A list that is one split's set proposes the name the set
// was cut from; the split's destination (its batch) would be a trap there.
void TfrmMain::RunJoin() {
    const partivo::gui::RunOptions options = settingsPage_->Options();
    partivo::JoinInputs inputs;
    inputs.rows = joinPage_->Rows();
    inputs.initialTarget =
        partivo::ProposedJoinTarget(inputs.rows).value_or(session_.SaveDirectory().toStdString());
    inputs.bufferSize = session_.BufferSize();
    inputs.deleteInputsAfterJoin = options.deleteInputsAfterJoin;
    inputs.writeCombineData = options.writeCombineData;
    partivo::gui::GuiHost host(*this);
    host.SetRunTitle(QTr("結合"), QString());
    host.Run([&inputs](partivo::gui::GuiHost& runHost) { partivo::RunJoin(inputs, runHost); });
    joinPage_->RefreshSizes();
}
