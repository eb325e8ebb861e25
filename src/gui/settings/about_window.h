// The version window: the emblem, the product name and version, the maker's credit line and the
// home page address, which opens in the web browser.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // The maker's home page and credit line, as the window shows them.
    static QString HomePageAddress();
    static QString CreditLine();

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblGoHomePage = nullptr;
    QPushButton* Button1 = nullptr;

    void lblGoHomePageMouseEnter();
    void lblGoHomePageMouseLeave();
    void lblGoHomePageClick();
    void Button1Click();

    // Shows the window modally, centred on owner (when there is one); returns when it closes.
    void ShowModalOver(QWidget* owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void PaintAddress(const QColor& color, bool underline);
};
