#include "lookup/engine/lookupsession.h"

#include "lookup/engine/required.h"
#include "lookup/engine/stocklevel.h"
#include "lookup/query/cfg.h"
#include "lookup/search/narrowing.h"
#include "lookup/search/quantity.h"
#include "lookup/search/search.h"
#include "support/prompts.h"
#include "support/steps.h"
#include "support/text.h"

#include <QEventLoop>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

// A column is as wide as this many letters "X" at most.
constexpr qint64 MaxLetters = 60;
// Binary values longer than this show as "(binario, N bytes)".
constexpr qsizetype MaxHexBytes = 64;

// The field's value as a currency amount. A field the record set does not
// have sets `missing`.
qint64 currencyField(const db::RecordSet &recordSet, int index, bool &missing)
{
    if (index < 0) {
        missing = true;
        return 0;
    }
    return db::toCurrency(db::fieldValue(recordSet, index));
}

// Runs `action` with its failures ignored, like tryStep but without building
// a std::function for every cell; true when it succeeded.
template<typename Action>
bool ignoringFailure(Action &&action)
{
    try {
        action();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// `text` without the blanks around it, as text::trimBlanks trims them.
QByteArrayView trimBlanks(QByteArrayView text)
{
    while (text.startsWith(' '))
        text = text.sliced(1);
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

} // namespace

QString binaryText(const QByteArray &bytes)
{
    if (bytes.size() > MaxHexBytes)
        return u"(binario, %1 bytes)"_s.arg(bytes.size());
    return u"0x"_s + QString::fromLatin1(bytes.toHex().toUpper());
}

LookupView::~LookupView() = default;

namespace {

// Rows read by a load, on their way to the list: their texts packed as the
// list keeps them, and the style of each.
struct Batch
{
    struct RowStyle
    {
        enum Kind : char { Plain, Bold, Coloured };
        Kind kind = Plain;
        QColor colour;
    };
    PackedRows texts;
    std::vector<RowStyle> styles; // by row of `texts`
};

// Rows go to the list in batches of at most this many, and at least this
// often while rows come.
constexpr std::size_t BatchRows = 4096;
constexpr auto BatchInterval = std::chrono::milliseconds(30);
// The load's thread reads ahead of the list by at most this many batches.
constexpr int MaxQueuedBatches = 2;
// The progress is told this often once it shows.
constexpr int ProgressMilliseconds = 100;
// While a load runs, the list's views hear of new rows this often: each time
// they lay out all their rows again.
constexpr int RowsShownMilliseconds = 200;

} // namespace

// One load: what its thread reads and how the window's thread talks to it.
// The load's thread asks the error report through it (as its Prompts), and
// waits for the answer given on the window's thread.
struct LookupSession::Load final : Prompts, std::enable_shared_from_this<Load>
{
    LookupView *view = nullptr;
    bool quietOpenFailure = false;
    // The query before this load: it comes back when the load's query
    // never opened.
    QString previousQuery;
    QVariantList previousParameters;
    bool columnsApplied = false;

    // Copies for the load's thread.
    QString query;
    QVariantList parameters;
    bool articles = false;
    bool colourStock = false;
    QString levelColours[4];

    std::atomic<bool> stopped{false};
    std::atomic<bool> cancelled{false};
    std::atomic<int> rowsRead{0};

    std::mutex lock;
    // Told when an answer is given, a batch has been taken in, or the load
    // is stopped or cancelled.
    std::condition_variable changed;
    std::optional<int> answer;
    int queuedBatches = 0; // under `lock`
    std::unique_ptr<db::OwnConnection> connection; // under `lock`

    // Written by the load's thread before it hands the end over.
    std::optional<Failure> openFailure;
    QList<int> widestValue; // letters, by column

    LookupSession *session = nullptr;

    void interrupt()
    {
        const std::lock_guard guard(lock);
        if (connection)
            connection->interrupt();
    }

    // Runs `action` on the window's thread, unless this load has ended there.
    template<typename Action>
    void post(const std::shared_ptr<Load> &self, Action action)
    {
        QMetaObject::invokeMethod(
            session,
            [self, action = std::move(action)]() mutable {
                if (self->session->m_load == self)
                    action();
            },
            Qt::QueuedConnection);
    }

    // The error report, asked on the window's thread. A stopped or
    // cancelled load asks nothing and leaves.
    int errorReport(const Failure &failure, const QString &procedure) override
    {
        if (stopped)
            return Abort;
        std::unique_lock guard(lock);
        answer.reset();
        QMetaObject::invokeMethod(
            session,
            [self = shared_from_this(), failure, procedure] {
                if (self->cancelled)
                    return;
                const int given = self->session->m_prompts->errorReport(failure, procedure);
                const std::lock_guard done(self->lock);
                self->answer = given;
                self->changed.notify_all();
            },
            Qt::QueuedConnection);
        changed.wait(guard, [this] { return answer.has_value() || cancelled; });
        return cancelled || stopped ? int(Abort) : *answer;
    }
    void message(const QString &, const QString &) override {}
    void critical(const QString &, const QString &) override {}
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    std::optional<QString> password(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

LookupSession::LookupSession(Prompts &prompts, QObject *parent)
    : QObject(parent), m_prompts(&prompts)
{
    connect(&m_progressTimer, &QTimer::timeout, this, &LookupSession::tellProgress);
}

LookupSession::~LookupSession()
{
    // Nothing is told to a view that may be gone already.
    endLoadThread();
}

void LookupSession::setQuery(const QString &sql)
{
    m_query = sql;
    m_parameters.clear();
}

// Load ----------------------------------------------------------------------

void LookupSession::readSettings(Steps &steps)
{
    steps([&] { m_showStock = Cfg(u"MostrarStockenConsultas"_s); });
    for (int level = 0; level < 4; ++level)
        steps([&] { m_levelColours[level] = Cfg(u"Stk_Nivel%1"_s.arg(level + 1)); });
    steps([&] { m_articles = text::containsIgnoreCase(m_query, u"articulos"); });
}

void LookupSession::load(LookupView &view)
{
    startLoad(view, m_query, m_parameters);
}

void LookupSession::narrowAndReload(LookupView &view, const QString &field, const QString &typed)
{
    const QString query = m_query;
    const QVariantList parameters = m_parameters;
    // A query that cannot be narrowed is left as it was.
    const search::NarrowedQuery narrowed = search::narrowQuery(m_query, m_parameters, field, typed);
    m_query = narrowed.sql;
    m_parameters = narrowed.parameters;
    startLoad(view, query, parameters);
}

void LookupSession::restoreAndReload(LookupView &view)
{
    const QString query = m_query;
    const QVariantList parameters = m_parameters;
    setQuery(m_baseQuery);
    startLoad(view, query, parameters);
}

void LookupSession::startLoad(LookupView &view, const QString &previousQuery,
                              const QVariantList &previousParameters)
{
    cancelLoad();
    m_outcome = LoadOutcome{};
    // The steps that need no database run here, under the load's failure
    // style; the rows of a reload stay until its query has opened.
    auto steps = Steps::reportAndAsk(u"FORM_LOAD"_s, m_prompts);
    readSettings(steps);
    steps([&] { m_result.values = newCollection(); });
    steps([&] { m_result.quantities = newCollection(); });
    steps([&] {
        if (m_baseQuery.isEmpty())
            m_baseQuery = m_query;
    });
    steps([&] { m_rows.setCheckBoxes(m_options.checkBoxes); });
    if (steps.left()) {
        Q_EMIT loadEnded();
        return;
    }

    auto load = std::make_shared<Load>();
    load->session = this;
    load->view = &view;
    load->quietOpenFailure = !m_loadedOnce && m_options.quietFirstOpenFailure;
    load->previousQuery = previousQuery;
    load->previousParameters = previousParameters;
    load->query = m_query;
    load->parameters = m_parameters;
    load->articles = m_articles;
    load->colourStock = text::equalsIgnoreCase(m_showStock, u"SI") && m_articles;
    for (int level = 0; level < 4; ++level)
        load->levelColours[level] = m_levelColours[level];
    m_loadedOnce = true;
    m_rows.setSettleDelay(RowsShownMilliseconds);
    m_load = load;
    m_progressShown = false;
    m_progressTimer.start(m_progressDelay);
    m_worker = std::thread([this, load] { runLoad(load); });
}

void LookupSession::runLoad(const std::shared_ptr<Load> &load)
{
    Load &l = *load;
    db::RecordSetPtr recordSet;
    auto steps = Steps::reportAndAsk(u"FORM_LOAD"_s, &l);
    steps([&] {
        l.openFailure.reset(); // a retry that opens leaves no failure
        try {
            auto connection = std::make_unique<db::OwnConnection>();
            {
                const std::lock_guard guard(l.lock);
                l.connection = std::move(connection);
            }
            if (l.stopped)
                throw Failure(u"La carga se detuvo."_s);
            recordSet = l.connection->openQuery(l.query, l.parameters);
        } catch (const Failure &failure) {
            if (!l.stopped)
                l.openFailure = failure;
            // A caller that tells the failure itself gets no report.
            if (!l.quietOpenFailure || l.stopped)
                throw;
        }
    });
    if (!steps.left() && !(l.quietOpenFailure && l.openFailure)) {
        // The columns, or why there are none.
        steps([&] {
            QList<LookupColumn> columns;
            QString failure;
            try {
                const db::RecordSet &rs = required(recordSet);
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    const int letters = int(std::clamp<qint64>(rs.definedSize(i), 0, MaxLetters));
                    columns.append({rs.fieldName(i), letters});
                }
            } catch (const Failure &f) {
                failure = f.description();
            }
            l.widestValue = QList<int>(columns.size(), 0);
            l.post(load, [this, load, columns, failure] { applyColumns(*load, columns, failure); });
        });
        steps([&] { readRows(load, recordSet); });
    }
    const bool completed = !steps.left() && !(l.quietOpenFailure && l.openFailure);
    tryStep([&] { db::closeRecordSet(recordSet); });
    {
        const std::lock_guard guard(l.lock);
        l.connection.reset();
    }
    l.post(load, [this, completed] { finishLoad(completed); });
}

void LookupSession::applyColumns(Load &load, const QList<LookupColumn> &columns,
                                 const QString &failure)
{
    load.columnsApplied = true;
    m_rows.clearRows();
    m_rows.clearColumns();
    m_columns.clear();
    for (const LookupColumn &column : columns) {
        m_rows.addColumn(column.name);
        m_columns.append(column);
    }
    if (!failure.isEmpty())
        load.view->showError(failure);
    else
        load.view->columnsReady(m_columns);
}

namespace {

// What the load's thread reads of a record set's current row.
class RowReader
{
public:
    explicit RowReader(const db::RecordSet &recordSet) : m_recordSet(recordSet) {}

    // The cell's text as UTF-8 (good until the record set moves).
    QByteArray cellText(int field)
    {
        if (std::size_t(field) >= m_kinds.size())
            m_kinds.resize(std::size_t(field) + 1, Kind::Unknown);
        // A column is known to hold text or bytes from its first value that
        // is not NULL; until then, and for bytes, the value is read as it is.
        Kind &kind = m_kinds[field];
        if (kind == Kind::Text)
            return m_recordSet.utf8(field);
        const QVariant value = m_recordSet.value(field);
        if (value.typeId() == QMetaType::QByteArray) {
            kind = Kind::Binary;
            return binaryText(value.toByteArray()).toUtf8();
        }
        if (!value.isNull())
            kind = Kind::Text;
        return m_recordSet.utf8(field);
    }

private:
    enum class Kind : char { Unknown, Text, Binary };
    const db::RecordSet &m_recordSet;
    std::vector<Kind> m_kinds;
};

} // namespace

void LookupSession::readRows(const std::shared_ptr<Load> &self, const db::RecordSetPtr &recordSet)
{
    Load &load = *self;
    auto steps = Steps::reportAndAsk(u"Leer"_s, &load);
    // Once a row has been coloured, failures are no longer handled here: they
    // leave readRows and reach the load's row-filling step.
    bool ownHandling = true;
    auto step = [&](const std::function<void()> &action) {
        if (load.stopped)
            return false;
        if (!ownHandling) {
            try {
                action();
            } catch (...) {
                // A stopped load's interrupted read ends it quietly.
                if (load.stopped)
                    return false;
                throw;
            }
            return true;
        }
        return steps(action);
    };

    auto batch = std::make_shared<Batch>();
    auto flushed = std::chrono::steady_clock::now();
    const auto flush = [&] {
        if (batch->styles.empty())
            return;
        {
            std::unique_lock guard(load.lock);
            load.changed.wait(guard, [&] {
                return load.queuedBatches < MaxQueuedBatches || load.cancelled;
            });
            ++load.queuedBatches;
        }
        load.post(self, [this, self, rows = std::move(batch)] {
            const int first = m_rows.rows();
            const int columns = m_rows.columnCount();
            for (int i = 0; i < rows->texts.size(); ++i) {
                const int row = m_rows.addRow(rows->texts, i);
                const Batch::RowStyle &style = rows->styles[std::size_t(i)];
                if (style.kind == Batch::RowStyle::Plain || columns < 2)
                    continue;
                ignoringFailure([&] { m_rows.setCellBold(row, 0, true); });
                if (style.kind == Batch::RowStyle::Coloured) {
                    ignoringFailure([&] { m_rows.setRowForeground(row, style.colour); });
                    ignoringFailure(
                        [&] { m_rows.setCellsStyle(row, 1, columns - 1, style.colour, true); });
                    continue;
                }
                // A colour text that is not a colour: the cells are still bold.
                for (int j = 1; j < columns; ++j)
                    ignoringFailure([&] { m_rows.setCellBold(row, j, true); });
            }
            {
                const std::lock_guard guard(self->lock);
                --self->queuedBatches;
            }
            self->changed.notify_all();
            self->view->rowsAppended(first, m_rows.rows() - first);
        });
        batch = std::make_shared<Batch>();
        flushed = std::chrono::steady_clock::now();
    };
    const auto flushOnExit = qScopeGuard(flush);

    bool done = true; // a test that fails counts as true
    if (!step([&] { done = required(recordSet).bof(); }) || done)
        return;

    RowReader reader(*recordSet);
    bool missing = false;
    qint64 reorderPoint = 0;
    qint64 stock = 0;
    QString colour;
    int read = 0;
    const std::function<void()> atEnd = [&] { done = required(recordSet).eof(); };
    // The two stock fields are looked up by name once per fill: a record
    // set's fields do not change while it is read.
    int reorderPointField = -2;
    int stockField = -2;
    const std::function<void()> readReorderPoint = [&] {
        if (reorderPointField == -2)
            reorderPointField = required(recordSet).fieldIndex(u"PUNTOPEDIDO");
        reorderPoint = currencyField(required(recordSet), reorderPointField, missing);
    };
    const std::function<void()> readStock = [&] {
        if (stockField == -2)
            stockField = required(recordSet).fieldIndex(u"Stock");
        stock = currencyField(required(recordSet), stockField, missing);
    };
    const std::function<void()> chooseColour = [&] {
        colour = load.levelColours[stock::level(reorderPoint, stock) - 1];
    };
    Utf8Row row;
    const std::function<void()> addRow = [&] {
        const int fields = required(recordSet).fieldCount();
        row.clear();
        for (int j = 0; j < fields; ++j) {
            const QByteArray cell = reader.cellText(j);
            // The main text without the blanks around it.
            const qsizetype letters =
                row.add(j == 0 ? trimBlanks(cell) : QByteArrayView(cell));
            if (j < load.widestValue.size())
                load.widestValue[j] = std::max(load.widestValue[j], int(letters));
        }
        batch->texts.append(row);
        batch->styles.emplace_back();
    };
    // The settings come out the same for every cell of the row: the colour
    // is read once per row and goes with the row to the list.
    const std::function<void()> colourRow = [&] {
        if (!load.colourStock || text::isBlank(colour))
            return;
        ownHandling = false;
        Batch::RowStyle &style = batch->styles.back();
        style.kind = Batch::RowStyle::Bold;
        ignoringFailure([&] {
            style.colour = stock::colourFromText(colour);
            style.kind = Batch::RowStyle::Coloured;
        });
    };
    const std::function<void()> moveNext = [&] { required(recordSet).moveNext(); };

    for (;;) {
        done = true;
        if (!step(atEnd) || done)
            return;
        if (load.articles) {
            missing = false;
            if (!step(readReorderPoint) || !step(readStock) || !step(chooseColour))
                return;
            if (missing)
                colour.clear();
        }
        if (!step(addRow) || !step(colourRow) || !step(moveNext))
            return;
        load.rowsRead.store(++read, std::memory_order_relaxed);
        if (batch->styles.size() >= BatchRows
            || (read % 64 == 0 && std::chrono::steady_clock::now() - flushed >= BatchInterval))
            flush();
    }
}

void LookupSession::tellProgress()
{
    if (!m_load)
        return;
    // An interrupt that came between two statements is lost: it is given
    // again until the load ends.
    if (m_load->stopped)
        m_load->interrupt();
    if (!m_progressShown) {
        m_progressShown = true;
        m_progressTimer.start(ProgressMilliseconds);
    }
    m_load->view->progress(m_load->rowsRead.load(std::memory_order_relaxed));
}

void LookupSession::stopLoad()
{
    if (!m_load)
        return;
    m_load->stopped = true;
    m_load->interrupt();
    const std::lock_guard guard(m_load->lock);
    m_load->changed.notify_all();
}

bool LookupSession::endLoadThread()
{
    if (!m_load)
        return false;
    Load &load = *m_load;
    load.cancelled = true;
    load.stopped = true;
    load.interrupt();
    {
        const std::lock_guard guard(load.lock);
        load.changed.notify_all();
    }
    if (m_worker.joinable())
        m_worker.join();
    m_progressTimer.stop();
    return true;
}

void LookupSession::cancelLoad()
{
    const std::shared_ptr<Load> load = m_load;
    if (!endLoadThread())
        return;
    m_load.reset();
    m_rows.setSettleDelay(0);
    m_rows.settle();
    m_outcome.stopped = true;
    m_outcome.rows = m_rows.rows();
    if (m_progressShown) {
        m_progressShown = false;
        load->view->progressEnded();
    }
    Q_EMIT loadEnded();
}

void LookupSession::finishLoad(bool completed)
{
    const std::shared_ptr<Load> load = std::move(m_load);
    if (m_worker.joinable())
        m_worker.join();
    m_progressTimer.stop();
    if (m_progressShown) {
        m_progressShown = false;
        load->view->progressEnded();
    }
    // The list's views know every row read.
    m_rows.setSettleDelay(0);
    m_rows.settle();
    m_rows.findDateColumns();
    m_outcome.openFailure = load->openFailure;
    m_outcome.stopped = load->stopped;
    // A load whose query did not open keeps the query and rows it had.
    if (!load->columnsApplied) {
        m_query = load->previousQuery;
        m_parameters = load->previousParameters;
    }
    if (completed) {
        auto steps = Steps::reportAndAsk(u"FORM_LOAD"_s, m_prompts);
        QList<int> letters;
        for (int i = 0; i < m_columns.size(); ++i) {
            const int widest = i < load->widestValue.size() ? load->widestValue.at(i) : 0;
            letters.append(int(std::clamp<qint64>(std::max(m_columns.at(i).letters, widest), 0,
                                                  MaxLetters)));
        }
        load->view->widthsReady(letters, steps);
        steps([&] {
            if (m_options.sortByList)
                m_rows.setSorted(true);
        });
        load->view->loaded(steps);
        completed = !steps.left();
    }
    m_outcome.completed = completed;
    m_outcome.rows = m_rows.rows();
    Q_EMIT loadEnded();
}

void LookupSession::waitForLoad()
{
    if (!m_load)
        return;
    QEventLoop loop;
    connect(this, &LookupSession::loadEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

// Search ----------------------------------------------------------------------

int LookupSession::find(int column, const QString &text) const
{
    return m_rows.findPrefix(column < 1 ? 0 : column, search::trimmedView(text)) + 1;
}

void LookupSession::sortByColumn(int column)
{
    m_rows.setSort(true, column, !m_rows.sortDescending());
}

int LookupSession::columnIndex(const QString &caption) const
{
    const QString wanted = text::trimBlanks(caption);
    for (int i = 0; i < m_rows.columnCount(); ++i) {
        if (text::equalsIgnoreCase(text::trimBlanks(m_rows.columnCaption(i)), wanted))
            return i + 1;
    }
    return 0;
}

// Quantities ------------------------------------------------------------------

namespace {

// The quantity cell of a row: the sub-item of the quantity column.
struct QuantityCell
{
    ListRowsModel &rows;
    int position;
    int cell = 0;

    QString text() const { return rows.text(position, cell); }
    void setText(const QString &text) { rows.setText(position, cell, text); }
    void add(double amount)
    {
        setText(search::formatQuantity(search::readQuantity(text()) + amount, 1));
    }
};

} // namespace

void LookupSession::promptQuantity(int position)
{
    auto steps = Steps::reportAndAsk(u"ListView1_KeyDown"_s, m_prompts);
    QuantityCell quantity{m_rows, position};
    const auto findCell = [&] { quantity.cell = columnIndex(search::QuantityCaption.toString()) - 1; };
    QString answer;
    steps(findCell);
    steps([&] {
        answer = m_prompts
                     ->input(u"Ingrese la Cantidad del Articulo..."_s, u"Carga de Datos"_s,
                             quantity.text())
                     .value_or(QString());
    });
    steps(findCell);
    steps([&] { quantity.setText(search::promptedQuantity(answer)); });
    steps([&] { m_rows.setChecked(position, true); });
}

void LookupSession::addOne(int position)
{
    auto steps = Steps::reportAndAsk(u"ListView1_KeyDown"_s, m_prompts);
    QuantityCell quantity{m_rows, position};
    steps([&] { quantity.cell = columnIndex(search::QuantityCaption.toString()) - 1; });
    steps([&] { quantity.add(1); });
    steps([&] { m_rows.setChecked(position, true); });
}

void LookupSession::takeOne(int position)
{
    auto steps = Steps::reportAndAsk(u"ListView1_KeyDown"_s, m_prompts);
    QuantityCell quantity{m_rows, position};
    steps([&] { quantity.cell = columnIndex(search::QuantityCaption.toString()) - 1; });
    steps([&] { quantity.add(-1); });
    bool none = true; // a test that fails counts as true
    steps([&] { none = search::readQuantity(quantity.text()) <= 0; });
    steps([&] {
        if (none)
            m_rows.setChecked(position, false);
    });
    steps([&] {
        if (none)
            quantity.setText(search::ZeroQuantity.toString());
    });
}

// Results -----------------------------------------------------------------------

LookupSession::Result LookupSession::accept(int selectedPosition)
{
    auto steps = Steps::reportAndAsk(u"CmdAceptar_Click"_s, m_prompts);
    QString current;

    if (m_options.checkBoxes) {
        QString &column = m_options.returnedColumn;
        steps([&] {
            if (column.isEmpty())
                column = m_rows.columnCaption(0);
        });
        int count = 0;
        steps([&] { count = m_rows.rows(); });
        for (int position = 0; position < count && !steps.left(); ++position) {
            bool checked = true; // a test that fails counts as true
            steps([&] { checked = m_rows.isChecked(position); });
            if (!checked)
                continue;
            // A caption that names no column asks for sub-item -1, which fails.
            steps([&] { current = m_rows.text(position, columnIndex(column) - 1); });
            steps([&] { required(m_result.values).append(current); });
            // In quantity mode each returned row brings its quantity along,
            // in the order of the values.
            steps([&] {
                if (!m_options.quantities)
                    return;
                const int quantityColumn = columnIndex(search::QuantityCaption.toString());
                required(m_result.quantities)
                    .append(quantityColumn >= 1
                                ? search::readQuantity(m_rows.text(position, quantityColumn - 1))
                                : 0.0);
            });
        }
        m_result.done = !steps.left();
        return m_result;
    }

    m_result.done = true;
    if (selectedPosition < 0)
        return m_result;
    // Column 0 (no such caption) leaves the current value as it is.
    auto takeColumn = [&](const QString &caption) {
        const int column = columnIndex(caption);
        if (column >= 1)
            current = m_rows.text(selectedPosition, column - 1);
    };
    const CollectionRef &returned = m_options.returnedColumns;
    if (returned) {
        qsizetype count = 0;
        steps([&] { count = returned->size(); });
        for (qsizetype k = 0; k < count && !steps.left(); ++k) {
            steps([&] { takeColumn(required(returned).at(k).toString()); });
            steps([&] { required(m_result.values).append(current); });
        }
    }
    steps([&] {
        if (!text::isBlank(m_options.returnedColumn))
            takeColumn(m_options.returnedColumn);
    });
    steps([&] { m_result.returnedValue = current; });
    m_result.done = !steps.left();
    return m_result;
}

void LookupSession::cancel()
{
    m_result.returnedValue = QString();
    m_options.returnedColumns.reset();
    m_result.values.reset();
}

} // namespace vqts
