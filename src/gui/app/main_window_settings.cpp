// Page 5: the options that the engines read when they run, help and version. Also the reading
// and writing of partivo.ini and cutsize.ini, and the always-on-top option.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/main_window.h"
#include "controls/themed_containers.h"
#include "controls/win_spin_edit.h"

namespace {

QCheckBox* AddCheckBox(QWidget* parent, const QString& caption, int row, bool checked) {
    auto* box = new QCheckBox(caption, parent);
    box->setGeometry(8, 6 + row * 19, 252, 18);
    box->setChecked(checked);
    return box;
}

}  // namespace

void TfrmMain::BuildSettingsPage() {
    chkMakeBat = AddCheckBox(tbsSetting, QStringLiteral("復元用バッチファイルの作成(&B)"), 0, true);
    chkStayOnTop = AddCheckBox(tbsSetting, QStringLiteral("ウィンドウを常に手前に表示(&T)"), 1, false);
    chkAfterDelete = AddCheckBox(tbsSetting, QStringLiteral("分割後に元ファイルを削除(&F)"), 2, false);
    chkShowWarning = AddCheckBox(tbsSetting, QStringLiteral("設定の警告を表示(&W)"), 3, true);
    chkAfterDeletePlus = AddCheckBox(tbsSetting, QStringLiteral("＋結合後に元ファイルを削除(&P)"), 4, false);
    chkMakeCombineData = AddCheckBox(tbsSetting, QStringLiteral("＋結合で結合元データを作成(&C)"), 5, true);
    chkUseDefaultDir = AddCheckBox(tbsSetting, QStringLiteral("デフォルトの保存先を使う(&D)"), 6, false);

    gbDefaultDir = new TXPGroupBox(QStringLiteral("デフォルトの保存先"), tbsSetting);
    gbDefaultDir->setGeometry(8, 142, 252, 60);
    txtDefaultDir = new QLineEdit(gbDefaultDir);
    txtDefaultDir->setGeometry(8, 26, 206, 22);
    btnDefaultDir = new QPushButton(QStringLiteral("..."), gbDefaultDir);
    btnDefaultDir->setGeometry(218, 26, 24, 22);
    gbDefaultDir->setEnabled(false);

    gbExtSet = new TXPGroupBox(QStringLiteral("分割ファイルの拡張子"), tbsSetting);
    gbExtSet->setGeometry(266, 2, 158, 76);
    auto* formatLabel = new QLabel(QStringLiteral("書式"), gbExtSet);
    formatLabel->setGeometry(8, 24, 40, 16);
    cboExtFormat = new QComboBox(gbExtSet);
    cboExtFormat->addItems({QStringLiteral("0"), QStringLiteral("00"), QStringLiteral("000"), QStringLiteral("0000"),
                            QStringLiteral("00000"), QStringLiteral("000000")});
    cboExtFormat->setCurrentIndex(2);
    cboExtFormat->setGeometry(52, 20, 96, 22);
    auto* initLabel = new QLabel(QStringLiteral("初期値"), gbExtSet);
    initLabel->setGeometry(8, 50, 42, 16);
    speExtInit = new TWinSpinEdit(gbExtSet);
    speExtInit->MinValue = 0;
    speExtInit->MaxValue = 10000;
    speExtInit->SetValue(0);
    speExtInit->setGeometry(52, 46, 96, 22);

    gbMemSizeSet = new TXPGroupBox(QStringLiteral("分割/結合に使用するメモリ"), tbsSetting);
    gbMemSizeSet->setGeometry(266, 82, 158, 56);
    speMemSize = new TWinSpinEdit(gbMemSizeSet);
    speMemSize->MinValue = 1;
    speMemSize->MaxValue = 1024;
    speMemSize->SetValue(100);
    speMemSize->setGeometry(8, 24, 80, 22);
    cboMemSize = new QComboBox(gbMemSizeSet);
    cboMemSize->addItems({QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB")});
    cboMemSize->setCurrentIndex(1);
    cboMemSize->setGeometry(92, 24, 56, 22);

    btnHelp = new QPushButton(QStringLiteral("ヘルプを表示(&H)..."), tbsSetting);
    btnHelp->setGeometry(266, 148, 158, 26);
    btnAbout = new QPushButton(QStringLiteral("バージョン情報(&A)..."), tbsSetting);
    btnAbout->setGeometry(266, 180, 158, 26);
}

// partivo.ini and cutsize.ini into the controls; comes with the settings files.
void TfrmMain::LoadSettings() {}

void TfrmMain::SaveSettings() {}

void TfrmMain::ApplyStayOnTop() {}
