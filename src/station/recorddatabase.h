#pragma once

#include "station/unitrecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace Station
{

// Where records go: a SQLite file on the station, or a PostgreSQL server for a plant.
struct DatabaseAddress {
    enum Kind { SQLite, PostgreSQL };
    Kind kind = SQLite;
    QString path; // SQLite
    QString host; // PostgreSQL: a name, an address or the folder of a Unix socket
    int port = 5432;
    QString name;
    QString user;
    QString password;

    // The address without its password, for messages and the spool's name.
    QString display() const;
};

// "postgresql://user:password@host:port/name" (also postgres://, and ?host=/socket/folder),
// "sqlite:PATH" or a plain file path. Nothing, with the reason, for anything else.
std::optional<DatabaseAddress> parseDatabaseAddress(const QString &text, QString *error);

// Which units a query returns; empty fields select everything.
struct RecordFilter {
    std::optional<quint32> serialNumber;
    QString from; // ISO 8601 UTC, inclusive, on the start time
    QString to;   // exclusive
    QString station;
    std::optional<Result> result;
    int limit = 0; // 0: all
};

// One connection to the record database, used on one thread. The schema is created and
// upgraded by numbered migrations when it opens; every unit is written in one transaction and
// at most once, whoever sends it how often: its UUID is the key.
class RecordDatabase
{
public:
    enum class Stored { Inserted, AlreadyThere, Failed };

    explicit RecordDatabase(const DatabaseAddress &address);
    ~RecordDatabase();
    RecordDatabase(const RecordDatabase &) = delete;
    RecordDatabase &operator=(const RecordDatabase &) = delete;

    // Connects and brings the schema up to upToVersion (0: the latest). False with lastError().
    bool open(int upToVersion = 0);
    bool isOpen() const;
    void close();
    QString lastError() const { return m_error; }
    const DatabaseAddress &address() const { return m_address; }

    static int latestVersion();
    int schemaVersion();

    Stored store(const UnitRecord &unit);
    // Newest first.
    std::optional<QList<UnitRecord>> query(const RecordFilter &filter);
    // The units in the order they were stored (a spool sends the oldest first).
    std::optional<QList<UnitRecord>> oldest(int count);
    bool remove(const QString &uuid);
    std::optional<int> count();

private:
    bool migrate(int upToVersion);
    bool exec(const QString &statement);
    bool fail(const QString &what, const QString &error);
    std::optional<QList<UnitRecord>> select(const QString &where, const QList<QVariant> &values,
                                            const QString &order, int limit);
    bool loadSteps(UnitRecord &unit);

    DatabaseAddress m_address;
    QString m_connection;
    QString m_error;
};

} // namespace Station
