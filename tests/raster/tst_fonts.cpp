// The faces the program asks for by name resolve to their stand-ins, and
// to something usable when a stand-in is missing.

#include "raster/fonts.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QTest>

// Qt Test runs the slots in declaration order, so moving the fallback check below a slot that
// loads fonts would cost it its empty starting state.
class TestFonts : public QObject {
    Q_OBJECT
private slots:
    // Runs first: nothing loaded yet, as on a machine without fonts-wine.
    void missingFontDirectoryFallsBack()
    {
        // A directory that does not exist gives an empty list.
        QVERIFY(LoadApplicationFonts(QStringLiteral("/nonexistent/fonts")).isEmpty());
        const QStringList latin {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")};
        for (const QString& family : {kTextFontFamily, kFormFontFamily}) {
            QFont font(family);
            font.setBold(true);
            // QFontInfo reports the family actually matched, not the one requested; which of the
            // accepted families that is depends on the fonts installed.
            QVERIFY2(latin.contains(QFontInfo(font).family()), qPrintable(QFontInfo(font).family()));
        }
        const QStringList hangul {QStringLiteral("Dotum"), QStringLiteral("NanumGothic"),
            QStringLiteral("Noto Sans CJK KR"), QStringLiteral("DejaVu Sans")};
        const QString resolved = QFontInfo(QFont(kHangulFontFamily)).family();
        QVERIFY2(hangul.contains(resolved), qPrintable(resolved));
    }

    void wineFacesStandInForTahoma()
    {
        // The bold file stands for the whole package; without it the test is skipped, not failed.
        if (!QFileInfo::exists(kWineFontDir + QStringLiteral("/tahomabd.ttf"))) {
            QSKIP("fonts-wine is not installed");
        }
        const QStringList loaded = LoadApplicationFonts();
        QCOMPARE(loaded.size(), 3);
        // A repeated call must return the same three entries, neither an empty list nor a doubled
        // one.
        QCOMPARE(LoadApplicationFonts(), loaded); // once per directory

        QFont bold(kTextFontFamily);
        bold.setBold(true);
        bold.setPixelSize(20);
        QCOMPARE(QFontInfo(bold).family(), QStringLiteral("Tahoma"));
        // The style name is compared too, so a regular face answering the bold request fails.
        QCOMPARE(QFontInfo(bold).styleName(), QStringLiteral("Bold"));
        QFont regular(kTextFontFamily);
        QCOMPARE(QFontInfo(regular).family(), QStringLiteral("Tahoma"));
        QVERIFY(!QFontInfo(regular).bold());
        QCOMPARE(QFontInfo(QFont(kFormFontFamily, 8)).family(), QStringLiteral("MS Sans Serif"));
    }

    void hangulListsUseNanumGothic()
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/share/fonts/truetype/nanum/NanumGothic.ttf"))) {
            QSKIP("fonts-nanum is not installed");
        }
        // No load call here: the skip above looks for the face among the system's fonts.
        QFont font(kHangulFontFamily);
        font.setPixelSize(12);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("NanumGothic"));
        QCOMPARE(QFontInfo(font).pixelSize(), 12);
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
