// The page of the split at line ends: the source cut so that no line (no CSV record) is cut,
// at line ends under a size, by a number of lines, or into a number of pieces, perhaps with the
// file's header at the start of every piece.
#pragma once

#include <cstdint>

#include "core/split/line_plan.h"
#include "gui/split/split_page.h"

class QCheckBox;
class QComboBox;
class QWidget;
class TWinSpinEdit;
class TXPRadioGroup;

namespace partivo::gui {

class LinesPage : public SplitPage {
    Q_OBJECT
  public:
    LinesPage(Session& session, int index);

    void Show() override;

    // What the user asked for, as the engine takes it.
    struct Cut {
        LineSplitSettings lines;
        int64_t pieceSize = 0;   // UnderSize: the number times its unit
        int64_t pieceCount = 2;  // Equal
    };
    Cut Inputs() const;

  protected:
    void SourceChanged() override;

  private:
    void ModeChanged();
    void CutChanged();

    TXPRadioGroup* mode_;
    // One field per mode in one place: the mode shows its own, and each keeps its value.
    QWidget* sizePanel_;
    QWidget* linesPanel_;
    QWidget* piecesPanel_;
    TWinSpinEdit* size_;
    QComboBox* unit_;
    TWinSpinEdit* lineCount_;
    TWinSpinEdit* pieceCount_;
    QCheckBox* csv_;
    QCheckBox* header_;
};

}  // namespace partivo::gui
