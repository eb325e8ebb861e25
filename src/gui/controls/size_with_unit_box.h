// A number and its unit side by side: the spin edit and the B / KB / MB / GB list that the size
// fields of the pages, the memory option and the preset editor all use. The box itself paints
// nothing; its two controls keep their own names, so that they are found as before.
#pragma once

#include <cstdint>

#include <QWidget>

class QComboBox;
class TWinSpinEdit;

class TSizeWithUnitBox : public QWidget {
    Q_OBJECT
  public:
    // units: how many of B, KB, MB, GB the list offers (3 for the memory option).
    TSizeWithUnitBox(QWidget* parent, const QString& numberName, const QString& unitName,
                     int units = 4);

    // The number at (x, y) numberWidth wide, the list at (unitX, y) unitWidth wide, both in the
    // parent's coordinates and 22 pixels high.
    // The names a screen reader says: what the number is, and 単位 for the unit list.
    void NameFor(const QString& what);
    void Place(int x, int y, int numberWidth, int unitX, int unitWidth);

    // The number's bounds and value, and the unit shown (0 B ... 3 GB).
    void Set(int64_t minimum, int64_t maximum, int64_t value, int unit);

    TWinSpinEdit* Number() const { return number_; }
    QComboBox* Unit() const { return unit_; }

  private:
    TWinSpinEdit* number_;
    QComboBox* unit_;
};
