// The normal split page: pieces of a chosen size, taken from the preset list (the built-in
// media and the user's presets, edited through the preset editor), from the space of a file
// system, or typed as a number and unit.
#pragma once

#include <cstdint>
#include <vector>

#include "core/io/inifile.h"
#include "core/presets/cut_sizes.h"
#include "gui/split/split_page.h"

class QAction;
class QCheckBox;
class QComboBox;
class QListWidget;
class QMenu;
class TWinSpinEdit;
class TXPRadioGroup;
class TfrmCutSize;
class TmDriveBox;

namespace partivo {
struct Settings;
}

namespace partivo::gui {

class NormalSplitPage : public SplitPage {
    Q_OBJECT
  public:
    NormalSplitPage(Session& session, int index);

    // The preset editor of the program; without one the page makes its own at first use.
    void UseCutSizeEditor(TfrmCutSize* editor) { editor_ = editor; }

    void Show() override;

    // The user's presets (cutsize.ini), after the built-in lines of the list.
    const std::vector<typCutSize>& UserCutSizes() const { return userCutSizes_; }
    std::vector<typCutSize>& UserCutSizes() { return userCutSizes_; }
    void LoadPresets(const IniFile& file);
    void SavePresets(IniFile& file) const;

    // Deletes the selected user preset after asking (the menu's delete command).
    void DeletePreset();

    // The list line of a preset, grouped with the locale's thousands separator.
    static QString CutSizeLine(const typCutSize& record);

  protected:
    void SourceChanged() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildSizePanel();
    void BuildPresetMenu();
    void LayOutPanels();
    TfrmCutSize& CutSizeEditor();

    // The size becomes the piece size; the information line shows it while this page is active.
    void SetPieceSize(int64_t size);
    void ModeClicked();
    void ListClicked();
    void DriveChanged();
    void ByteSizeChanged();
    void PresetMenuPopup();
    void AddPreset();
    void AppendPreset(const typCutSize& record);
    void EditPreset();

    TXPRadioGroup* mode_ = nullptr;
    QListWidget* list_ = nullptr;  // select by code with QSignalBlocker: that raises nothing
    QWidget* driveGroup_ = nullptr;
    TmDriveBox* drive_ = nullptr;
    QCheckBox* freeSpace_ = nullptr;
    QLabel* driveNumber_ = nullptr;
    QLabel* driveUnit_ = nullptr;
    QWidget* byteGroup_ = nullptr;
    TWinSpinEdit* byteSize_ = nullptr;
    QComboBox* byteUnit_ = nullptr;
    QMenu* presetMenu_ = nullptr;
    QAction* editPreset_ = nullptr;
    QAction* addPreset_ = nullptr;
    QAction* deletePreset_ = nullptr;

    std::vector<typCutSize> userCutSizes_;
    TfrmCutSize* editor_ = nullptr;
};

}  // namespace partivo::gui
