// The equal split page: the source cut into a number of pieces of one size.
#pragma once

#include <cstdint>

#include "gui/split/split_page.h"

class TWinSpinEdit;

namespace partivo::gui {

class EqualSplitPage : public SplitPage {
    Q_OBJECT
  public:
    EqualSplitPage(Session& session, int index);

    void Show() override;
    // How many pieces the user asked for.
    int64_t PieceCount() const;

  protected:
    void SourceChanged() override;

  private:
    void CountChanged();

    TWinSpinEdit* count_;
};

}  // namespace partivo::gui
