// collect, archive import, list and export, plot, and the erase warning of set-config:
// vernoll-cli against the built-in emulator or vernoll-sim over a pseudo-terminal.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "chart/readings_chart.h"
#include "support/cli_run.h"
#include "support/qt_app.h"

using vernoll::test::cli;
using vernoll::test::CliRun;
using vernoll::test::Sim;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A JSON object's keys in the order the program printed them.
QStringList keysInOrder(const QByteArray& json) {
    QStringList keys;
    static const QRegularExpression key(QStringLiteral("[{,]\"([a-z_]+)\":"));
    for (auto it = key.globalMatch(QString::fromUtf8(json)); it.hasNext();)
        keys << it.next().captured(1);
    return keys;
}

QStringList withArchive(const QString& archive, const QStringList& rest) {
    return QStringList{QStringLiteral("--archive"), archive, QStringLiteral("--json")} + rest;
}

CliRun collect(const QString& archive) {
    return cli(QStringList{QStringLiteral("--fast-waits"), QStringLiteral("--simulate"),
                           QStringLiteral("20500")} +
               withArchive(archive, {QStringLiteral("collect")}));
}

}  // namespace

// Collecting again stores nothing new; the archive then lists, exports and draws what it holds.
TEST(CliArchive, CollectKeepsEachReadingOnceAndTheArchiveGivesItBack) {
    vernoll::test::ensureApp();
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.sqlite"));
    const CliRun first = collect(archive);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_EQ(keysInOrder(first.out),
              QString::fromLatin1("serial port blocks readings new duplicates conflicts first last "
                                  "clock_offset_s base_file archive future")
                  .split(QLatin1Char(' ')));
    const QJsonObject one = first.json();
    EXPECT_EQ(one[QStringLiteral("serial")].toString(), QStringLiteral("00020500"));
    EXPECT_EQ(one[QStringLiteral("blocks")].toInt(), 1024);
    const int readings = one[QStringLiteral("readings")].toInt();
    EXPECT_GT(readings, 0);
    EXPECT_EQ(one[QStringLiteral("new")].toInt(), readings);
    EXPECT_EQ(one[QStringLiteral("duplicates")].toInt(), 0);
    EXPECT_LT(one[QStringLiteral("first")].toString(), one[QStringLiteral("last")].toString());
    EXPECT_TRUE(one[QStringLiteral("clock_offset_s")].isDouble());
    EXPECT_TRUE(QFile::exists(one[QStringLiteral("base_file")].toString()))
        << one[QStringLiteral("base_file")].toString().toStdString();
    EXPECT_EQ(one[QStringLiteral("archive")].toString(), archive);

    const QJsonObject two = collect(archive).json();
    // The same records, unless the logger took one more between the two runs.
    EXPECT_LE(two[QStringLiteral("new")].toInt(), 1);
    EXPECT_EQ(two[QStringLiteral("new")].toInt() + two[QStringLiteral("duplicates")].toInt(),
              two[QStringLiteral("readings")].toInt());
    EXPECT_EQ(two[QStringLiteral("conflicts")].toInt(), 0);
    const int stored = readings + two[QStringLiteral("new")].toInt();

    const CliRun list =
        cli(withArchive(archive, {QStringLiteral("archive"), QStringLiteral("list")}));
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    const QJsonArray stations = list.json()[QStringLiteral("stations")].toArray();
    ASSERT_EQ(stations.size(), 1);
    const QJsonObject station = stations[0].toObject();
    EXPECT_EQ(keysInOrder(list.out).mid(1),
              QString::fromLatin1("serial device user location readings first last "
                                  "last_download clock_offset_s conflicts interval_minutes "
                                  "memory_records memory_used memory_full_at drift_s_per_day "
                                  "days_since_download")
                  .split(QLatin1Char(' ')));
    EXPECT_EQ(station[QStringLiteral("serial")].toString(), QStringLiteral("00020500"));
    EXPECT_EQ(station[QStringLiteral("readings")].toInt(), stored);
    EXPECT_EQ(station[QStringLiteral("first")], one[QStringLiteral("first")]);
    EXPECT_FALSE(station[QStringLiteral("user")].toString().endsWith(QLatin1Char(' ')));
    EXPECT_TRUE(station[QStringLiteral("last_download")].isString());
    const CliRun checked =
        cli(withArchive(archive, {QStringLiteral("archive"), QStringLiteral("check")}));
    EXPECT_EQ(checked.status, 0) << checked.err.toStdString();
    EXPECT_TRUE(checked.json()[QStringLiteral("ok")].toBool());
    EXPECT_TRUE(checked.json()[QStringLiteral("problems")].toArray().isEmpty());

    // The whole logger, then its first day alone.
    const QString day = one[QStringLiteral("first")].toString().left(10);
    const struct {
        QStringList range;
        bool whole;
    } exports[] = {{{}, true},
                   {{QStringLiteral("--from"), day, QStringLiteral("--to"), day}, false}};
    for (const auto& e : exports) {
        const QString csv = dir.filePath(QStringLiteral("export.csv"));
        const CliRun r = cli(
            withArchive(archive, QStringList{QStringLiteral("archive"), QStringLiteral("export"),
                                             QStringLiteral("--serial"), QStringLiteral("20500")} +
                                     e.range + QStringList{QStringLiteral("--csv"), csv}));
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(keysInOrder(r.out),
                  QStringList({QStringLiteral("readings"), QStringLiteral("csv")}));
        const int n = r.json()[QStringLiteral("readings")].toInt();
        const QByteArray bytes = readAll(csv);
        const QList<QByteArray> lines = bytes.split('\n');
        EXPECT_TRUE(
            bytes.startsWith("fecha_hora,Temperatura[\xba"
                             "C]"))
            << bytes.left(80).toStdString();
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
        EXPECT_EQ(lines.size(), n + 2);  // the header, the readings, and after the last CR LF
        if (e.whole) {
            EXPECT_EQ(n, stored);
        } else {
            EXPECT_GT(n, 0);
            EXPECT_LT(n, stored);
        }
        // Oldest first, each stamp as the results write it.
        EXPECT_TRUE(lines[1].startsWith(one[QStringLiteral("first")].toString().toLatin1() + ','));
        for (qsizetype i = 1; i <= n; ++i) {
            ASSERT_TRUE(e.whole || lines[i].startsWith(day.toLatin1() + 'T')) << lines[i].data();
            if (i > 1) {
                ASSERT_LT(lines[i - 1].left(19), lines[i].left(19));
            }
        }
    }

    const struct {
        const char* name;
        QStringList options;
        QSize size;
    } plots[] = {
        {"archive", {QStringLiteral("--serial"), QStringLiteral("20500")}, QSize(1200, 600)},
        {"base file",
         {QStringLiteral("--base"), one[QStringLiteral("base_file")].toString(),
          QStringLiteral("--serial"), QStringLiteral("20500"), QStringLiteral("--size"),
          QStringLiteral("640x480")},
         QSize(640, 480)},
    };
    for (const auto& p : plots) {
        SCOPED_TRACE(p.name);
        const QString png = dir.filePath(QStringLiteral("chart.png"));
        const CliRun r = cli(withArchive(archive, QStringList{QStringLiteral("plot")} + p.options +
                                                      QStringList{QStringLiteral("--png"), png}));
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.json()[QStringLiteral("readings")].toInt(),
                  p.options.contains(QStringLiteral("--base")) ? readings : stored);
        const QImage image(png);
        EXPECT_EQ(image.size(), p.size);
        // The temperature's line and the rain's bars.
        for (int k = 0; k < 2; ++k) {
            const QColor colour = vernoll::ReadingsChart::columnColor(k);
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                             std::abs(c.blue() - colour.blue()) <=
                         24;
                }
            EXPECT_GT(n, 50) << "column " << k;
        }
        QFile::remove(png);
    }
}

// What the user gave wrong is bad usage, said; an archive that cannot be read, or nothing to
// draw, is status 4; nothing is written either way.
TEST(CliArchive, BadArgumentsAndUnreadableArchivesWriteNothing) {
    vernoll::test::ensureApp();
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.sqlite"));
    ASSERT_EQ(collect(archive).status, 0);
    const QString garbage = dir.filePath(QStringLiteral("garbage.sqlite"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    const QStringList exportOf{QStringLiteral("archive"), QStringLiteral("export"),
                               QStringLiteral("--csv"), out, QStringLiteral("--serial")};
    const QStringList plotOf{QStringLiteral("plot"), QStringLiteral("--png"), out,
                             QStringLiteral("--serial")};
    const struct {
        const char* name;
        QString archive;
        QStringList args;
        int status;
        const char* said;
    } cases[] = {
        {"serial not a number", archive, exportOf + QStringList{QStringLiteral("20a")}, 2,
         "--serial"},
        {"serial zero", archive, plotOf + QStringList{QStringLiteral("0")}, 2, "--serial"},
        {"serial of nine digits", archive, exportOf + QStringList{QStringLiteral("123456789")}, 2,
         "--serial"},
        {"no such month", archive,
         exportOf + QStringList{QStringLiteral("20500"), QStringLiteral("--from"),
                                QStringLiteral("2026-13-01")},
         2, "--from"},
        {"time without seconds", archive,
         plotOf + QStringList{QStringLiteral("20500"), QStringLiteral("--to"),
                              QStringLiteral("2026-01-01T10:00")},
         2, "--to"},
        {"from after to", archive,
         exportOf + QStringList{QStringLiteral("20500"), QStringLiteral("--from"),
                                QStringLiteral("2026-02-02"), QStringLiteral("--to"),
                                QStringLiteral("2026-02-01")},
         2, "later than"},
        {"logger not in the archive", archive, exportOf + QStringList{QStringLiteral("20501")}, 2,
         "holds no logger 00020501"},
        {"size too small", archive,
         plotOf + QStringList{QStringLiteral("20500"), QStringLiteral("--size"),
                              QStringLiteral("100x100")},
         2, "--size"},
        {"export from garbage", garbage, exportOf + QStringList{QStringLiteral("20500")}, 4,
         "No se pudo leer el archivo de lecturas"},
        {"list of garbage",
         garbage,
         {QStringLiteral("archive"), QStringLiteral("list")},
         4,
         "No se pudo leer el archivo de lecturas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = cli(withArchive(c.archive, c.args));
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    // A period without readings is an answer: drawn with its text, as an empty export writes
    // its header.
    const CliRun empty = cli(
        withArchive(archive, plotOf + QStringList{QStringLiteral("20500"), QStringLiteral("--to"),
                                                  QStringLiteral("1999-01-01")}));
    EXPECT_EQ(empty.status, 0) << empty.err.toStdString();
    EXPECT_EQ(empty.json()[QStringLiteral("readings")].toInt(), 0);
    EXPECT_TRUE(QFile::exists(out));
}

// The commands that only read work on a read-only file in a read-only folder. Root writes
// anywhere: the commands then run as nobody, and the folders on the way let nobody through.
TEST(CliArchive, TheCommandsThatOnlyReadWorkOnAReadOnlyArchive) {
    vernoll::test::ensureApp();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("solo_lectura"));
    const QString out = dir.filePath(QStringLiteral("salida"));
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(out));
    const QString archive = folder + QStringLiteral("/a.sqlite");
    const CliRun collected = collect(archive);
    ASSERT_EQ(collected.status, 0) << collected.err.toStdString();
    const int readings = collected.json()[QStringLiteral("readings")].toInt();
    const auto mode = [](const QString& path, mode_t m) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), m), 0) << path.toStdString();
    };
    mode(dir.path(), 0755);
    mode(out, 0777);
    mode(archive, 0444);
    mode(folder, 0555);
    const auto asReader = [](const QStringList& args) {
        if (::geteuid() != 0) return cli(args);
        return vernoll::test::run(
            QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                        QStringLiteral(VERNOLL_CLI_BINARY)} +
                args,
            60000, vernoll::test::testEnvironment());
    };
    const QString serial = QStringLiteral("20500");
    const struct {
        QStringList args;
        const char* key;  // of the JSON answer
        int readings;     // it gives; -1: none
    } commands[] = {
        {{QStringLiteral("archive"), QStringLiteral("list")}, "stations", -1},
        {{QStringLiteral("archive"), QStringLiteral("check")}, "ok", -1},
        {{QStringLiteral("archive"), QStringLiteral("history"), QStringLiteral("--serial"), serial},
         "events",
         -1},
        {{QStringLiteral("archive"), QStringLiteral("export"), QStringLiteral("--serial"), serial,
          QStringLiteral("--csv"), out + QStringLiteral("/e.csv")},
         "readings",
         readings},
        {{QStringLiteral("plot"), QStringLiteral("--serial"), serial, QStringLiteral("--png"),
          out + QStringLiteral("/p.png")},
         "readings",
         readings},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r = asReader(withArchive(archive, c.args));
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.json().contains(QLatin1String(c.key))) << r.out.toStdString();
        if (c.readings >= 0) {
            EXPECT_EQ(r.json()[QLatin1String(c.key)].toInt(), c.readings);
        }
    }
    EXPECT_EQ(readAll(out + QStringLiteral("/e.csv")).count("\r\n"), readings + 1);
    // Nothing was written beside the file: no journal, no write-ahead log.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("a.sqlite")});
    mode(folder, 0755);
}

// An archive that cannot be updated loses nothing: the download's copy is kept and named.
TEST(CliArchive, CollectIntoAnArchiveThatCannotBeUpdatedKeepsTheCopy) {
    vernoll::test::ensureApp();
    QTemporaryDir dir;
    const CliRun r = collect(dir.filePath(QStringLiteral("no/such/folder/a.sqlite")));
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.contains("No se pudo actualizar el archivo de lecturas"))
        << r.err.toStdString();
    const QJsonObject summary = r.json();
    EXPECT_GT(summary[QStringLiteral("readings")].toInt(), 0);
    EXPECT_TRUE(summary[QStringLiteral("new")].isNull());
    EXPECT_TRUE(QFile::exists(summary[QStringLiteral("base_file")].toString()))
        << r.out.toStdString();
}

// A base file imported twice is kept once; its readings are the ones a collect of the same
// memory keeps.
TEST(CliArchive, ImportingABaseFileAgainAddsNothing) {
    vernoll::test::ensureApp();
    QTemporaryDir dir;
    const QString collected = dir.filePath(QStringLiteral("c.sqlite"));
    const QJsonObject got = collect(collected).json();
    const QString base = got[QStringLiteral("base_file")].toString();
    const QString archive = dir.filePath(QStringLiteral("i.sqlite"));
    const auto import = [&] {
        return cli(
            withArchive(archive, {QStringLiteral("archive"), QStringLiteral("import"), base, base,
                                  QStringLiteral("--serial"), QStringLiteral("20500")}));
    };
    const CliRun first = import();
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_EQ(keysInOrder(first.out), QString::fromLatin1("files readings new duplicates conflicts "
                                                          "future ignored_bytes")
                                          .split(QLatin1Char(' ')));
    const int n = got[QStringLiteral("readings")].toInt();
    const struct {
        const char* key;
        int first, again;
    } counts[] = {{"files", 2, 2},
                  {"readings", 2 * n, 2 * n},
                  {"new", n, 0},
                  {"duplicates", n, 2 * n},
                  {"conflicts", 0, 0}};
    const QJsonObject again = import().json();
    for (const auto& c : counts) {
        EXPECT_EQ(first.json()[QLatin1String(c.key)].toInt(), c.first) << c.key;
        EXPECT_EQ(again[QLatin1String(c.key)].toInt(), c.again) << c.key;
    }
    const CliRun missing =
        cli(withArchive(archive, {QStringLiteral("archive"), QStringLiteral("import"),
                                  dir.filePath(QStringLiteral("none.rgt")),
                                  QStringLiteral("--serial"), QStringLiteral("20500")}));
    EXPECT_EQ(missing.status, 4);
    EXPECT_TRUE(missing.err.contains("none.rgt")) << missing.err.toStdString();
    // A number no logger family has leaves no empty station behind.
    const CliRun nobody =
        cli(withArchive(archive, {QStringLiteral("archive"), QStringLiteral("import"), base,
                                  QStringLiteral("--serial"), QStringLiteral("126")}));
    EXPECT_EQ(nobody.status, 2) << nobody.err.toStdString();
    const CliRun listed =
        cli(withArchive(archive, {QStringLiteral("archive"), QStringLiteral("list")}));
    EXPECT_EQ(listed.json()[QStringLiteral("stations")].toArray().size(), 1);

    // A file cut inside a record: the cut record is neither decoded nor kept, and said; the whole
    // file then adds the rest without a conflict.
    QFile whole(base);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cutPath = dir.filePath(QStringLiteral("cut.rgt"));
    QFile cut(cutPath);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(1000));
    cut.close();
    const QString fresh = dir.filePath(QStringLiteral("cut.sqlite"));
    const auto importInto = [&](const QString& file) {
        return cli(withArchive(fresh, {QStringLiteral("archive"), QStringLiteral("import"), file,
                                       QStringLiteral("--serial"), QStringLiteral("20500")}));
    };
    const CliRun cutImport = importInto(cutPath);
    ASSERT_EQ(cutImport.status, 0) << cutImport.err.toStdString();
    EXPECT_EQ(cutImport.json()[QStringLiteral("ignored_bytes")].toInt(), 1000 % 16);
    const CliRun wholeImport = importInto(base);
    ASSERT_EQ(wholeImport.status, 0) << wholeImport.err.toStdString();
    EXPECT_EQ(wholeImport.json()[QStringLiteral("conflicts")].toInt(), 0);
    EXPECT_EQ(wholeImport.json()[QStringLiteral("ignored_bytes")].toInt(), 0);
}

// A logger that does not answer stores nothing; a second collect on a port the first holds
// fails at once, naming it.
TEST(CliArchive, CollectOnASilentOrHeldPort) {
    vernoll::test::ensureApp();
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.sqlite"));
    {
        Sim silent({QStringLiteral("--serial"), QStringLiteral("20500"), QStringLiteral("--fault"),
                    QStringLiteral("silent")});
        ASSERT_FALSE(silent.path().isEmpty());
        const CliRun r =
            cli(vernoll::test::onPort(silent, withArchive(archive, {QStringLiteral("collect")})));
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(QFile::exists(archive));
    }

    Sim sim({QStringLiteral("--serial"), QStringLiteral("20500")});
    ASSERT_FALSE(sim.path().isEmpty());
    QProcess runs[2];
    for (QProcess& p : runs) {
        p.setStandardInputFile(QProcess::nullDevice());
        p.setProcessEnvironment(vernoll::test::testEnvironment());
        p.start(QStringLiteral(VERNOLL_CLI_BINARY),
                vernoll::test::onPort(sim, withArchive(archive, {QStringLiteral("collect")})));
    }
    CliRun ends[2] = {vernoll::test::finish(runs[0]), vernoll::test::finish(runs[1])};
    std::sort(std::begin(ends), std::end(ends),
              [](const CliRun& a, const CliRun& b) { return a.status < b.status; });
    EXPECT_EQ(ends[0].status, 0) << ends[0].err.toStdString();
    EXPECT_EQ(ends[1].status, 5) << ends[1].err.toStdString();
    EXPECT_TRUE(ends[1].err.contains(sim.path().toUtf8())) << ends[1].err.toStdString();
    EXPECT_TRUE(ends[1].out.isEmpty());
}

// Before a configuration send erases the logger's memory, the user is told when the archive may
// not hold its readings, and why when the archive could not be read.
TEST(CliArchive, SetConfigWarnsWhenTheArchiveMayNotHoldTheReadings) {
    vernoll::test::ensureApp();
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.sqlite"));
    const QString garbage = dir.filePath(QStringLiteral("garbage.sqlite"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    // Loggers whose newest record (every 10 minutes) is the last one before now.
    const QString start = QDateTime::currentDateTime().addSecs(-50 * 60).toString(
        QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const auto logger = [&](const char* serial) {
        return QStringList{QStringLiteral("--serial"),  QString::fromLatin1(serial),
                           QStringLiteral("--records"), QStringLiteral("6"),
                           QStringLiteral("--start"),   start};
    };
    Sim collected(logger("20500")), other(logger("20501"));
    ASSERT_FALSE(collected.path().isEmpty());
    ASSERT_FALSE(other.path().isEmpty());
    const CliRun kept =
        cli(vernoll::test::onPort(collected, withArchive(archive, {QStringLiteral("collect")})));
    ASSERT_EQ(kept.status, 0) << kept.err.toStdString();
    ASSERT_EQ(kept.json()[QStringLiteral("readings")].toInt(), 6);

    const QByteArray warning =
        "El registrador tiene datos que no fueron descargados y se borrar\xc3\xa1n al enviar la "
        "configuraci\xc3\xb3n.\n";
    const struct {
        const char* name;
        const Sim& logger;
        QString archive;
        bool warned, archiveSaid;
    } cases[] = {
        {"its newest readings kept", collected, archive, false, false},
        {"another logger's kept", other, archive, true, false},
        {"archive unreadable", collected, garbage, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = cli(vernoll::test::onPort(
            c.logger, {QStringLiteral("--archive"), c.archive, QStringLiteral("set-config"),
                       QStringLiteral("--yes")}));
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.err.contains(warning), c.warned) << r.err.toStdString();
        EXPECT_EQ(r.err.contains("No se pudo leer el archivo de lecturas"), c.archiveSaid)
            << r.err.toStdString();
        // The send went on; the log it could not keep is said.
        EXPECT_EQ(r.err.contains("no se pudo anotar en el registro de la estaci\xc3\xb3n"),
                  c.archiveSaid)
            << r.err.toStdString();
    }
}

// collect --every: the loggers of every port at once, in the order of the ports, each summary
// what a collect of that port alone prints; a port the user named where nothing answers says
// why but changes no status; no logger anywhere is status 1.
TEST(CliArchive, CollectEveryPortInOneRun) {
    vernoll::test::ensureApp();
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.sqlite"));
    Sim a({QStringLiteral("--serial"), QStringLiteral("2052000")});
    Sim b({QStringLiteral("--serial"), QStringLiteral("20500")});
    ASSERT_FALSE(a.path().isEmpty());
    ASSERT_FALSE(b.path().isEmpty());
    const QString missing = dir.filePath(QStringLiteral("no-such-port"));
    const QStringList ports{b.path(), missing, a.path()};
    QStringList args{QStringLiteral("--fast-waits")};
    for (const QString& p : ports) args << QStringLiteral("--port") << p;
    const CliRun r =
        cli(args + withArchive(archive, {QStringLiteral("collect"), QStringLiteral("--every")}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(keysInOrder(r.out).first(), QStringLiteral("collected"));
    const QJsonArray collected = r.json()[QStringLiteral("collected")].toArray();
    ASSERT_EQ(collected.size(), 2) << r.out.toStdString();
    const struct {
        QString port;
        QString serial;
    } expected[] = {{b.path(), QStringLiteral("00020500")}, {a.path(), QStringLiteral("02052000")}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject one = collected[i].toObject();
        EXPECT_EQ(one[QStringLiteral("port")].toString(), expected[i].port);
        EXPECT_EQ(one[QStringLiteral("serial")].toString(), expected[i].serial);
        EXPECT_EQ(one[QStringLiteral("blocks")].toInt(), 1024);
        EXPECT_EQ(one[QStringLiteral("new")].toInt(), one[QStringLiteral("readings")].toInt());
        EXPECT_TRUE(QFile::exists(one[QStringLiteral("base_file")].toString()));
    }
    EXPECT_TRUE(r.err.contains((missing + QStringLiteral(": vernoll-cli: no se puede abrir ") +
                                missing + QStringLiteral(": no existe"))
                                   .toUtf8()))
        << r.err.toStdString();

    const CliRun none = cli({QStringLiteral("--fast-waits"), QStringLiteral("--port"), missing,
                             QStringLiteral("--archive"), archive, QStringLiteral("collect"),
                             QStringLiteral("--every")});
    EXPECT_EQ(none.status, 1) << none.err.toStdString();
    EXPECT_TRUE(none.out.isEmpty());
}

// The station's log, from the command line against the emulator: a collect, a configuration
// send, an SMS settings write and a serial-number write, each with what it changed; the
// history lists them in order under the logger's number (the serial-number write also under
// the new one).
TEST(CliArchive, HistoryKeepsWhatWasDoneToTheLogger) {
    vernoll::test::ensureApp();
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.sqlite"));
    Sim logger({QStringLiteral("--serial"), QStringLiteral("2052000")});
    ASSERT_FALSE(logger.path().isEmpty());
    const QStringList steps[] = {
        {QStringLiteral("collect")},
        {QStringLiteral("set-config"), QStringLiteral("--user"), QStringLiteral("Nuevo"),
         QStringLiteral("--interval"), QStringLiteral("30"), QStringLiteral("--yes")},
        {QStringLiteral("sms"), QStringLiteral("--cell"), QStringLiteral("3515550142"),
         QStringLiteral("--yes")},
        {QStringLiteral("set-serial"), QStringLiteral("02052001"), QStringLiteral("--yes")},
    };
    for (const QStringList& step : steps) {
        const CliRun r = cli(vernoll::test::onPort(logger, withArchive(archive, step)));
        ASSERT_EQ(r.status, 0) << step.join(' ').toStdString() << r.err.toStdString();
    }
    const CliRun history =
        cli(withArchive(archive, {QStringLiteral("archive"), QStringLiteral("history"),
                                  QStringLiteral("--serial"), QStringLiteral("2052000")}));
    ASSERT_EQ(history.status, 0) << history.err.toStdString();
    const QJsonArray events = history.json()[QStringLiteral("events")].toArray();
    QStringList kinds;
    for (const QJsonValue& e : events) kinds << e[QStringLiteral("kind")].toString();
    ASSERT_EQ(kinds, (QStringList{"download", "config_send", "sms_write", "serial_write"}));
    for (const QJsonValue& e : events) {
        EXPECT_EQ(e[QStringLiteral("port")].toString(), logger.path());
        EXPECT_FALSE(e[QStringLiteral("user")].toString().isEmpty());
    }
    EXPECT_GT(events[0][QStringLiteral("readings")].toInt(), 0);
    const QJsonObject before = events[1][QStringLiteral("before")].toObject();
    const QJsonObject after = events[1][QStringLiteral("after")].toObject();
    EXPECT_NE(before[QStringLiteral("user")].toString(), QStringLiteral("Nuevo"));
    EXPECT_EQ(after[QStringLiteral("user")].toString(), QStringLiteral("Nuevo"));
    EXPECT_EQ(after[QStringLiteral("interval_minutes")].toInt(), 30);
    EXPECT_EQ(after[QStringLiteral("location")], before[QStringLiteral("location")]);
    EXPECT_TRUE(events[1][QStringLiteral("memory_erased")].toBool());
    EXPECT_EQ(events[2][QStringLiteral("after")][QStringLiteral("cell")].toString(),
              QStringLiteral("3515550142"));
    EXPECT_EQ(events[3][QStringLiteral("old_serial")].toString(), QStringLiteral("02052000"));
    EXPECT_EQ(events[3][QStringLiteral("new_serial")].toString(), QStringLiteral("02052001"));

    const CliRun renamed =
        cli(withArchive(archive, {QStringLiteral("archive"), QStringLiteral("history"),
                                  QStringLiteral("--serial"), QStringLiteral("2052001")}));
    ASSERT_EQ(renamed.status, 0) << renamed.err.toStdString();
    EXPECT_EQ(renamed.json()[QStringLiteral("events")].toArray().size(), 1);
}

// An archive that is neither a file's path nor a well-formed server URL is a mistake in the
// command (status 2), said without the password it holds, whatever the command.
TEST(CliArchive, AMistypedArchiveIsBadUsageAndItsPasswordIsNeverShown) {
    vernoll::test::ensureApp();
    const char* const locations[] = {
        "postgresq://tec:S3cret@localhost:5432/arch",
        "postgresql://tec:S3cret@/arch",
        "http://tec:S3cret@host/arch",
    };
    for (const char* location : locations) {
        for (const QStringList& command :
             {QStringList{QStringLiteral("archive"), QStringLiteral("list")},
              QStringList{QStringLiteral("--simulate"), QStringLiteral("20500"),
                          QStringLiteral("collect")}}) {
            const CliRun r = cli(
                QStringList{QStringLiteral("--archive"), QString::fromLatin1(location)} + command);
            EXPECT_EQ(r.status, 2) << location << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("S3cret") || r.out.contains("S3cret")) << location;
            EXPECT_TRUE(r.err.contains("tec@")) << r.err.toStdString();
        }
    }
}
