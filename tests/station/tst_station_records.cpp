// The record database: every unit once with its steps, the queries, the schema's migrations,
// and a real PostgreSQL server that two stations write at once and that stops mid-batch.

#include "support_postgres.h"

#include "station/recorddatabase.h"
#include "station/recordwriter.h"

#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QUuid>

using namespace Station;

Q_DECLARE_METATYPE(Station::RecordFilter)

namespace
{

UnitRecord makeUnit(quint32 serial, const QString &station, Result result, const QString &started)
{
    UnitRecord unit;
    unit.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    unit.serialNumber = serial;
    unit.designation = QStringLiteral("Korvel868-10-C3");
    unit.type = QStringLiteral("C");
    unit.softwareVersion = QStringLiteral("1/4/12");
    unit.hardware = QStringLiteral("10");
    unit.band = QStringLiteral("868");
    unit.port = QStringLiteral("/dev/ttyUSB0");
    unit.station = station;
    unit.operatorName = QStringLiteral("anna");
    unit.startedAt = QDateTime::fromString(started, Qt::ISODate);
    unit.endedAt = unit.startedAt.addSecs(7);
    unit.toolVersion = QStringLiteral("2.1.1");
    unit.planName = QStringLiteral("final test");
    unit.planSha256 = QString(64, QLatin1Char('a'));
    unit.result = result;
    StepRecord identify;
    identify.name = QStringLiteral("identify");
    identify.durationMs = 812;
    identify.measurements << checkText(QStringLiteral("type"), QStringLiteral("C"),
                                       QStringLiteral("C"));
    StepRecord test;
    test.name = QStringLiteral("test");
    test.measurements << checkNumber(QStringLiteral("temperature"), 23, QStringLiteral("°C"),
                                     Range{10.0, std::nullopt});
    if (result == Result::Failed) {
        test.measurements << checkNumber(QStringLiteral("rssi"), -30, QStringLiteral("dBm"),
                                         Range{-120.0, -40.0});
        test.result = Result::Failed;
        test.reason = failureText(test.measurements.last());
        unit.failure = QStringLiteral("test: ") + test.reason;
    }
    StepRecord skipped;
    skipped.name = QStringLiteral("sweep");
    skipped.result = Result::Skipped;
    unit.steps << identify << test << skipped;
    return unit;
}

DatabaseAddress sqliteAt(const QString &path)
{
    DatabaseAddress address;
    address.path = path;
    return address;
}

// A station's record writer on a thread of its own, as the station runs it.
class WriterThread
{
public:
    WriterThread(const DatabaseAddress &target, const QString &spool)
        : writer(new RecordWriter(target, spool, 100))
    {
        writer->moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            writer, [w = writer] { w->start(); }, Qt::QueuedConnection);
    }
    ~WriterThread()
    {
        QMetaObject::invokeMethod(
            writer, [w = writer] { delete w; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    void store(const UnitRecord &unit)
    {
        QMetaObject::invokeMethod(
            writer, [w = writer, unit] { w->store(unit); }, Qt::QueuedConnection);
    }
    RecordWriter::Tally finish()
    {
        RecordWriter::Tally tally;
        QMetaObject::invokeMethod(
            writer, [&] { tally = writer->finish(); }, Qt::BlockingQueuedConnection);
        return tally;
    }

    QThread thread;
    RecordWriter *writer;
};

} // namespace

class TestStationRecords : public QObject
{
    Q_OBJECT
private slots:
    void aUnitIsKeptOnceWithEveryStep();
    void queriesSelectBySerialTimeStationAndResult_data();
    void queriesSelectBySerialTimeStationAndResult();
    void anOlderSchemaIsUpgraded();
    void addressesAreReadOrRefused_data();
    void addressesAreReadOrRefused();
    void postgresTakesTwoStationsAndAServerStoppedMidBatch();

private:
    QTemporaryDir m_dir;
};

void TestStationRecords::aUnitIsKeptOnceWithEveryStep()
{
    RecordDatabase database(sqliteAt(m_dir.filePath(QStringLiteral("once.sqlite"))));
    QVERIFY2(database.open(), qPrintable(database.lastError()));
    const UnitRecord unit = makeUnit(3000000000u, QStringLiteral("L1"), Result::Failed,
                                     QStringLiteral("2024-05-31T12:00:00.000Z"));
    QCOMPARE(database.store(unit), RecordDatabase::Stored::Inserted);
    // A spool whose answer was lost sends it again: the database keeps it once.
    QCOMPARE(database.store(unit), RecordDatabase::Stored::AlreadyThere);
    QCOMPARE(database.count(), 1);
    const auto units = database.query({});
    QVERIFY(units);
    QCOMPARE(units->size(), 1);
    // Everything comes back as it went in, the unsigned serial number and empty texts included.
    QCOMPARE(unitJson(units->first()), unitJson(unit));
    QCOMPARE(*units->first().serialNumber, 3000000000u);
    QCOMPARE(units->first().steps.at(1).reason, QStringLiteral("rssi -30dBm above -40dBm"));
}

void TestStationRecords::queriesSelectBySerialTimeStationAndResult_data()
{
    QTest::addColumn<RecordFilter>("filter");
    QTest::addColumn<QList<quint32>>("serials"); // newest first

    RecordFilter all;
    QTest::newRow("all, newest first") << all << QList<quint32>{4, 3, 2, 1};
    RecordFilter serial;
    serial.serialNumber = 2;
    QTest::newRow("serial number") << serial << QList<quint32>{2};
    RecordFilter range;
    range.from = QStringLiteral("2024-05-31T10:00:00.000Z");
    range.to = QStringLiteral("2024-05-31T12:00:00.000Z");
    QTest::newRow("time range, end excluded") << range << QList<quint32>{2};
    RecordFilter station;
    station.station = QStringLiteral("L2");
    QTest::newRow("station") << station << QList<quint32>{4, 3};
    RecordFilter failed;
    failed.result = Result::Failed;
    QTest::newRow("failed") << failed << QList<quint32>{3};
    RecordFilter limited;
    limited.limit = 2;
    QTest::newRow("limit") << limited << QList<quint32>{4, 3};
}

void TestStationRecords::queriesSelectBySerialTimeStationAndResult()
{
    QFETCH(RecordFilter, filter);
    QFETCH(QList<quint32>, serials);
    const QString path = m_dir.filePath(QStringLiteral("query.sqlite"));
    RecordDatabase database(sqliteAt(path));
    QVERIFY2(database.open(), qPrintable(database.lastError()));
    if (database.count() == 0) {
        database.store(makeUnit(1, "L1", Result::Passed, "2024-05-31T09:00:00.000Z"));
        database.store(makeUnit(2, "L1", Result::Passed, "2024-05-31T10:00:00.000Z"));
        database.store(makeUnit(3, "L2", Result::Failed, "2024-05-31T12:00:00.000Z"));
        database.store(makeUnit(4, "L2", Result::Passed, "2024-06-01T08:00:00.000Z"));
    }
    const auto units = database.query(filter);
    QVERIFY2(units, qPrintable(database.lastError()));
    QList<quint32> found;
    for (const UnitRecord &unit : *units)
        found << *unit.serialNumber;
    QCOMPARE(found, serials);
}

void TestStationRecords::anOlderSchemaIsUpgraded()
{
    const QString path = m_dir.filePath(QStringLiteral("old.sqlite"));
    {
        RecordDatabase first(sqliteAt(path));
        QVERIFY2(first.open(1), qPrintable(first.lastError()));
        QCOMPARE(first.schemaVersion(), 1);
        QCOMPARE(first.store(makeUnit(7, "L1", Result::Passed, "2024-05-31T09:00:00.000Z")),
                 RecordDatabase::Stored::Inserted);
    }
    RecordDatabase later(sqliteAt(path));
    QVERIFY2(later.open(), qPrintable(later.lastError()));
    QCOMPARE(later.schemaVersion(), RecordDatabase::latestVersion());
    QVERIFY(RecordDatabase::latestVersion() >= 2);
    QCOMPARE(later.count(), 1);
    // The upgrade's indexes are there.
    QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
    check.setDatabaseName(path);
    QVERIFY(check.open());
    QSqlQuery indexes(check);
    QVERIFY(indexes.exec("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE "
                         "'units_%' ORDER BY name"));
    QStringList names;
    while (indexes.next())
        names << indexes.value(0).toString();
    QCOMPARE(names, (QStringList{"units_serial_number", "units_started_at", "units_station"}));
    indexes = QSqlQuery();
    check.close();
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase("check");
}

void TestStationRecords::addressesAreReadOrRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("server") << "postgresql://line:s%40cret@db.plant:5433/records" << true
                            << "db.plant" << 5433 << "records"
                            << "s@cret";
    QTest::newRow("socket") << "postgres://korvel@/records?host=/run/pg&port=6000" << true
                            << "/run/pg" << 6000 << "records"
                            << "";
    QTest::newRow("sqlite") << "sqlite:/var/lib/line/records.sqlite" << false << "" << 0 << ""
                            << "";
    QTest::newRow("no database name") << "postgresql://line@db.plant/" << true << "" << -1 << ""
                                      << "";
    QTest::newRow("other scheme") << "mysql://line@db/records" << false << "" << -1 << ""
                                  << "";
}

void TestStationRecords::addressesAreReadOrRefused()
{
    QFETCH(QString, text);
    QFETCH(bool, postgres);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QString error;
    const auto address = parseDatabaseAddress(text, &error);
    if (port < 0) {
        QVERIFY(!address);
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(address, qPrintable(error));
    QCOMPARE(address->kind == DatabaseAddress::PostgreSQL, postgres);
    if (!postgres) {
        QCOMPARE(address->path, QStringLiteral("/var/lib/line/records.sqlite"));
        return;
    }
    QCOMPARE(address->host, host);
    QCOMPARE(address->port, port);
    QCOMPARE(address->name, name);
    QCOMPARE(address->password, password);
    QVERIFY(!address->display().contains(QStringLiteral("cret")));
}

void TestStationRecords::postgresTakesTwoStationsAndAServerStoppedMidBatch()
{
    PostgresServer server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QString parseError;
    const auto target = parseDatabaseAddress(server.url(), &parseError);
    QVERIFY2(target, qPrintable(parseError));

    constexpr int kBatch = 20;
    QList<UnitRecord> sent[2];
    {
        WriterThread first(*target, m_dir.filePath(QStringLiteral("spool-1.sqlite")));
        WriterThread second(*target, m_dir.filePath(QStringLiteral("spool-2.sqlite")));
        WriterThread *writers[2] = {&first, &second};
        QSignalSpy storedFirst(first.writer, &RecordWriter::stored);
        QSignalSpy storedSecond(second.writer, &RecordWriter::stored);
        QSignalSpy *stored[2] = {&storedFirst, &storedSecond};
        QSignalSpy lostFirst(first.writer, &RecordWriter::lost);
        QSignalSpy lostSecond(second.writer, &RecordWriter::lost);
        const auto sendBatch = [&](int batch) {
            for (int i = 0; i < kBatch; ++i) {
                for (int w = 0; w < 2; ++w) {
                    const UnitRecord unit = makeUnit(
                        quint32(w * 1000 + batch * kBatch + i), QStringLiteral("L%1").arg(w + 1),
                        i % 5 ? Result::Passed : Result::Failed, "2024-05-31T09:00:00.000Z");
                    sent[w] << unit;
                    writers[w]->store(unit);
                }
            }
        };

        // Both stations at once.
        sendBatch(0);
        QTRY_COMPARE_WITH_TIMEOUT(storedFirst.size() + storedSecond.size(), 2 * kBatch, 30000);
        for (QSignalSpy *spy : stored) {
            for (const QList<QVariant> &arguments : *spy)
                QVERIFY(arguments.at(1).toBool()); // into the database
        }

        // The server goes away in the middle of the batch: the units wait in the spools.
        QVERIFY2(server.stop(&error), qPrintable(error));
        sendBatch(1);
        QTRY_COMPARE_WITH_TIMEOUT(storedFirst.size() + storedSecond.size(), 4 * kBatch, 60000);
        for (QSignalSpy *spy : stored) {
            for (int i = kBatch; i < 2 * kBatch; ++i)
                QVERIFY(!spy->at(i).at(1).toBool()); // into the spool
        }

        QVERIFY2(server.restart(&error), qPrintable(error));
        sendBatch(2);
        QTRY_COMPARE_WITH_TIMEOUT(storedFirst.size() + storedSecond.size(), 6 * kBatch, 60000);
        for (WriterThread *writer : writers) {
            const RecordWriter::Tally tally = writer->finish();
            QCOMPARE(tally.waiting, 0);
            QCOMPARE(tally.lost, 0);
            // The units of the stopped server at least; those sent before the retry noticed the
            // restart wait in the spool as well.
            QVERIFY(tally.spooled >= kBatch);
        }
        QCOMPARE(lostFirst.size() + lostSecond.size(), 0);
    }

    // Every unit arrived, each exactly once, with its steps.
    RecordDatabase database(*target);
    QVERIFY2(database.open(), qPrintable(database.lastError()));
    const auto units = database.query({});
    QVERIFY2(units, qPrintable(database.lastError()));
    QCOMPARE(units->size(), 2 * 3 * kBatch);
    QSet<QString> uuids;
    for (const UnitRecord &unit : *units) {
        uuids.insert(unit.uuid);
        QCOMPARE(unit.steps.size(), 3);
    }
    QSet<QString> expected;
    for (const auto &list : sent) {
        for (const UnitRecord &unit : list)
            expected.insert(unit.uuid);
    }
    QCOMPARE(uuids, expected);

    // A unit that reached the database although its spool entry stayed (the commit's answer
    // lost with the connection) is sent again and still kept once.
    const UnitRecord twice = sent[0].first();
    const QString spoolPath = m_dir.filePath(QStringLiteral("spool-again.sqlite"));
    {
        RecordDatabase spool(sqliteAt(spoolPath));
        QVERIFY(spool.open());
        QCOMPARE(spool.store(twice), RecordDatabase::Stored::Inserted);
    }
    {
        WriterThread again(*target, spoolPath);
        QCOMPARE(again.finish().waiting, 0);
    }
    QCOMPARE(database.count(), 2 * 3 * kBatch);
}

QTEST_GUILESS_MAIN(TestStationRecords)
#include "tst_station_records.moc"
