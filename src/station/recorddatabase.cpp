#include "station/recorddatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <atomic>

namespace Station
{

namespace
{

// A number that PostgreSQL's advisory lock takes: the stations that open one database at once
// apply its migrations one after the other.
constexpr qint64 kMigrationLock = 4331868;

struct Migration {
    int version;
    QStringList statements;
};

// The schema, version by version. A version once shipped is never changed: a new one is added.
QList<Migration> migrations(DatabaseAddress::Kind kind)
{
    const QString real = kind == DatabaseAddress::PostgreSQL ? QStringLiteral("DOUBLE PRECISION")
                                                             : QStringLiteral("REAL");
    return {
        {1,
         {QStringLiteral("CREATE TABLE units ("
                         "uuid TEXT PRIMARY KEY, serial_number BIGINT, "
                         "designation TEXT NOT NULL, type TEXT NOT NULL, "
                         "software_version TEXT NOT NULL, hardware TEXT NOT NULL, "
                         "band TEXT NOT NULL, port TEXT NOT NULL, station TEXT NOT NULL, "
                         "operator TEXT NOT NULL, started_at TEXT NOT NULL, "
                         "ended_at TEXT NOT NULL, tool_version TEXT NOT NULL, "
                         "plan_name TEXT NOT NULL, plan_sha256 TEXT NOT NULL, "
                         "configuration_sha256 TEXT NOT NULL, reference_serial TEXT NOT NULL, "
                         "result TEXT NOT NULL, failure TEXT NOT NULL)"),
          QStringLiteral("CREATE TABLE steps ("
                         "unit_uuid TEXT NOT NULL REFERENCES units(uuid), "
                         "step_index INTEGER NOT NULL, name TEXT NOT NULL, "
                         "result TEXT NOT NULL, reason TEXT NOT NULL, "
                         "duration_ms BIGINT NOT NULL, PRIMARY KEY (unit_uuid, step_index))"),
          QStringLiteral("CREATE TABLE measurements ("
                         "unit_uuid TEXT NOT NULL, step_index INTEGER NOT NULL, "
                         "measurement_index INTEGER NOT NULL, quantity TEXT NOT NULL, "
                         "value %1, text TEXT NOT NULL, unit TEXT NOT NULL, low %1, high %1, "
                         "expected TEXT NOT NULL, result TEXT NOT NULL, "
                         "PRIMARY KEY (unit_uuid, step_index, measurement_index), "
                         "FOREIGN KEY (unit_uuid, step_index) "
                         "REFERENCES steps(unit_uuid, step_index))")
              .arg(real)}},
        // The records query selects by these.
        {2,
         {QStringLiteral("CREATE INDEX units_serial_number ON units (serial_number)"),
          QStringLiteral("CREATE INDEX units_started_at ON units (started_at)"),
          QStringLiteral("CREATE INDEX units_station ON units (station, started_at)")}},
    };
}

QString newConnectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("korvel-records-%1").arg(next++);
}

// Qt binds a null text as NULL: an empty text is stored as one.
QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

QVariant nullableSerial(const std::optional<quint32> &serial)
{
    return serial ? QVariant(qint64(*serial)) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariant nullableNumber(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

std::optional<double> numberOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

const QString kUnitColumns = QStringLiteral(
    "uuid, serial_number, designation, type, software_version, hardware, band, port, station, "
    "operator, started_at, ended_at, tool_version, plan_name, plan_sha256, "
    "configuration_sha256, reference_serial, result, failure");

} // namespace

QString DatabaseAddress::display() const
{
    if (kind == SQLite)
        return QStringLiteral("sqlite:") + path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    if (!host.startsWith(QLatin1Char('/')))
        url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + name);
    if (host.startsWith(QLatin1Char('/')))
        url.setQuery(QStringLiteral("host=") + host);
    return url.toString();
}

std::optional<DatabaseAddress> parseDatabaseAddress(const QString &text, QString *error)
{
    DatabaseAddress address;
    if (text.startsWith(QLatin1String("postgresql://")) ||
        text.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(text, QUrl::StrictMode);
        const QUrlQuery query(url);
        address.kind = DatabaseAddress::PostgreSQL;
        address.host = query.hasQueryItem(QStringLiteral("host"))
                           ? query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded)
                           : url.host();
        if (address.host.isEmpty())
            address.host = QStringLiteral("localhost");
        address.port = query.hasQueryItem(QStringLiteral("port"))
                           ? query.queryItemValue(QStringLiteral("port")).toInt()
                           : url.port(5432);
        address.name = url.path().mid(1);
        address.user = url.userName(QUrl::FullyDecoded);
        address.password = url.password(QUrl::FullyDecoded);
        if (!url.isValid() || address.name.isEmpty() || address.port <= 0) {
            *error = QStringLiteral("\"%1\" is no database address: "
                                    "postgresql://USER:PASSWORD@HOST:PORT/NAME is expected")
                         .arg(url.isValid() ? url.toDisplayString(QUrl::RemovePassword)
                                            : QStringLiteral("postgresql://..."));
            return std::nullopt;
        }
        return address;
    }
    if (text.contains(QLatin1String("://"))) {
        *error = QStringLiteral("\"%1\": only postgresql:// and SQLite files are served")
                     .arg(text.section(QLatin1String("://"), 0, 0));
        return std::nullopt;
    }
    address.path = text.startsWith(QLatin1String("sqlite:")) ? text.mid(7) : text;
    if (address.path.isEmpty()) {
        *error = QStringLiteral("no database file given");
        return std::nullopt;
    }
    address.path = QFileInfo(address.path).absoluteFilePath();
    return address;
}

RecordDatabase::RecordDatabase(const DatabaseAddress &address)
    : m_address(address), m_connection(newConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(address.kind == DatabaseAddress::PostgreSQL
                                                    ? QStringLiteral("QPSQL")
                                                    : QStringLiteral("QSQLITE"),
                                                m_connection);
    if (address.kind == DatabaseAddress::PostgreSQL) {
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setDatabaseName(address.name);
        db.setUserName(address.user);
        db.setPassword(address.password);
        // An unreachable server is given up on soon: the records wait in the spool meanwhile.
        db.setConnectOptions(QStringLiteral("connect_timeout=3"));
    } else {
        db.setDatabaseName(address.path);
        // Two stations on one file wait for each other's transaction instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
}

RecordDatabase::~RecordDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

int RecordDatabase::latestVersion()
{
    return migrations(DatabaseAddress::SQLite).last().version;
}

bool RecordDatabase::fail(const QString &what, const QString &error)
{
    m_error = QStringLiteral("%1 (%2): %3").arg(what, m_address.display(), error.trimmed());
    return false;
}

bool RecordDatabase::exec(const QString &statement)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (query.exec(statement))
        return true;
    return fail(QStringLiteral("the database refused \"%1\"").arg(statement.left(60)),
                query.lastError().text());
}

bool RecordDatabase::open(int upToVersion)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isValid())
        return fail(QStringLiteral("no database driver"),
                    QStringLiteral("install libqt6sql6-sqlite or libqt6sql6-psql"));
    if (m_address.kind == DatabaseAddress::SQLite) {
        const QString folder = QFileInfo(m_address.path).absolutePath();
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot create the folder"), folder);
    }
    if (!db.isOpen() && !db.open())
        return fail(QStringLiteral("cannot open the record database"), db.lastError().text());
    if (!migrate(upToVersion ? upToVersion : latestVersion())) {
        db.close();
        return false;
    }
    return true;
}

bool RecordDatabase::isOpen() const
{
    return QSqlDatabase::database(m_connection, false).isOpen();
}

void RecordDatabase::close()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.close();
}

bool RecordDatabase::migrate(int upToVersion)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const bool postgres = m_address.kind == DatabaseAddress::PostgreSQL;
    // SQLite takes the write lock at once, so that two stations do not both begin a migration.
    if (!(postgres ? db.transaction() : exec(QStringLiteral("BEGIN IMMEDIATE"))))
        return fail(QStringLiteral("cannot begin a transaction"), db.lastError().text());
    const auto rollback = [&] {
        if (postgres)
            db.rollback();
        else
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    if (postgres && !exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kMigrationLock)))
        return rollback();
    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations ("
                             "version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)")))
        return rollback();
    const int current = schemaVersion();
    if (current < 0)
        return rollback();
    if (current > latestVersion()) {
        fail(QStringLiteral("the database is newer than this korvel-cli"),
             QStringLiteral("schema version %1, this program knows up to %2")
                 .arg(current)
                 .arg(latestVersion()));
        return rollback();
    }
    for (const Migration &migration : migrations(m_address.kind)) {
        if (migration.version <= current || migration.version > upToVersion)
            continue;
        for (const QString &statement : migration.statements) {
            if (!exec(statement))
                return rollback();
        }
        QSqlQuery mark(db);
        mark.prepare(
            QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)"));
        mark.addBindValue(migration.version);
        mark.addBindValue(timeText(QDateTime::currentDateTimeUtc()));
        if (!mark.exec()) {
            fail(QStringLiteral("cannot note the schema version"), mark.lastError().text());
            return rollback();
        }
    }
    const bool committed = postgres ? db.commit() : exec(QStringLiteral("COMMIT"));
    if (!committed)
        return fail(QStringLiteral("cannot commit the schema"), db.lastError().text());
    return true;
}

int RecordDatabase::schemaVersion()
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")) ||
        !query.next()) {
        fail(QStringLiteral("cannot read the schema version"), query.lastError().text());
        return -1;
    }
    return query.value(0).toInt();
}

RecordDatabase::Stored RecordDatabase::store(const UnitRecord &unit)
{
    if (!isOpen() && !open())
        return Stored::Failed;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        fail(QStringLiteral("cannot begin a transaction"), db.lastError().text());
        db.close();
        return Stored::Failed;
    }
    // Anything that fails leaves the transaction undone and the connection closed: the next
    // attempt connects anew.
    const auto failed = [&](const QSqlQuery &query) {
        fail(QStringLiteral("cannot store unit %1").arg(unit.uuid), query.lastError().text());
        db.rollback();
        db.close();
        return Stored::Failed;
    };

    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO units (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (uuid) DO NOTHING")
                       .arg(kUnitColumns));
    for (const QVariant &value :
         {text(unit.uuid), nullableSerial(unit.serialNumber), text(unit.designation),
          text(unit.type), text(unit.softwareVersion), text(unit.hardware), text(unit.band),
          text(unit.port), text(unit.station), text(unit.operatorName),
          text(timeText(unit.startedAt)), text(timeText(unit.endedAt)), text(unit.toolVersion),
          text(unit.planName), text(unit.planSha256), text(unit.configurationSha256),
          text(unit.referenceSerial), text(resultText(unit.result)), text(unit.failure)})
        insert.addBindValue(value);
    if (!insert.exec())
        return failed(insert);
    if (insert.numRowsAffected() == 0) {
        // Sent before (a spool whose answer was lost): the unit is in, with all its steps.
        db.rollback();
        return Stored::AlreadyThere;
    }

    QSqlQuery step(db);
    step.prepare(QStringLiteral("INSERT INTO steps (unit_uuid, step_index, name, result, reason, "
                                "duration_ms) VALUES (?, ?, ?, ?, ?, ?)"));
    QSqlQuery measurement(db);
    measurement.prepare(QStringLiteral(
        "INSERT INTO measurements (unit_uuid, step_index, measurement_index, quantity, value, "
        "text, unit, low, high, expected, result) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int s = 0; s < unit.steps.size(); ++s) {
        const StepRecord &record = unit.steps.at(s);
        step.addBindValue(unit.uuid);
        step.addBindValue(s);
        step.addBindValue(text(record.name));
        step.addBindValue(resultText(record.result));
        step.addBindValue(text(record.reason));
        step.addBindValue(record.durationMs);
        if (!step.exec())
            return failed(step);
        for (int m = 0; m < record.measurements.size(); ++m) {
            const Measurement &value = record.measurements.at(m);
            measurement.addBindValue(unit.uuid);
            measurement.addBindValue(s);
            measurement.addBindValue(m);
            measurement.addBindValue(text(value.quantity));
            measurement.addBindValue(nullableNumber(value.value));
            measurement.addBindValue(text(value.text));
            measurement.addBindValue(text(value.unit));
            measurement.addBindValue(nullableNumber(value.low));
            measurement.addBindValue(nullableNumber(value.high));
            measurement.addBindValue(text(value.expected));
            measurement.addBindValue(resultText(value.result));
            if (!measurement.exec())
                return failed(measurement);
        }
    }
    if (!db.commit()) {
        fail(QStringLiteral("cannot commit unit %1").arg(unit.uuid), db.lastError().text());
        db.rollback();
        db.close();
        return Stored::Failed;
    }
    return Stored::Inserted;
}

std::optional<QList<UnitRecord>> RecordDatabase::select(const QString &where,
                                                        const QList<QVariant> &values,
                                                        const QString &order, int limit)
{
    if (!isOpen() && !open())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    QString statement = QStringLiteral("SELECT %1 FROM units").arg(kUnitColumns);
    if (!where.isEmpty())
        statement += QStringLiteral(" WHERE ") + where;
    statement += QStringLiteral(" ORDER BY ") + order;
    if (limit > 0)
        statement += QStringLiteral(" LIMIT %1").arg(limit);
    query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        fail(QStringLiteral("cannot read the records"), query.lastError().text());
        return std::nullopt;
    }
    QList<UnitRecord> units;
    while (query.next()) {
        UnitRecord unit;
        unit.uuid = query.value(0).toString();
        if (!query.value(1).isNull())
            unit.serialNumber = quint32(query.value(1).toLongLong());
        unit.designation = query.value(2).toString();
        unit.type = query.value(3).toString();
        unit.softwareVersion = query.value(4).toString();
        unit.hardware = query.value(5).toString();
        unit.band = query.value(6).toString();
        unit.port = query.value(7).toString();
        unit.station = query.value(8).toString();
        unit.operatorName = query.value(9).toString();
        unit.startedAt = QDateTime::fromString(query.value(10).toString(), Qt::ISODateWithMs);
        unit.endedAt = QDateTime::fromString(query.value(11).toString(), Qt::ISODateWithMs);
        unit.toolVersion = query.value(12).toString();
        unit.planName = query.value(13).toString();
        unit.planSha256 = query.value(14).toString();
        unit.configurationSha256 = query.value(15).toString();
        unit.referenceSerial = query.value(16).toString();
        unit.result = resultOfText(query.value(17).toString()).value_or(Result::Failed);
        unit.failure = query.value(18).toString();
        units << unit;
    }
    for (UnitRecord &unit : units) {
        if (!loadSteps(unit))
            return std::nullopt;
    }
    return units;
}

bool RecordDatabase::loadSteps(UnitRecord &unit)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery steps(db);
    steps.prepare(QStringLiteral("SELECT name, result, reason, duration_ms FROM steps WHERE "
                                 "unit_uuid = ? ORDER BY step_index"));
    steps.addBindValue(unit.uuid);
    if (!steps.exec())
        return fail(QStringLiteral("cannot read the steps"), steps.lastError().text());
    while (steps.next()) {
        StepRecord step;
        step.name = steps.value(0).toString();
        step.result = resultOfText(steps.value(1).toString()).value_or(Result::Failed);
        step.reason = steps.value(2).toString();
        step.durationMs = steps.value(3).toLongLong();
        unit.steps << step;
    }
    QSqlQuery values(db);
    values.prepare(QStringLiteral("SELECT step_index, quantity, value, text, unit, low, high, "
                                  "expected, result FROM measurements WHERE unit_uuid = ? "
                                  "ORDER BY step_index, measurement_index"));
    values.addBindValue(unit.uuid);
    if (!values.exec())
        return fail(QStringLiteral("cannot read the measurements"), values.lastError().text());
    while (values.next()) {
        const int index = values.value(0).toInt();
        if (index < 0 || index >= unit.steps.size())
            continue;
        Measurement m;
        m.quantity = values.value(1).toString();
        m.value = numberOf(values.value(2));
        m.text = values.value(3).toString();
        m.unit = values.value(4).toString();
        m.low = numberOf(values.value(5));
        m.high = numberOf(values.value(6));
        m.expected = values.value(7).toString();
        m.result = resultOfText(values.value(8).toString()).value_or(Result::Failed);
        unit.steps[index].measurements << m;
    }
    return true;
}

std::optional<QList<UnitRecord>> RecordDatabase::query(const RecordFilter &filter)
{
    QStringList where;
    QList<QVariant> values;
    if (filter.serialNumber) {
        where << QStringLiteral("serial_number = ?");
        values << qint64(*filter.serialNumber);
    }
    if (!filter.from.isEmpty()) {
        where << QStringLiteral("started_at >= ?");
        values << filter.from;
    }
    if (!filter.to.isEmpty()) {
        where << QStringLiteral("started_at < ?");
        values << filter.to;
    }
    if (!filter.station.isEmpty()) {
        where << QStringLiteral("station = ?");
        values << filter.station;
    }
    if (filter.result) {
        where << QStringLiteral("result = ?");
        values << resultText(*filter.result);
    }
    return select(where.join(QStringLiteral(" AND ")), values,
                  QStringLiteral("started_at DESC, uuid"), filter.limit);
}

std::optional<QList<UnitRecord>> RecordDatabase::oldest(int count)
{
    // SQLite's row order is the order of the inserts; a spool is always a SQLite file.
    return select({}, {},
                  m_address.kind == DatabaseAddress::SQLite ? QStringLiteral("rowid")
                                                            : QStringLiteral("started_at"),
                  count);
}

bool RecordDatabase::remove(const QString &uuid)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        return fail(QStringLiteral("cannot begin a transaction"), db.lastError().text());
    for (const QString &table :
         {QStringLiteral("measurements"), QStringLiteral("steps"), QStringLiteral("units")}) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                          .arg(table, table == QLatin1String("units")
                                          ? QStringLiteral("uuid")
                                          : QStringLiteral("unit_uuid")));
        query.addBindValue(uuid);
        if (!query.exec()) {
            db.rollback();
            return fail(QStringLiteral("cannot remove unit %1").arg(uuid),
                        query.lastError().text());
        }
    }
    if (!db.commit())
        return fail(QStringLiteral("cannot commit"), db.lastError().text());
    return true;
}

std::optional<int> RecordDatabase::count()
{
    if (!isOpen() && !open())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM units")) || !query.next()) {
        fail(QStringLiteral("cannot count the records"), query.lastError().text());
        return std::nullopt;
    }
    return query.value(0).toInt();
}

} // namespace Station
