// The real message boxes, clicked through a timer as a user clicks them: captions, texts,
// icons and the Japanese buttons.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "gui/common/dialogs.h"
#include "gui_test_main.h"
#include "main_fixture.h"

using partivo::testing::MainFixture;
using partivo::testing::ShowAndWait;

namespace {

struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Waits for the next modal message box, notes what it shows and presses the button with
// caption press (or Esc when press is empty).
void AnswerNextBox(SeenBox* seen, const QString& press) {
    QTimer::singleShot(10, [seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            AnswerNextBox(seen, press);
            return;
        }
        seen->caption = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        for (QAbstractButton* button : box->buttons()) seen->buttons << button->text();
        // The style decides the order on screen; what counts is which buttons there are.
        seen->buttons.sort();
        if (press.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == press) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        box->done(0);  // the button was missing; the comparison below fails
    });
}

}  // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT
  private slots:
    void inputErrorOfAnInvalidSource() {
        MainFixture w;
        QVERIFY(ShowAndWait(w.Window()));
        w.Find<QLineEdit>("EditReadFrom1").setText(QStringLiteral("/no/such/movie.avi"));
        SeenBox seen;
        AnswerNextBox(&seen, QStringLiteral("OK"));
        w.ShowInputError(partivo::InputError::SourceNotValid);
        QCOMPARE(seen.caption, QStringLiteral("エラー"));
        QCOMPARE(seen.text, QStringLiteral("ファイル\n/no/such/movie.avi\nは有効ではありません。"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    }

    void warningBox() {
        SeenBox seen;
        AnswerNextBox(&seen, QStringLiteral("OK"));
        partivo::gui::Dialogs::Current().ShowWarning(nullptr, QStringLiteral("一\r\n二"));
        QCOMPARE(seen.caption, QStringLiteral("警告"));
        QCOMPARE(seen.text, QStringLiteral("一\n二"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    }

    void questions() {
        auto& dialogs = partivo::gui::Dialogs::Current();
        SeenBox seen;
        AnswerNextBox(&seen, QStringLiteral("いいえ(&N)"));
        QCOMPARE(dialogs.AskYesNoCancel(nullptr, QStringLiteral("上書きしますか?")),
                 partivo::gui::DialogAnswer::No);
        QCOMPARE(seen.caption, QStringLiteral("確認"));
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.buttons, (QStringList{"いいえ(&N)", "はい(&Y)", "キャンセル"}));

        // Closing the box is Cancel where there is one, No otherwise.
        SeenBox closed;
        AnswerNextBox(&closed, QString());
        QCOMPARE(dialogs.AskYesNoCancel(nullptr, QStringLiteral("?")),
                 partivo::gui::DialogAnswer::Cancel);
        SeenBox closedYesNo;
        AnswerNextBox(&closedYesNo, QString());
        QCOMPARE(dialogs.AskYesNo(nullptr, QStringLiteral("?")), partivo::gui::DialogAnswer::No);
        QCOMPARE(closedYesNo.buttons, (QStringList{"いいえ(&N)", "はい(&Y)"}));
        SeenBox yes;
        AnswerNextBox(&yes, QStringLiteral("はい(&Y)"));
        QCOMPARE(dialogs.AskYesNo(nullptr, QStringLiteral("?")), partivo::gui::DialogAnswer::Yes);
    }
};

PARTIVO_GUI_TEST_MAIN(MessageBoxTest)
#include "tst_message_box.moc"
