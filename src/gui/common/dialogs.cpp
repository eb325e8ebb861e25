#include "gui/common/dialogs.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

#include "gui/common/ui_text.h"

namespace partivo::gui {
namespace {

Dialogs* installed = nullptr;

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Information:
            return QMessageBox::Information;
        case MessageKind::Confirmation:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A box that comes while the user works in another program (a run's end, a question in the
// middle of a run) waits there without taking the keyboard: keys meant for that program must not
// press its buttons.
void KeepKeyboardElsewhere(QWidget& box) {
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        box.setAttribute(Qt::WA_ShowWithoutActivating);
}

void ShowOk(QWidget* parent, MessageKind kind, const QString& text) {
    QMessageBox box(IconOf(kind), MessageCaption(kind), QtLineBreaks(text), QMessageBox::NoButton,
                    parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    KeepKeyboardElsewhere(box);
    box.exec();
}

DialogAnswer Ask(QWidget* parent, const QString& text, bool withCancel, bool* forAll = nullptr) {
    QMessageBox box(QMessageBox::Question, MessageCaption(MessageKind::Confirmation),
                    QtLineBreaks(text), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QTr("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QTr("いいえ(&N)"), QMessageBox::NoRole);
    QPushButton* cancel =
        withCancel ? box.addButton(QTr("キャンセル"), QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(yes);
    // Closing the box (title bar or Esc) is the last choice: Cancel, or No without one.
    box.setEscapeButton(cancel != nullptr ? cancel : no);
    if (forAll != nullptr) box.setCheckBox(new QCheckBox(ForAllCaption(), &box));
    KeepKeyboardElsewhere(box);
    box.exec();
    if (forAll != nullptr) *forAll = box.checkBox()->isChecked();
    if (box.clickedButton() == yes) return DialogAnswer::Yes;
    if (box.clickedButton() == no) return DialogAnswer::No;
    return withCancel ? DialogAnswer::Cancel : DialogAnswer::No;
}

QString StartPath(const FileDialogState& state) {
    if (state.fileName.isEmpty()) return state.initialDir;
    const QFileInfo info(state.fileName);
    // A bare name starts in the remembered folder.
    if (info.isRelative() && !state.initialDir.isEmpty())
        return QDir(state.initialDir).filePath(state.fileName);
    return state.fileName;
}

}  // namespace

Dialogs& Dialogs::Current() {
    static QtDialogs real;
    return installed != nullptr ? *installed : real;
}

Dialogs* Dialogs::Install(Dialogs* dialogs) {
    Dialogs* previous = installed;
    installed = dialogs;
    return previous;
}

QString ForAllCaption() { return QTr("以降すべてに適用(&A)"); }

QString MessageCaption(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QTr("エラー");
        case MessageKind::Warning:
            return QTr("警告");
        case MessageKind::Information:
            return QTr("情報");
        case MessageKind::Confirmation:
            return QTr("確認");
    }
    return QString();
}

QString QtLineBreaks(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QString QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses of the description; "*.*" there would hide
        // files without a dot, so the patterns are given as Qt expects them.
        const int open = description.lastIndexOf(QLatin1Char('('));
        if (open > 0) description = description.left(open);
        QString qtPatterns = patterns;
        if (qtPatterns.trimmed() == QLatin1String("*.*")) qtPatterns = QStringLiteral("*");
        filters << description + QLatin1String(" (") + qtPatterns + QLatin1Char(')');
    }
    return filters.join(QLatin1String(";;"));
}

void QtDialogs::ShowError(QWidget* parent, const QString& text) {
    ShowOk(parent, MessageKind::Error, text);
}
void QtDialogs::ShowWarning(QWidget* parent, const QString& text) {
    ShowOk(parent, MessageKind::Warning, text);
}
void QtDialogs::ShowInformation(QWidget* parent, const QString& text) {
    ShowOk(parent, MessageKind::Information, text);
}
DialogAnswer QtDialogs::AskYesNo(QWidget* parent, const QString& text) {
    return Ask(parent, text, false);
}
DialogAnswer QtDialogs::AskYesNoCancel(QWidget* parent, const QString& text) {
    return Ask(parent, text, true);
}
DialogAnswer QtDialogs::AskYesNoCancelForAll(QWidget* parent, const QString& text, bool& forAll) {
    return Ask(parent, text, true, &forAll);
}

namespace {

// The size the user last gave a file or folder dialog; empty until then.
QSize rememberedSize;

// Widths of what the detail view's columns beside the name show at most, in the forms the file
// system model writes them: the size, the kind, the date.
int WidestSample(const QFontMetrics& metrics, int column) {
    const QLocale locale = QLocale::system();
    QStringList samples;
    switch (column) {
        case 1:
            samples << locale.formattedDataSize(Q_INT64_C(1023) * 1024 * 1024 * 1024)
                    << locale.formattedDataSize(1023) << locale.formattedDataSize(1023 * 1024);
            break;
        case 2:
            samples << QStringLiteral("Folder") << QStringLiteral("フォルダー");
            break;
        default:
            samples << locale.toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58, 58)),
                                       QLocale::ShortFormat);
            break;
    }
    int widest = 0;
    for (const QString& sample : samples) widest = qMax(widest, metrics.horizontalAdvance(sample));
    return widest;
}

// The columns beside the name as wide as what they show (a sample of the widest, and the rows
// of the folder once it has been read), so that no size or date is cut; the name takes the rest
// of the view, however wide the user makes the dialog. A column the user made wider stays so.
void FitColumns(QTreeView& view) {
    QHeaderView* header = view.header();
    const QAbstractItemModel* model = view.model();
    if (header->count() < 4 || model == nullptr) return;
    const QFontMetrics metrics(view.font());
    // The cell's margins and the header's sort arrow.
    const int room = metrics.height() + 8;
    // The widest texts of the rows shown (a folder of thousands is judged by its first ones).
    int shown[4] = {0, 0, 0, 0};
    const QModelIndex root = view.rootIndex();
    const int rows = qMin(model->rowCount(root), 1000);
    for (int row = 0; row < rows; ++row) {
        for (int column = 1; column < 4; ++column) {
            const QString text = model->index(row, column, root).data().toString();
            shown[column] = qMax(shown[column], metrics.horizontalAdvance(text));
        }
    }
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        const int needed = qMax(WidestSample(metrics, column), shown[column]) + room;
        if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
    }
}

// The places beside the folder ("コンピューター", the home folder) as wide as their names.
void FitSidebar(QFileDialog& dialog) {
    auto* sidebar = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (sidebar == nullptr || splitter == nullptr || splitter->count() != 2 ||
        sidebar->model() == nullptr)
        return;
    const QFontMetrics metrics(sidebar->font());
    int widest = 0;
    for (int row = 0; row < sidebar->model()->rowCount(); ++row)
        widest = qMax(widest,
                      metrics.horizontalAdvance(sidebar->model()->index(row, 0).data().toString()));
    const int wanted = widest + sidebar->iconSize().width() + 3 * metrics.height();
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() != 2 || sizes[0] >= wanted) return;
    splitter->setSizes({wanted, qMax(0, sizes[0] + sizes[1] - wanted)});
}

// Fits the columns when the dialog shows and again when its folder has been read.
class ColumnFitter : public QObject {
  public:
    ColumnFitter(QFileDialog& dialog, QTreeView& view) : QObject(&dialog), view_(view) {
        dialog.installEventFilter(this);
        if (auto* model = dialog.findChild<QFileSystemModel*>())
            connect(model, &QFileSystemModel::directoryLoaded, this, [this] { FitColumns(view_); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            FitColumns(view_);
            FitSidebar(static_cast<QFileDialog&>(*parent()));
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QTreeView& view_;
};

// Qt's own dialog opens small enough to cut the sizes and dates ("453…tes"); it opens at the
// size the user last gave one, or at one where the name, size, kind and date show whole. (A
// desktop's own dialog keeps its own size.)
void SizeFileDialog(QFileDialog& dialog) {
    dialog.setSizeGripEnabled(true);
    const int line = dialog.fontMetrics().height();
    dialog.resize(rememberedSize.isValid() ? rememberedSize : QSize(line * 52, line * 31));
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        new ColumnFitter(dialog, *view);
}

// Centred over the window it serves, inside that window's screen: a window manager that places
// a dialog by its own rule would put one larger than its owner at the screen's corner.
void PlaceOverOwner(QDialog& dialog) {
    QWidget* owner = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
    if (owner == nullptr || !owner->isVisible()) return;
    QRect place(QPoint(), dialog.size());
    place.moveCenter(owner->frameGeometry().center());
    if (const QScreen* screen = owner->screen()) {
        const QRect free = screen->availableGeometry();
        place.moveLeft(qMax(free.left(), qMin(place.left(), free.right() + 1 - place.width())));
        place.moveTop(qMax(free.top(), qMin(place.top(), free.bottom() + 1 - place.height())));
    }
    dialog.move(place.topLeft());
}

int ExecSized(QFileDialog& dialog) {
    SizeFileDialog(dialog);
    PlaceOverOwner(dialog);
    const int result = dialog.exec();
    rememberedSize = dialog.size();
    return result;
}

// Starts the dialog where the state's last name points, and takes the choice back into the state.
bool RunFileDialog(QFileDialog& dialog, FileDialogState& state) {
    const QString start = StartPath(state);
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        dialog.setDirectory(info.isDir() ? start : info.absolutePath());
        if (!info.isDir()) dialog.selectFile(info.fileName());
    }
    if (ExecSized(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    state.files = dialog.selectedFiles();
    state.fileName = state.files.first();
    return true;
}

}  // namespace

bool QtDialogs::ExecuteOpen(QWidget* parent, FileDialogState& state) {
    QFileDialog dialog(parent, state.title, QString(), QtNameFilters(state.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(state.allowMultiSelect ? QFileDialog::ExistingFiles
                                              : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    return RunFileDialog(dialog, state);
}

bool QtDialogs::ExecuteSave(QWidget* parent, FileDialogState& state) {
    QFileDialog dialog(parent, state.title, QString(), QtNameFilters(state.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(state.defaultExtension);
    // The program asks its own overwrite question when it writes; Qt's would be a second one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    return RunFileDialog(dialog, state);
}

std::optional<QString> QtDialogs::BrowseForFolder(QWidget* parent, const QString& title,
                                                  const QString& initialDir) {
    QFileDialog dialog(parent, title, initialDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (ExecSized(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

QSize FileDialogSize() { return rememberedSize; }

void SetFileDialogSize(const QSize& size) { rememberedSize = size; }

}  // namespace partivo::gui
