// The containers of the windows: pages, group boxes and radio groups. They paint with the active
// Qt style and repaint when the style or the palette changes while the program runs.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QList>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>

// A page of a page control.
class TXPTabSheet : public QWidget {
    Q_OBJECT
  public:
    explicit TXPTabSheet(QWidget* parent = nullptr);

  protected:
    void changeEvent(QEvent* event) override;
};

// A framed group with a caption.
class TXPGroupBox : public QGroupBox {
    Q_OBJECT
  public:
    explicit TXPGroupBox(const QString& caption = QString(), QWidget* parent = nullptr);

  protected:
    void changeEvent(QEvent* event) override;
};

// A framed group of radio buttons with one selected index. ItemIndex -1 selects none. Setting
// the index by code brings it into -1 to items − 1 and raises Click when it changes; a pick of
// the user raises Click too.
class TXPRadioGroup : public TXPGroupBox {
    Q_OBJECT
  public:
    explicit TXPRadioGroup(const QString& caption, const QStringList& items,
                           QWidget* parent = nullptr);

    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Count() const { return buttons_.size(); }
    QRadioButton* Button(int index) const { return buttons_.value(index); }

  signals:
    void Click();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowIndex();
    void LayOutButtons();

    QList<QRadioButton*> buttons_;
    QButtonGroup* group_;
    int itemIndex_ = -1;
    bool updating_ = false;
};
