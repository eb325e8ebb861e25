/*
 * Builds a small fixed-size dialog with the emblem, the version, the credit line and a label that
 * acts as a link to the help. The constructor makes the dialog the event filter of that label, and
 * eventFilter turns enter, leave and left-button release into calls of the lblGoHomePage handlers.
 * PaintAddress sets the link's look for both the resting and the hovered state. OK accepts the
 * dialog, while a plain Esc is swallowed in keyPressEvent.
 */
#include "gui/settings/about_window.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

#include "gui/common/show_modal.h"
#include "gui/common/ui_text.h"
#include "gui/settings/help_document.h"

using partivo::gui::QTr;

namespace {

constexpr int kClientWidth = 321;
constexpr int kClientHeight = 106;

}  // namespace

// The emblem lives in the program's resources, so the window shows it without an installation.
// The resources sit in a static library: naming them here keeps the linker from dropping them.
static void InitResources() { Q_INIT_RESOURCE(partivo); }

QString TfrmAbout::LinkText() { return QTr("Partivo のヘルプを開く"); }

QString TfrmAbout::CreditLine() { return QTr("Copyright (C) 2026 Partivo 開発チーム"); }

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    // Has to come before the QPixmap below: a resource path resolves only once its resource is
    // registered, and a failed load gives a null pixmap without stopping anything.
    InitResources();
    setWindowTitle(QTr("Partivoのバージョン"));
    // A fixed dialog border with the system menu only: no minimise, maximise or help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 10, 49, 49);
    Image1->setPixmap(QPixmap(QStringLiteral(":/partivo/partivo-emblem.png")));

    QFont nameFont = font();
    // Pixels rather than points, so the name does not outgrow its 24-pixel-high label on a screen
    // with a higher font DPI.
    nameFont.setPixelSize(18);
    nameFont.setBold(true);
    Label1 = new QLabel(QStringLiteral("Partivo"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(nameFont);
    Label1->setGeometry(74, 10, 84, 24);
    Label2 = new QLabel(QStringLiteral("Ver."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(164, 16, 26, 16);
    lblVersion = new QLabel(QStringLiteral(PARTIVO_VERSION_TEXT), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    // The header row is placed by hand: the name spans x 74 to 158, "Ver." 164 to 190 and the
    // version 192 to 232, so a version text wider than 40 pixels is cut off.
    lblVersion->setGeometry(192, 16, 40, 16);

    Label3 = new QLabel(CreditLine(), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(74, 38, 240, 16);

    lblGoHomePage = new QLabel(LinkText(), this);
    lblGoHomePage->setObjectName(QStringLiteral("lblGoHomePage"));
    lblGoHomePage->setGeometry(74, 56, 170, 16);
    lblGoHomePage->setToolTip(QTr("ブラウザでヘルプを表示"));
    lblGoHomePage->installEventFilter(this);
    PaintAddress(Qt::blue, false);

    // Every label lies on the window's own background.
    for (QLabel* label : {Image1, Label1, Label2, lblVersion, Label3, lblGoHomePage}) {
        label->setAutoFillBackground(false);
    }

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Ends at x 313 and y 100, which leaves 8 pixels to the right and 6 below within the 321 by
    // 106 client area.
    Button1->setGeometry(238, 76, 75, 24);
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TfrmAbout::Button1Click);
}

void TfrmAbout::ShowModalOver(QWidget* owner) {
    Button1->setFocus();
    // The namespace is spelled out because the bare name would find this one-argument member
    // instead.
    partivo::gui::ShowModalOver(*this, owner);
}

// Works on copies of the label's palette and font, so everything but the text colour and the
// underline stays as it was.
void TfrmAbout::PaintAddress(const QColor& color, bool underline) {
    QPalette palette = lblGoHomePage->palette();
    palette.setColor(QPalette::WindowText, color);
    lblGoHomePage->setPalette(palette);
    QFont addressFont = lblGoHomePage->font();
    addressFont.setUnderline(underline);
    lblGoHomePage->setFont(addressFont);
}

void TfrmAbout::lblGoHomePageMouseEnter() {
    PaintAddress(Qt::red, true);
    lblGoHomePage->setCursor(Qt::PointingHandCursor);
}

void TfrmAbout::lblGoHomePageMouseLeave() {
    PaintAddress(Qt::blue, false);
    lblGoHomePage->unsetCursor();
}

void TfrmAbout::lblGoHomePageClick() { partivo::gui::OpenHelpDocument(this); }

void TfrmAbout::Button1Click() { accept(); }

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblGoHomePage) {
        switch (event->type()) {
            case QEvent::Enter:
                lblGoHomePageMouseEnter();
                break;
            case QEvent::Leave:
                lblGoHomePageMouseLeave();
                break;
            case QEvent::MouseButtonRelease:
                // The label keeps receiving the mouse after a press on it, even outside its
                // bounds. A release at x 200, beyond its width of 170, therefore opens nothing,
                // which lets the user drag off to cancel.
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                    lblGoHomePage->rect().contains(
                        static_cast<QMouseEvent*>(event)->position().toPoint()))
                    lblGoHomePageClick();
                break;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    // The window has no cancel button: Esc leaves it open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog's own handler would call reject() here. Other keys still reach it, so Enter
        // presses the default button.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
