// korvel-cli station: a test plan on every port at once, every unit recorded in the record
// database.

#include "commands.h"
#include "failure.h"
#include "interrupt.h"
#include "options.h"
#include "output.h"

#include "station/recorddatabase.h"
#include "station/recordwriter.h"
#include "station/referencepool.h"
#include "station/station.h"

#include "korvel_version.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMap>
#include <QSysInfo>
#include <QTimer>

#include <unistd.h>

namespace
{

// What the operator sees: on a terminal one live line per port, otherwise a line per finished
// unit, or with --json one JSON object per finished unit; and the summary at the end.
class StationDisplay : public QObject
{
public:
    StationDisplay(const QStringList &ports, bool json)
        : m_ports(ports), m_json(json), m_live(!json && ::isatty(STDOUT_FILENO)),
          m_lines(ports.size())
    {
        for (int i = 0; i < ports.size(); ++i)
            m_lines[i] = QStringLiteral("starting");
        m_redraw.setSingleShot(true);
        m_redraw.setInterval(100);
        connect(&m_redraw, &QTimer::timeout, this, [this] { draw(); });
        if (m_live)
            draw();
    }

    void step(int port, const QString &serial, const QString &step)
    {
        m_lines[port] = (serial.isEmpty() ? QString() : serial + QStringLiteral("  ")) + step +
                        QStringLiteral(" ...");
        update();
    }
    void waiting(int port)
    {
        m_lines[port] = QStringLiteral("waiting for the next module");
        update();
    }
    void unit(int port, const Station::UnitRecord &unit)
    {
        ++m_units;
        const bool passed = unit.result == Station::Result::Passed;
        if (passed) {
            ++m_passed;
        } else {
            const QString step = unit.failure.section(QLatin1Char(':'), 0, 0);
            ++m_failuresPerStep[step];
        }
        const QString serial = unit.serialNumber ? QString::number(*unit.serialNumber)
                                                 : QStringLiteral("(no serial number)");
        const QString line =
            QStringLiteral("%1 %2 %3")
                .arg(serial, unit.designation,
                     passed ? QStringLiteral("passed") : QStringLiteral("FAILED: ") + unit.failure);
        if (m_json) {
            Cli::writeJson(Station::unitJson(unit));
        } else if (!m_live) {
            Cli::writeLine(m_ports.at(port) + QStringLiteral(": ") + line);
        }
        m_lines[port] = line.simplified();
        update();
    }
    void portFinished(int port, const QString &problem)
    {
        if (problem.isEmpty())
            return;
        m_portProblems << QStringLiteral("%1: %2").arg(m_ports.at(port), problem);
        m_lines[port] = QStringLiteral("port failed: ") + problem;
        update();
    }

    void finish()
    {
        if (m_live)
            draw();
        m_redraw.stop();
        QStringList summary;
        summary << QStringLiteral("units: %1, passed: %2, failed: %3")
                       .arg(m_units)
                       .arg(m_passed)
                       .arg(m_units - m_passed);
        if (!m_failuresPerStep.isEmpty()) {
            QStringList perStep;
            for (auto it = m_failuresPerStep.cbegin(); it != m_failuresPerStep.cend(); ++it)
                perStep << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
            summary << QStringLiteral("failures per step: ") + perStep.join(QStringLiteral(", "));
        }
        for (const QString &problem : m_portProblems)
            summary << QStringLiteral("port failed: ") + problem;
        for (const QString &line : summary) {
            // The JSON lines stay JSON: the summary goes to standard error beside them.
            if (m_json)
                Cli::progress(line);
            else
                Cli::writeLine(line);
        }
    }

    int units() const { return m_units; }
    bool allPassed() const { return m_passed == m_units; }
    bool portFailed() const { return !m_portProblems.isEmpty(); }

private:
    void update()
    {
        if (m_live && !m_redraw.isActive())
            m_redraw.start();
    }

    void draw()
    {
        // The lines drawn before are overwritten in place.
        QString text;
        if (m_drawn)
            text += QStringLiteral("\x1b[%1A").arg(m_lines.size());
        for (int i = 0; i < m_lines.size(); ++i)
            text += QStringLiteral("\r\x1b[2K%1  %2\n").arg(m_ports.at(i), m_lines.at(i));
        Cli::out() << text;
        Cli::out().flush();
        m_drawn = true;
    }

    QStringList m_ports;
    bool m_json;
    bool m_live;
    QStringList m_lines;
    QTimer m_redraw;
    bool m_drawn = false;
    int m_units = 0;
    int m_passed = 0;
    QMap<QString, int> m_failuresPerStep;
    QStringList m_portProblems;
};

QString defaultOperator()
{
    for (const char *variable : {"KORVEL_OPERATOR", "USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("unknown");
}

// The record database the options name, checked before any port opens: a SQLite file must be
// usable; a PostgreSQL server that does not answer leaves the records to the spool, which must
// be usable instead.
void checkDatabase(const Station::DatabaseAddress &address, const QString &spool)
{
    {
        Station::RecordDatabase database(address);
        if (database.open())
            return;
        if (address.kind == Station::DatabaseAddress::SQLite)
            Cli::fail(Cli::UsageError, database.lastError());
        Cli::progress(QStringLiteral("note: %1; the records wait in the spool %2")
                          .arg(database.lastError(), spool));
    }
    Station::DatabaseAddress spoolAddress;
    spoolAddress.path = spool;
    Station::RecordDatabase spoolDatabase(spoolAddress);
    if (!spoolDatabase.open())
        Cli::fail(Cli::UsageError, spoolDatabase.lastError());
}

int runStation(const QStringList &arguments)
{
    Cli::CommandParser parser(
        QStringLiteral("station"),
        QStringLiteral("station PLAN -p PORT [-p PORT ...] [--reference PORT ...] [--continuous] "
                       "[--db URL] [--station NAME] [--operator NAME] [--json] [-b BAUD]"),
        QStringLiteral(
            "Runs the test plan PLAN (a TOML file) on the module of every port at once and "
            "records every unit, passed or failed, in the record database (a SQLite file on the "
            "station unless --db names another). The plan is checked completely before any port "
            "opens. Each port runs on its own: a failure, a silent module or a lost port on one "
            "port does not stop or slow the others. With --continuous each port waits for the "
            "next module's start-up report after a unit, until Ctrl+C or SIGTERM. Exit status 0 "
            "when every unit passed, 1 when any failed, 2 for a wrong plan or usage, 3 when a "
            "port could not be opened or was lost."));
    parser.addPositional(QStringLiteral("PLAN"), QStringLiteral("The test plan (TOML)."));
    parser.allowRepeated(
        {QStringLiteral("p"), QStringLiteral("port"), QStringLiteral("reference")});
    parser.parser().addOptions({
        {QStringLiteral("reference"),
         QStringLiteral("The port of the reference module for LinkControl steps: one for all "
                        "ports (they take turns), or one per port in the order of -p."),
         QStringLiteral("PORT")},
        {QStringLiteral("continuous"),
         QStringLiteral("After a unit, wait on each port for the next module.")},
        {QStringLiteral("db"),
         QStringLiteral("The record database: postgresql://USER:PASSWORD@HOST:PORT/NAME, or a "
                        "SQLite file (default ~/.local/share/korvel-config/records.sqlite)."),
         QStringLiteral("URL")},
        {QStringLiteral("spool"),
         QStringLiteral("Where records wait while the database cannot be reached (default "
                        "~/.local/state/korvel-config/spool-*.sqlite)."),
         QStringLiteral("FILE")},
        {QStringLiteral("station"),
         QStringLiteral("The station's name in the records (default: the host name)."),
         QStringLiteral("NAME")},
        {QStringLiteral("operator"),
         QStringLiteral("The operator's name in the records (default: the login name)."),
         QStringLiteral("NAME")},
    });
    parser.addJsonOption();
    parser.process(arguments);
    QCommandLineParser &p = parser.parser();
    const Cli::CommonOptions common = parser.common();
    const QStringList positional = p.positionalArguments();
    if (positional.isEmpty())
        parser.usage(QStringLiteral("no plan given"));

    Station::StationOptions options;
    options.ports = p.values(QStringLiteral("port"));
    options.references = p.values(QStringLiteral("reference"));
    options.baud = common.baud;
    options.continuous = p.isSet(QStringLiteral("continuous"));
    options.station = p.isSet(QStringLiteral("station")) ? p.value(QStringLiteral("station"))
                                                         : QSysInfo::machineHostName();
    options.operatorName = p.isSet(QStringLiteral("operator")) ? p.value(QStringLiteral("operator"))
                                                               : defaultOperator();
    options.toolVersion = QStringLiteral(KORVEL_VERSION);
    // One device under two names (a link and its target) would be driven twice.
    const QStringList all = options.ports + options.references;
    for (int i = 0; i < all.size(); ++i) {
        const QString device = QFileInfo(all.at(i)).canonicalFilePath();
        for (int j = i + 1; j < all.size(); ++j) {
            if (all.at(i) == all.at(j))
                parser.usage(QStringLiteral("%1 is named twice").arg(all.at(i)));
            if (!device.isEmpty() && QFileInfo(all.at(j)).canonicalFilePath() == device)
                parser.usage(
                    QStringLiteral("%1 and %2 are the same device").arg(all.at(i), all.at(j)));
        }
    }

    // The plan, completely, before any port opens.
    const Station::PlanCheck check = Station::readPlan(positional.first());
    if (!check.plan) {
        for (const QString &error : check.errors)
            Cli::report(Cli::UsageError, error);
        Cli::fail(Cli::UsageError, QStringLiteral("the plan %1 has %2 fault(s); no port was opened")
                                       .arg(positional.first())
                                       .arg(check.errors.size()));
    }
    const Station::Plan &plan = *check.plan;
    if (plan.needsReference() &&
        !Station::ReferencePool::fits(int(options.references.size()), int(options.ports.size())))
        parser.usage(options.references.isEmpty()
                         ? QStringLiteral("the plan runs LinkControl: name the reference "
                                          "module's port with --reference PORT")
                         : QStringLiteral("give one --reference for all ports or one per port"));
    if (!plan.needsReference() && !options.references.isEmpty())
        parser.usage(QStringLiteral("--reference: the plan has no link step"));

    QString spool = p.value(QStringLiteral("spool"));
    QString error;
    const auto database = Station::parseDatabaseAddress(p.isSet(QStringLiteral("db"))
                                                            ? p.value(QStringLiteral("db"))
                                                            : Station::defaultDatabasePath(),
                                                        &error);
    if (!database)
        parser.usage(QStringLiteral("--db: ") + error);
    if (spool.isEmpty())
        spool = Station::defaultSpoolPath(*database);
    checkDatabase(*database, spool);

    if (Cli::Interrupt::isRequested())
        return Cli::Success;
    Cli::progress(QStringLiteral("plan \"%1\" on %2 port(s), records into %3")
                      .arg(plan.name)
                      .arg(options.ports.size())
                      .arg(database->display()));

    Station::StationRun run(plan, options,
                            std::make_unique<Station::RecordWriter>(*database, spool));
    StationDisplay display(options.ports, common.json);
    QEventLoop loop;
    int lostRecords = 0;
    QObject::connect(&run, &Station::StationRun::stepStarted, &display, &StationDisplay::step);
    QObject::connect(&run, &Station::StationRun::waiting, &display, &StationDisplay::waiting);
    QObject::connect(&run, &Station::StationRun::unitFinished, &display, &StationDisplay::unit);
    QObject::connect(&run, &Station::StationRun::portFinished, &display,
                     &StationDisplay::portFinished);
    QObject::connect(&run, &Station::StationRun::recordNote, &display,
                     [](const QString &text) { Cli::progress(QStringLiteral("note: ") + text); });
    QObject::connect(&run, &Station::StationRun::recordLost, &display,
                     [&lostRecords](const QString &uuid, const QString &reason) {
                         ++lostRecords;
                         Cli::report(
                             Cli::UsageError,
                             QStringLiteral("unit %1 could not be recorded: %2").arg(uuid, reason));
                     });
    QObject::connect(&run, &Station::StationRun::finished, &loop, &QEventLoop::quit);
    QObject::connect(&Cli::Interrupt::instance(), &Cli::Interrupt::requested, &run,
                     [&run] { run.requestStop(); });
    run.start();
    loop.exec();
    display.finish();

    const Station::RecordWriter::Tally tally = run.tally();
    if (tally.waiting > 0)
        Cli::progress(QStringLiteral("note: %1 record(s) wait in the spool %2; the next station "
                                     "run or korvel-cli records sends them to %3")
                          .arg(tally.waiting)
                          .arg(spool, database->display()));
    if (lostRecords > 0)
        Cli::fail(Cli::UsageError,
                  QStringLiteral("%1 unit(s) could not be recorded").arg(lostRecords));
    if (display.portFailed())
        return Cli::PortFailed;
    return display.allPassed() ? Cli::Success : Cli::ModuleFailed;
}

const Cli::Registration registration{
    {QStringLiteral("station"),
     QStringLiteral("a test plan on many ports at once, every unit recorded"), runStation}};

} // namespace
