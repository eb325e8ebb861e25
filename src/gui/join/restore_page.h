// The special restore page: a combine-data file or a piece list, and the files it would write.
#pragma once

#include <string>

#include "gui/controls/themed_containers.h"

class QLineEdit;
class QTreeWidget;

namespace partivo::gui {

class Session;

class RestorePage : public TXPTabSheet {
    Q_OBJECT
  public:
    explicit RestorePage(Session& session);

    void Show();
    // The data file the restore reads.
    std::string DataFile() const;

  private:
    // What a restore would do with the named file: the files it lists and the information line.
    void Preview();
    void Browse();

    Session& session_;
    QLineEdit* dataFile_;
    QTreeWidget* files_;
};

}  // namespace partivo::gui
