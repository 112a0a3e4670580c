// Opens a lookup of 100,000 rows x 8 columns, as a caller would, and compares
// the time until the dialog has painted its list for the first time with the
// time the sqlite3 command-line program takes to run the same query.
//
// Prints the figures and, last, ratio=<lookup open time / sqlite3 time>.
#include "lookup/dialog/Lib_ClsCons3.h"
#include "lookup/dialog/Lib_FrmCons3.h"
#include "lookup/listview/listview.h"
#include "support/db/database.h"
#include "support/db/sqlserverdialect.h"
#include "support/prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Rows = 100000;
constexpr int Runs = 3;

void execOrDie(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        std::exit(1);
    }
}

void generate(const QString &path)
{
    static const char *const names[] = {"Ana", "Berta", "Carlos", "Dolores", "Emilio", "Fátima",
                                        "Gonzalo", "Inés", "Jorge", "Lucía", "Manuel", "Nuria"};
    static const char *const surnames[] = {"García", "Martínez", "López", "Sánchez", "Pérez",
                                           "Gómez", "Ruiz", "Díaz", "Moreno", "Muñoz"};
    static const char *const cities[] = {"Madrid", "Sevilla", "Valencia", "Bilbao", "Zaragoza",
                                         "Málaga", "Murcia", "Oviedo", "Vigo", "Cádiz"};
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    execOrDie(db, "CREATE TABLE TA_CONFIGURACION (CLAVE VARCHAR(50), VALOR VARCHAR(255));"
                  "INSERT INTO TA_CONFIGURACION VALUES ('TopConsArt', '100000');"
                  "CREATE TABLE BENCH_CLIENTES (CODIGO VARCHAR(10), NOMBRE VARCHAR(40), "
                  "CIUDAD VARCHAR(20), DIRECCION VARCHAR(60), TELEFONO VARCHAR(15), "
                  "EMAIL VARCHAR(40), SALDO NUMERIC, ALTA VARCHAR(10));"
                  "BEGIN");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO BENCH_CLIENTES VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1,
                       &insert, nullptr);
    for (int i = 0; i < Rows; ++i) {
        const QByteArray cells[] = {
            QByteArray("C") + QByteArray::number(i).rightJustified(7, '0'),
            QByteArray(names[i % 12]) + ' ' + surnames[(i / 12) % 10] + ' ' + surnames[(i / 7) % 10],
            cities[(i / 3) % 10],
            QByteArray("Calle ") + surnames[i % 10] + ", " + QByteArray::number(i % 250 + 1),
            QByteArray("9") + QByteArray::number(10000000 + (i * 7919) % 89999999),
            QByteArray("cliente") + QByteArray::number(i) + "@correo.es",
            QByteArray::number((i * 37) % 100000 / 100.0, 'f', 2),
            QByteArray("20") + QByteArray::number(10 + i % 14) + "-0" + QByteArray::number(1 + i % 9)
                + "-1" + QByteArray::number(i % 10),
        };
        for (int c = 0; c < 8; ++c)
            sqlite3_bind_text(insert, c + 1, cells[c].constData(), int(cells[c].size()),
                              SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    execOrDie(db, "COMMIT; CREATE INDEX IX_BENCH_CLIENTES_NOMBRE ON BENCH_CLIENTES (NOMBRE)");
    sqlite3_close(db);
}

// Wall time of the sqlite3 program running `sql` on `path`, output discarded.
qint64 cliTime(const QString &path, const QString &sql)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(u"sqlite3"_s, {path, sql});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", process.readAllStandardError().constData());
        std::exit(1);
    }
    return timer.nsecsElapsed();
}

// One lookup through the request, as a caller makes it, until the dialog has
// painted its list once; then it is cancelled. Returns the time and the
// query the dialog ran.
qint64 lookupTime(QString &query, int &rows)
{
    QElapsedTimer timer;
    qint64 elapsed = 0;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<Lib_FrmCons3 *>(QApplication::activeModalWidget());
        if (!dialog) {
            std::fprintf(stderr, "the lookup dialog did not open\n");
            std::exit(1);
        }
        dialog->grab();
        elapsed = timer.nsecsElapsed();
        query = dialog->session().query();
        rows = dialog->session().rows().rows();
        dialog->CmdCancelar->click();
    });
    Lib_ClsCons3 request;
    vqts::CollectionRef columns = vqts::newCollection();
    columns->append(u"CODIGO"_s);
    QString campoBusqueda;
    timer.start();
    request.ConsultaSearch(u"BENCH_CLIENTES"_s, columns, QString(), campoBusqueda);
    return elapsed;
}

// Our record set alone: the query opened and every cell read as text.
qint64 fetchTime(const QString &sql)
{
    QElapsedTimer timer;
    timer.start();
    vqts::db::RecordSetPtr recordSet = vqts::db::openQuery(sql);
    const int fields = recordSet->fieldCount();
    qsizetype characters = 0;
    for (; !recordSet->eof(); recordSet->moveNext()) {
        for (int field = 0; field < fields; ++field)
            characters += recordSet->text(field).size();
    }
    vqts::db::closeRecordSet(recordSet);
    const qint64 elapsed = timer.nsecsElapsed();
    if (characters == 0)
        std::exit(1);
    return elapsed;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"bench.sqlite"_s);
    generate(path);
    vqts::db::setConnection(path);

    qint64 bestLookup = std::numeric_limits<qint64>::max();
    QString query;
    int rows = 0;
    for (int run = 0; run < Runs; ++run)
        bestLookup = std::min(bestLookup, lookupTime(query, rows));

    const QString cliQuery = vqts::db::dialect::topToLimit(query);
    qint64 bestCli = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run)
        bestCli = std::min(bestCli, cliTime(path, cliQuery));
    qint64 bestFetch = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run)
        bestFetch = std::min(bestFetch, fetchTime(query));
    vqts::db::closeConnection();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double ratio = double(bestLookup) / double(bestCli);
    std::printf("rows=%d columns=8 (best of %d runs)\n", rows, Runs);
    std::printf("query: %s\n", qPrintable(cliQuery));
    std::printf("sqlite3 CLI, same query, output discarded: %.1f ms\n", ms(bestCli));
    std::printf("record set fetch alone, same query: %.1f ms\n", ms(bestFetch));
    std::printf("lookup open (compose + fetch + fill + first paint): %.1f ms\n", ms(bestLookup));
    std::printf("peak memory (ru_maxrss): %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    std::printf("target: lookup open <= 2.5 x sqlite3\n");
    std::printf("ratio=%.2f\n", ratio);
    return 0;
}
