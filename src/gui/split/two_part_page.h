// The two-part split page: the source cut in two at an offset counted from its front or back.
#pragma once

#include <cstdint>

#include "gui/split/split_page.h"

class QComboBox;
class TWinSpinEdit;
class TXPRadioGroup;

namespace partivo::gui {

class TwoPartPage : public SplitPage {
    Q_OBJECT
  public:
    TwoPartPage(Session& session, int index);

    void Show() override;

    // What the user asked for: the number, its unit (0 B ... 3 GB) and the side it counts from.
    struct Cut {
        int64_t size = 0;
        int unit = 0;
        bool fromBack = false;
    };
    Cut Inputs() const;

  protected:
    void SourceChanged() override;

  private:
    int64_t FirstSize() const;
    void CutChanged();

    TXPRadioGroup* side_;
    TWinSpinEdit* size_;
    QComboBox* unit_;
};

}  // namespace partivo::gui
