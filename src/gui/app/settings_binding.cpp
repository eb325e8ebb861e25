/*
 * Copies option values between a Settings record and the widgets below a given page, driven by one
 * table that pairs a control's object name with a pointer to a Settings member. LoadControls and
 * SaveControls walk the table from top to bottom, look each name up under the page and hand the
 * control found to Load or Save, which choose the accessor by the control's class. Names not found
 * are skipped, so several pages can share the table and fill one record between them. Nothing is
 * kept between calls.
 */
#include "gui/app/settings_binding.h"

#include <string>
#include <variant>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include "core/app/settings.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"

namespace partivo::gui {

namespace {

using Field =
    std::variant<bool Settings::*, int Settings::*, int64_t Settings::*, std::string Settings::*>;

// The member's type must suit the control's class: bool for a check box, int for a combo box or
// radio group, int64_t for a spin edit or list, std::string for a line edit. The compiler does not
// check the pairing; a wrong one makes std::get throw std::bad_variant_access when the row is
// used.
struct Binding {
    // Compared with the widget's objectName, so renaming a control without its row silently stops
    // its option from being loaded and saved.
    const char* control;
    Field field;
};

// The warnings come before the deletion options, so a stored deletion option shows its warning
// once at start-up while warnings are on.
const Binding kBindings[] = {
    {"chkStayOnTop", &Settings::StayOnTop},
    {"chkMakeBat", &Settings::MakeBat},
    {"speMemSize", &Settings::UseMem},
    {"cboMemSize", &Settings::UseMemCount},
    {"speCutCount2", &Settings::CutNCount},
    {"speCutSize3", &Settings::CutHurfSize},
    {"cboCutHurf", &Settings::CutHurfCount},
    {"rgSet1", &Settings::CutNormalType},
    {"lstCutSize1List", &Settings::CutNormalListIndex},
    {"chkDriveSpace", &Settings::CutNormalDriveSpace},
    {"rgSet3", &Settings::CutHurfType},
    {"rgSet5", &Settings::LineSplitType},
    {"speLineSize5", &Settings::LineSplitSize},
    {"cboLineSize5", &Settings::LineSplitSizeUnit},
    {"speLineCount5", &Settings::LineSplitLines},
    {"speLinePieces5", &Settings::LineSplitCount},
    {"chkLineCsv5", &Settings::LineSplitCsv},
    {"chkLineHeader5", &Settings::LineSplitHeader},
    {"cboExtFormat", &Settings::ExtFormat},
    {"speExtInit", &Settings::ExtInit},
    {"chkUseDefaultDir", &Settings::UseDefaultDir},
    {"txtDefaultDir", &Settings::DefaultDir},
    {"chkMakeCombineData", &Settings::MakeCombineData},
    {"chkMakeChecksum", &Settings::MakeChecksum},
    {"chkMakeScript", &Settings::MakeScript},
    {"chkMakeRecovery", &Settings::MakeRecovery},
    {"speRecoveryPieces", &Settings::RecoveryPieces},
    {"chkKeepExtension", &Settings::KeepExtension},
    {"txtEachCommand", &Settings::EachCommand},
    {"chkEachCommand", &Settings::EachCommandOn},
    {"chkEachThenDelete", &Settings::EachThenDelete},
    {"chkShowWarning", &Settings::ShowWarning},
    {"chkAfterDelete", &Settings::CutAfterDelete},
    {"chkAfterDeletePlus", &Settings::CombineAfterDelete},
    {"cboLanguage", &Settings::Language},
};

// A stored line index: -1 selects nothing, an index past the list the first line.
void LoadListIndex(QListWidget& list, int64_t index) {
    // Holds the list's signals back until the function returns, in both branches.
    const QSignalBlocker blocker(&list);
    if (index < 0) {
        list.setCurrentRow(-1);
        list.clearSelection();
    } else {
        // The list must be filled before this runs: with 5 lines, index 4 selects the last and 7
        // falls back to row 0. The comparison comes before the cast, so a huge stored number is
        // never narrowed to int.
        list.setCurrentRow(index >= list.count() ? 0 : static_cast<int>(index));
    }
}

void Load(QObject& control, const Settings& s, const Field& field) {
    if (auto* box = qobject_cast<QCheckBox*>(&control)) {
        // toggled is emitted only when the state changes, so a stored value equal to the box's
        // present state runs no click reaction.
        box->setChecked(s.*std::get<bool Settings::*>(field));
    } else if (auto* spin = qobject_cast<TWinSpinEdit*>(&control)) {
        spin->SetValue(s.*std::get<int64_t Settings::*>(field));
    } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        combo->setCurrentIndex(s.*std::get<int Settings::*>(field));
    } else if (auto* group = qobject_cast<TXPRadioGroup*>(&control)) {
        group->SetItemIndex(s.*std::get<int Settings::*>(field));
    } else if (auto* list = qobject_cast<QListWidget*>(&control)) {
        LoadListIndex(*list, s.*std::get<int64_t Settings::*>(field));
    } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        edit->setText(QString::fromStdString(s.*std::get<std::string Settings::*>(field)));
    }
}

// The branches mirror those of Load; a control of none of these classes leaves its member as it
// was.
void Save(QObject& control, Settings& s, const Field& field) {
    if (auto* box = qobject_cast<QCheckBox*>(&control)) {
        s.*std::get<bool Settings::*>(field) = box->isChecked();
    } else if (auto* spin = qobject_cast<TWinSpinEdit*>(&control)) {
        s.*std::get<int64_t Settings::*>(field) = spin->ClampValue(spin->Value());
    } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        s.*std::get<int Settings::*>(field) = combo->currentIndex();
    } else if (auto* group = qobject_cast<TXPRadioGroup*>(&control)) {
        s.*std::get<int Settings::*>(field) = group->ItemIndex();
    } else if (auto* list = qobject_cast<QListWidget*>(&control)) {
        // The selection decides, not the current row, which can remain set when nothing is
        // selected; -1 is what LoadListIndex turns back into no selection.
        s.*std::get<int64_t Settings::*>(field) =
            list->selectedItems().isEmpty() ? -1 : list->currentRow();
    } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        s.*std::get<std::string Settings::*>(field) = edit->text().toStdString();
    }
}

}  // namespace

void LoadControls(QWidget& page, const Settings& settings) {
    for (const Binding& binding : kBindings) {
        if (auto* control = page.findChild<QObject*>(QLatin1String(binding.control)))
            Load(*control, settings, binding.field);
    }
}

// Overwrites only the members whose controls are found under page; the others keep what the caller
// put there.
void SaveControls(const QWidget& page, Settings& settings) {
    for (const Binding& binding : kBindings) {
        if (auto* control = page.findChild<QObject*>(QLatin1String(binding.control)))
            Save(*control, settings, binding.field);
    }
}

}  // namespace partivo::gui
