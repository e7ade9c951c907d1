// The window's keyboard: each shortcut does what its control does, and Tab
// reaches every control.

#include "form_fixture.h"

#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"

#include <QClipboard>
#include <QFileDialog>
#include <QLayout>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

enum class Effect {
    SaveDialog, // the "Save as..." dialog opens
    Copied, // the page is on the clipboard
    NotCopied, // the clipboard is left as it was
    Zoom, // the zoom edit shows `zoom`
    Closed, // the window closed
    FullScreen, // full screen on, and off again on a second press
};

} // namespace

Q_DECLARE_METATYPE(Effect)

class TestKeys : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<FormFixture> m_fixture;

    TForm1& Form() { return *m_fixture->form; }

    // The photo's page, 2090 x 1390 with its border (65 pixels, a thirtieth
    // of the width, on each side), in a view of 600 x 400.
    void OpenPage()
    {
        Form().ImgView->setFixedSize(600, 400);
        Form().layout()->activate();
        QVERIFY(Form().OpenPath(m_dir.filePath("photo.jpg")));
        QCOMPARE(Form().ImgView->Layers().Canvas().size(), QSize(2090, 1390));
    }

private slots:
    void initTestCase() { QVERIFY(WriteTestJpeg(m_dir.filePath("photo.jpg"), {1960, 1260}, Qt::darkCyan)); }
    void init()
    {
        m_fixture = std::make_unique<FormFixture>(m_dir.path(), true);
        QApplication::setActiveWindow(&Form());
        QVERIFY(QTest::qWaitForWindowActive(&Form()));
    }
    void cleanup() { m_fixture.reset(); }

    void shortcut_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("focus"); // the control with the focus
        QTest::addColumn<bool>("withPage");
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<int>("zoom");
        const Qt::KeyboardModifier ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+S save as") << (ctrl | Qt::Key_S) << "FileListBox1" << true << Effect::SaveDialog << 0;
        QTest::newRow("Ctrl+C in the view") << (ctrl | Qt::Key_C) << "ImgView" << true << Effect::Copied << 0;
        QTest::newRow("Ctrl+C in a check box") << (ctrl | Qt::Key_C) << "CheckBox7" << true << Effect::NotCopied << 0;
        // From the page's 30 % by a step of ten points.
        QTest::newRow("Ctrl+plus") << (ctrl | Qt::Key_Plus) << "ImgView" << false << Effect::Zoom << 40;
        QTest::newRow("Ctrl+equal") << (ctrl | Qt::Key_Equal) << "FileListBox1" << false << Effect::Zoom << 40;
        QTest::newRow("Ctrl+minus") << (ctrl | Qt::Key_Minus) << "ImgView" << false << Effect::Zoom << 20;
        QTest::newRow("Ctrl+0 100 %") << (ctrl | Qt::Key_0) << "ImgView" << true << Effect::Zoom << 100;
        QTest::newRow("Ctrl+0 without a page") << (ctrl | Qt::Key_0) << "ImgView" << false << Effect::Zoom << 30;
        // round(600 / 2090 * 97) = round(27.85).
        QTest::newRow("Ctrl+9 fit width") << (ctrl | Qt::Key_9) << "ImgView" << true << Effect::Zoom << 28;
        QTest::newRow("Ctrl+Q quit") << (ctrl | Qt::Key_Q) << "FileListBox1" << false << Effect::Closed << 0;
        QTest::newRow("F11 full screen") << QKeyCombination(Qt::Key_F11) << "ImgView" << false << Effect::FullScreen
                                         << 0;
    }

    void shortcut()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, focus);
        QFETCH(bool, withPage);
        QFETCH(Effect, effect);
        QFETCH(int, zoom);
        if (withPage)
            OpenPage();
        QCOMPARE(Form().PSEdit1->Value(), 30);
        auto* target = Form().findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        const QImage marker(3, 3, QImage::Format_RGB32);
        QGuiApplication::clipboard()->setImage(marker);
        auto press = [&] { QTest::keyClick(target, key.key(), key.keyboardModifiers()); };
        press();
        switch (effect) {
        case Effect::SaveDialog:
            QTRY_VERIFY(Form().sa->isVisible());
            Form().sa->reject();
            break;
        case Effect::Copied:
            QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(2090, 1390));
            break;
        case Effect::NotCopied:
            QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(3, 3));
            break;
        case Effect::Zoom:
            QCOMPARE(Form().PSEdit1->Value(), zoom);
            QCOMPARE(Form().ImgView->Scale(), zoom / 100.0f);
            break;
        case Effect::Closed:
            QTRY_VERIFY(!Form().isVisible());
            break;
        case Effect::FullScreen:
            QTRY_VERIFY(Form().windowState() & Qt::WindowFullScreen);
            press();
            QTRY_VERIFY(!(Form().windowState() & Qt::WindowFullScreen));
            break;
        }
    }

    // Space on a swatch or on the pattern chooser does what a click does:
    // opens the colour dialog or the picture dialog.
    void clickKeysOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("border colour, Space") << "Panel10" << int(Qt::Key_Space) << "cd";
        QTest::newRow("date stamp colour, Return") << "Panel5" << int(Qt::Key_Return) << "cd";
        QTest::newRow("pattern, Space") << "Image327" << int(Qt::Key_Space) << "op";
    }
    void clickKeysOpenTheirDialogs()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, dialog);
        auto* target = Form().findChild<QWidget*>(control);
        auto* box = Form().findChild<QDialog*>(dialog);
        QVERIFY(target && box);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // The dialogs run modally: the check runs inside their loop.
        bool shown = false;
        QTimer::singleShot(0, box, [box, &shown] {
            shown = box->isVisible();
            box->reject();
        });
        QTest::keyClick(target, Qt::Key(key));
        QTRY_VERIFY(shown);
    }

    // The keys stop at the zoom edit's ends, as its slider does.
    void zoomKeysStopAtTheEnds()
    {
        Form().PSEdit1->SetValue(15);
        QTest::keyClick(Form().ImgView, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(Form().PSEdit1->Value(), 10);
        Form().PSEdit1->SetValue(605);
        QTest::keyClick(Form().ImgView, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(Form().PSEdit1->Value(), 610);
    }

    // Tab from the view goes round every enabled, visible control of the
    // toolbar and of the tab shown, buttons included, and back.
    void tabReachesEveryControl_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("controls");
        // Of the two radio buttons Tab reaches the group; the arrow keys move
        // between them.
        const QStringList toolbar {
            "CheckBox4", "RadioButton1|RadioButton2", "Panel10", "Image327", "GaugeBar1", "SpeedButton3"};
        QTest::newRow("Layers") << 0
                                << toolbar
                + QStringList {"PSEdit1", "PSEdit2", "SpeedButton7", "SpeedButton18", "SpeedButton5"};
        QTest::newRow("Run") << 1
                             << toolbar
                + QStringList {"SpeedButton8", "SpeedButton1", "SpeedButton2", "SpeedButton4", "DriveComboBox1",
                    "DirectoryListBox2", "ComboBox3", "CheckBox7", "Panel5", "CheckBox8", "Panel50", "FileListBox1"};
        QTest::newRow("Calendar") << 2
                                  << toolbar
                + QStringList {"Calendar1", "SpeedButton12", "SpeedButton13", "Panel22", "Panel24", "Panel25",
                    "Panel27", "Panel28", "Panel29", "Panel34", "ComboBox1", "ComboBox2", "SpeedButton9"};
    }
    void tabReachesEveryControl()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, controls);
        Form().PageControl1->setCurrentIndex(tab);
        Form().ImgView->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), Form().ImgView);
        QStringList reached;
        for (int step = 0; step < 100; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (focus == Form().ImgView)
                break;
            // A composite control's inner part (Qt's own "qt_" names) stands
            // for the control.
            for (QWidget* w = focus; w != nullptr && w != &Form(); w = w->parentWidget()) {
                if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) {
                    reached << w->objectName();
                    break;
                }
            }
        }
        QCOMPARE(QApplication::focusWidget(), Form().ImgView);
        for (const QString& control : controls) {
            const QStringList either = control.split('|');
            QVERIFY2(std::any_of(either.begin(), either.end(), [&](const QString& c) { return reached.contains(c); }),
                qPrintable(control + " not in " + reached.join(' ')));
        }
        QVERIFY2(
            reached.contains("PageControl1") || reached.contains("qt_tabwidget_tabbar"), qPrintable(reached.join(' ')));
    }
};

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
