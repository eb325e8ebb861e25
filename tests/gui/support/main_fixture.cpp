// Every way a test reaches the main window's insides passes here: when the window's classes
// change, these forwards change with them and the tests stay as they are.
#include "main_fixture.h"

#include <QListWidget>
#include <QtGlobal>

#include "gui/app/application.h"
#include "gui/app/main_window.h"

namespace partivo::testing {

const int MainFixture::kPageCutNorm = TfrmMain::kPageCutNorm;
const int MainFixture::kPageCutN = TfrmMain::kPageCutN;
const int MainFixture::kPageCutHurf = TfrmMain::kPageCutHurf;
const int MainFixture::kPageJoinNorm = TfrmMain::kPageJoinNorm;
const int MainFixture::kPageJoinPlus = TfrmMain::kPageJoinPlus;
const int MainFixture::kPageSetting = TfrmMain::kPageSetting;

namespace {

// The window names every control after its member but the preset list; until it does, the
// list gets its name here, so that the tests find it as they find the others.
void NameUnnamedControls(TfrmMain& window) {
    if (window.lstCutSize1List->objectName().isEmpty())
        window.lstCutSize1List->setObjectName(QStringLiteral("lstCutSize1List"));
}

}  // namespace

MainFixture::MainFixture(const QStringList& arguments)
    : windows_(std::make_unique<gui::ApplicationWindows>(arguments)), main_(&windows_->Main()) {
    NameUnnamedControls(*main_);
}

MainFixture::MainFixture(std::unique_ptr<TfrmMain> window, Alone)
    : own_(std::move(window)), main_(own_.get()) {
    NameUnnamedControls(*main_);
}

MainFixture::~MainFixture() = default;

QMainWindow& MainFixture::Window() const { return *main_; }

QObject& MainFixture::FindObject(const QString& name) const {
    const QList<QObject*> found = main_->findChildren<QObject*>(name);
    if (found.isEmpty()) qFatal("The main window has no control named \"%s\"", qPrintable(name));
    if (found.size() > 1)
        qFatal("The main window has %d controls named \"%s\"", static_cast<int>(found.size()),
               qPrintable(name));
    return *found.first();
}

void MainFixture::WrongClass(const QString& name, const QObject& object, const char* wanted) const {
    qFatal("The control \"%s\" of the main window is a %s, not a %s", qPrintable(name),
           object.metaObject()->className(), wanted);
}

int64_t MainFixture::PieceSize() const { return main_->PieceSize; }
int32_t MainFixture::PieceNumber() const { return main_->PieceNumber; }
int64_t MainFixture::BufferSize() const { return main_->BufferSize; }
QString MainFixture::SourceFileName() const { return main_->SourceFileName; }
QString MainFixture::SaveDirectory() const { return main_->SaveDirectory; }
int MainFixture::LastTaskPage() const { return main_->LastTaskPage; }
bool MainFixture::MemUnitChanged() const { return main_->MemUnitChanged; }
std::vector<typCutSize>& MainFixture::UserCutSizes() const { return main_->UserCutSizes; }
gui::FileDialogState& MainFixture::OpenDialog() const { return main_->odlMain; }
gui::FileDialogState& MainFixture::SaveDialog() const { return main_->sdlMain; }
gui::FileDialogState& MainFixture::CombineSaveDialog() const { return main_->sdlCombinePlus; }
gui::RunOwner& MainFixture::RunOwner() const { return *main_; }

void MainFixture::ShowInputError(InputError kind) const { main_->ShowInputError(kind); }
void MainFixture::AddJoinFiles(const QStringList& paths) const { main_->AddJoinFiles(paths); }
void MainFixture::DeleteCutSizeClick() const { main_->mnuDeleteCutSizeClick(); }
QString MainFixture::CutSizeLine(const typCutSize& record) { return TfrmMain::CutSizeLine(record); }

}  // namespace partivo::testing
