// The window's own colours keep their text readable under a dark desktop
// palette: every caption and label has a contrast of at least 4.5 : 1 (WCAG
// 2, level AA) with the ground it is drawn on.

#include "form_fixture.h"

#include "widgets/panel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QToolButton>

#include <cmath>

namespace {

// WCAG 2's relative luminance and contrast ratio, written out here from the
// standard's formulas.
double Luminance(const QColor& c)
{
    auto channel = [](int value) {
        const double s = value / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark desktop palette, as dark themes set it: light text on dark grounds.
QPalette DarkPalette()
{
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor text(235, 235, 235);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Base, QColor(35, 35, 35));
        dark.setColor(group, QPalette::AlternateBase, window);
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::Button, window);
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    return dark;
}

// The colour of the ground a widget's text lies on: its own when it fills
// its background, else that of the nearest ancestor that does.
QColor Ground(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->autoFillBackground())
            return w->palette().color(w->backgroundRole());
    }
    return widget->palette().color(QPalette::Window);
}

} // namespace

class TestPalette : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<FormFixture> m_fixture;
    QPalette m_desktop;

private slots:
    void initTestCase()
    {
        m_desktop = QApplication::palette();
        QApplication::setPalette(DarkPalette());
        m_fixture = std::make_unique<FormFixture>(m_dir.path(), true);
    }
    void cleanupTestCase()
    {
        m_fixture.reset();
        QApplication::setPalette(m_desktop);
    }

    // Labels, captions, check boxes and radio buttons: text on their ground;
    // buttons with a caption: their text on their button face. On every tab.
    void textKeepsItsContrast()
    {
        TForm1& form = *m_fixture->form;
        int checked = 0;
        QStringList failures;
        for (int tab = 0; tab < form.PageControl1->count(); ++tab) {
            form.PageControl1->setCurrentIndex(tab);
            for (QWidget* widget : form.findChildren<QWidget*>()) {
                if (!widget->isVisible())
                    continue;
                QColor text;
                QColor ground;
                if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
                    text = label->palette().color(label->foregroundRole());
                    ground = Ground(label);
                } else if (auto* box = qobject_cast<QAbstractButton*>(widget); box && !box->text().isEmpty()) {
                    auto* button = qobject_cast<QToolButton*>(widget);
                    const bool onFace = button != nullptr && !button->autoRaise();
                    text = box->palette().color(onFace ? QPalette::ButtonText : QPalette::WindowText);
                    ground = onFace ? box->palette().color(QPalette::Button) : Ground(box);
                } else {
                    continue;
                }
                ++checked;
                const double contrast = Contrast(text, ground);
                if (contrast < 4.5) {
                    failures << QStringLiteral("%1 \"%2\": %3 on %4, %5")
                                    .arg(widget->objectName(), widget->property("text").toString(), text.name(),
                                        ground.name())
                                    .arg(contrast, 0, 'f', 2);
                }
            }
        }
        QVERIFY(checked > 20);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
    }

    // The selected tab's caption lies on the window's colour, the others'
    // on the button face; the style may draw either with either text role.
    void tabCaptionsKeepTheirContrast()
    {
        const QPalette tabs = m_fixture->form->PageControl1->tabBar()->palette();
        for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::ButtonText}) {
            for (const QPalette::ColorRole ground : {QPalette::Window, QPalette::Button})
                QVERIFY(Contrast(tabs.color(text), tabs.color(ground)) >= 4.5);
        }
    }

    // The calendar's day colours and its ordinary days on its ground.
    void calendarDaysKeepTheirContrast()
    {
        const QCalendarWidget* calendar = m_fixture->form->Calendar1;
        const QColor ground = calendar->palette().color(QPalette::Base);
        QVERIFY(Contrast(calendar->palette().color(QPalette::Text), ground) >= 4.5);
        const QColor saturday = calendar->weekdayTextFormat(Qt::Saturday).foreground().color();
        QVERIFY2(Contrast(saturday, ground) >= 4.5, qPrintable(saturday.name() + " on " + ground.name()));
    }

    // A swatch's caption follows its colour: a colour chosen later keeps it
    // readable. Contrasts by hand: black on pure red 5.25, white 4.00.
    void swatchCaptionFollowsItsColour_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("caption");
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("pure red") << QColor(255, 0, 0) << QColor(Qt::black);
        QTest::newRow("navy") << QColor(0, 0, 128) << QColor(Qt::white);
        QTest::newRow("silver") << QColor(192, 192, 192) << QColor(Qt::black);
    }
    void swatchCaptionFollowsItsColour()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, caption);
        Panel* swatch = m_fixture->form->Panel10;
        swatch->SetColor(colour);
        QCOMPARE(swatch->palette().color(QPalette::WindowText), caption);
    }
};

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
