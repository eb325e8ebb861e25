/*
 * Builds a fixed-size dialog in its constructor and runs it modally through ShowModalOver. The
 * number and unit boxes come out of one TSizeWithUnitBox and are kept, like the name box, as
 * public fields for the caller to fill and read. OK and Cancel only end the dialog; nothing here
 * checks the name, so an accepted dialog can hold an empty one.
 */
#include "gui/split/cut_size_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/presets/cut_sizes.h"
#include "gui/common/show_modal.h"
#include "gui/common/ui_text.h"
#include "gui/controls/enter_key.h"
#include "gui/controls/size_with_unit_box.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"

using partivo::gui::QTr;

namespace {
constexpr int kClientWidth = 329;
constexpr int kClientHeight = 105;
}  // namespace

TfrmCutSize::TfrmCutSize(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QTr("分割サイズの追加と編集"));
    // CustomizeWindowHint turns off the default title bar hints, so each wanted part must be
    // listed: title, system menu and close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The children sit at fixed coordinates, so the size must cover them: Cancel ends at 246 + 75
    // = 321 of 329 across and 77 + 24 = 101 of 105 down.
    setFixedSize(kClientWidth, kClientHeight);

    lblModeLabel = new QLabel(QTr("分割サイズの名称とサイズを入力を入力してください。"), this);
    lblModeLabel->setObjectName(QStringLiteral("lblModeLabel"));
    lblModeLabel->setGeometry(8, 6, 313, 16);

    GroupBox2 = new TXPGroupBox(QTr("分割サイズの名称"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, 24, 146, 48);
    txtSizeName = new QLineEdit(GroupBox2);
    txtSizeName->setObjectName(QStringLiteral("txtSizeName"));
    txtSizeName->setGeometry(8, 20, 130, 22);

    GroupBox1 = new TXPGroupBox(QTr("分割サイズ"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(160, 24, 161, 48);
    auto* size = new TSizeWithUnitBox(GroupBox1, QStringLiteral("speCutSizeValue"),
                                      QStringLiteral("cboPower"));
    size->Place(8, 20, 92, 104, 50);
    size->NameFor(QTr("分割サイズ"));
    size->Set(1, partivo::kMaxCutSizeValue, 100, 2);
    speCutSizeValue = size->Number();
    cboPower = size->Unit();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(166, 77, 75, 24);
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnCancel = new QPushButton(QTr("キャンセル"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(246, 77, 75, 24);
    // A focused auto-default button takes over as the dialog's default; with this off, OK stays
    // the default while Cancel has the focus.
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Esc and the close box end the dialog like this button.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Enter presses the focused button, else OK; the number box would otherwise take the key
    // for itself.
    PressOnEnter(*this, *btnOK);

    // Each call places its second widget right after its first, so the pairs must be given in
    // chain order.
    setTabOrder(txtSizeName, speCutSizeValue);
    setTabOrder(speCutSizeValue, cboPower);
    setTabOrder(cboPower, btnOK);
    setTabOrder(btnOK, btnCancel);
}

bool TfrmCutSize::ShowModalOver(QWidget* owner) {
    // Done before the modal call, which returns only once the dialog has ended. The name from the
    // last use is selected, so typing replaces it.
    txtSizeName->setFocus();
    txtSizeName->selectAll();
    return partivo::gui::ShowModalOver(*this, owner) == QDialog::Accepted;
}
