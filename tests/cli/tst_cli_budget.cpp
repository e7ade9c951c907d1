// fotavel-cli's share of the machine: control group limits, processors, the
// size a picture's header claims, and the memory budget jobs are admitted
// against.

#include "cli/cli_budget.h"
#include "jpeg/jpeg_fixtures.h"
#include "raster/picture_loader.h"
#include "test_helpers.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. A missing result is written as -1 or as an invalid QSize, so that it compares like any
// other value.
class TestCliBudget : public QObject {
    Q_OBJECT

private slots:
    void cgroupMemoryLimit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("limit"); // -1: none
        QTest::newRow("v2 without limit") << "max\n"_qba << qint64(-1);
        QTest::newRow("v2 limit") << "2147483648\n"_qba << qint64(2147483648);
        // 2^63 - 4096, the v1 figure for "no limit". It fits a signed 64-bit integer, so it parses
        // as a number and has to be recognised as none.
        QTest::newRow("v1 without limit") << "9223372036854771712\n"_qba << qint64(-1);
        QTest::newRow("missing file") << QByteArray() << qint64(-1);
        QTest::newRow("not a number") << "lots\n"_qba << qint64(-1);
    }

    void cgroupMemoryLimit()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, limit);
        const std::optional<std::int64_t> parsed = ParseCgroupMemoryLimit(text.toStdString());
        QCOMPARE(parsed.value_or(-1), limit);
    }

    void cgroupCpuQuota_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("cpus"); // -1: none
        QTest::newRow("v2 without quota") << "max 100000\n"_qba << -1;
        // Quota over period: 150000 / 100000 = 1.5, rounded up to 2. In the next row 0.5 becomes
        // 1, not zero processors.
        QTest::newRow("v2 one and a half, rounded up") << "150000 100000\n"_qba << 2;
        QTest::newRow("v2 half a processor") << "50000 100000\n"_qba << 1;
        // v1 keeps quota and period in two files; the text is both joined by a space, hence the
        // line break in the middle.
        QTest::newRow("v1 without quota") << "-1\n 100000\n"_qba << -1;
        QTest::newRow("v1 four") << "400000\n 100000\n"_qba << 4;
        QTest::newRow("missing files") << " "_qba << -1;
    }

    void cgroupCpuQuota()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, cpus);
        QCOMPARE(ParseCgroupCpuQuota(text.toStdString()).value_or(-1), cpus);
    }

    // The affinity of the calling thread is what the process may use.
    void processorsFollowTheAffinity()
    {
        cpu_set_t old;
        QCOMPARE(sched_getaffinity(0, sizeof old, &old), 0);
        if (CPU_COUNT(&old) < 2)
            QSKIP("needs two processors");
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &old)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
        const int cpus = ProcessCpuCount();
        // The old mask goes back before the count is checked: a failed QCOMPARE returns at once
        // and would leave the thread pinned for later tests.
        QCOMPARE(sched_setaffinity(0, sizeof old, &old), 0);
        QCOMPARE(cpus, 1);
        QVERIFY(ProcessCpuCount() >= 1);
    }

    void memoryLimitIsPositive() { QVERIFY(ProcessMemoryLimit() > 0); }

    void sizeFromHeader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // invalid: none
        QByteArray claim = EncodeImage(GradientImage(16, 16));
        // FF C0 marks the baseline frame header. Two length bytes and a precision byte follow, so
        // the height is at offsets 5 and 6 and the width at 7 and 8, high byte first: 0x2710 =
        // 10000.
        const qsizetype sof = claim.indexOf(QByteArray("\xFF\xC0", 2));
        claim[sof + 5] = char(0x27); // 10000 = 27 10, both sides
        claim[sof + 6] = char(0x10);
        claim[sof + 7] = char(0x27);
        claim[sof + 8] = char(0x10);
        QTest::newRow("a JPEG's claim, not its data") << "claim.jpg" << claim << QSize(10000, 10000);
        // 20 comment segments of 65533 bytes put the frame header past 1 MiB.
        QByteArray late = EncodeImage(GradientImage(30, 20));
        // The length FF FF, 65535, counts its own two bytes and leaves 65533 for text. With its
        // marker a segment takes 65537 bytes, 20 of them 1310740; 1 MiB is 1048576.
        const QByteArray comment = "\xFF\xFE\xFF\xFF"_qba + QByteArray(65533, 'c');
        for (int i = 0; i < 20; ++i)
            late.insert(2, comment);
        QTest::newRow("a JPEG header past the first MiB") << "late.jpg" << late << QSize(30, 20);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // The pixels stay unset, since only the size in the header is compared.
            QImage(40, 24, QImage::Format_RGB32).save(&buffer, "PNG");
        }
        QTest::newRow("a PNG through Qt") << "tile.png" << png << QSize(40, 24);
        QTest::newRow("not a picture") << "notes.jpg"
                                       << "hello"_qba << QSize();
    }

    void sizeFromHeader()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QCOMPARE(PictureSizeFromHeader(dir.filePath(name)).value_or(QSize()), size);
    }

    // Many threads claiming more than fits: never more than the budget is
    // held, a claim above the whole budget still runs (alone), and every
    // claim is admitted.
    void budgetAdmitsWhatFits()
    {
        constexpr std::int64_t kBudget = 1000;
        MemoryBudget budget(kBudget);
        std::atomic<std::int64_t> held = 0;
        std::atomic<std::int64_t> most = 0;
        std::atomic<int> done = 0;
        const auto job = [&](std::int64_t bytes) {
            // The lease is taken before held goes up and ends when job returns, after held goes
            // down, so held counts no bytes that are not leased.
            const MemoryBudget::Lease lease(budget, bytes);
            const std::int64_t now = held += bytes;
            // Raises most to now unless it is already as high. A failed exchange reloads seen, so
            // the loop also ends once another thread has stored at least now.
            for (std::int64_t seen = most; now > seen && !most.compare_exchange_weak(seen, now);) { }
            held -= bytes;
            ++done;
        };
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 50; ++i)
                    job(t == 0 && i == 25 ? 5000 : 300);
            });
        }
        // Destroying the jthreads joins them, so the counters are final below.
        threads.clear();
        QCOMPARE(done.load(), 400);
        // Three claims of 300 fit in 1000, a fourth would make 1200. The single claim of 5000 must
        // be held alone: one 300 beside it would give 5300.
        QCOMPARE(budget.Peak(), std::int64_t(5000));
        QVERIFY(most <= 5000);
    }

    void pageEstimateCoversPhotoAndCanvas()
    {
        // 100 megapixels: the photo and a canvas with the widest border, four
        // bytes a pixel each, are 800 MB; the estimate may not be below.
        QVERIFY(PageMemoryEstimate(QSize(10000, 10000)) >= std::int64_t(4) * 10000 * 10000 + 4 * 10200LL * 10200);
        // A bound from above as well: a tiny picture must stay under 10 MiB.
        QVERIFY(PageMemoryEstimate(QSize(10, 10)) < std::int64_t(10) << 20);
    }
};

QTEST_GUILESS_MAIN(TestCliBudget)
#include "tst_cli_budget.moc"
