// The alias store: values written under any names read back equal, each under
// its own name, in a private configuration folder.
#include "fuzzcheck.h"
#include "support/registry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace {

const QString Key = QStringLiteral("software\\Microsoft\\MSSQLServer\\Client\\ConnectTo");

// Splits the input into texts at 0xFF bytes.
QList<QString> texts(QByteArrayView bytes)
{
    QList<QString> out;
    for (QByteArrayView piece : QByteArray(bytes.toByteArray()).split('\xff'))
        out.append(QString::fromUtf8(piece));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Every write is synced to disk: a folder in memory, where there is one,
    // keeps the runs quick.
    static const std::unique_ptr<QTemporaryDir> home =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/vqts-fuzz-XXXXXX"))
            : std::make_unique<QTemporaryDir>();
    static const QByteArray set = (qputenv("XDG_CONFIG_HOME", home->path().toLocal8Bit()), QByteArray());
    (void)set;

    const QList<QString> parts = texts(QByteArrayView(data, qsizetype(size)));
    // Name, data; a second pair when there is one.
    QList<std::pair<QString, QString>> values;
    for (qsizetype i = 0; i + 1 < parts.size() && values.size() < 2; i += 2) {
        if (parts[i].isEmpty())
            continue;
        bool clash = false;
        for (const auto &[name, value] : values)
            clash = clash || name.compare(parts[i], Qt::CaseInsensitive) == 0;
        if (!clash)
            values.append({parts[i], parts[i + 1]});
    }
    if (values.isEmpty())
        return 0;

    QFile::remove(home->filePath(QStringLiteral("vqts/registry.ini")));
    vqts::Registry store;
    store.createKey(store.rootKey(), Key);
    for (const auto &[name, value] : values)
        store.writeValue(store.rootKey(), Key, name, value, store.valueType());
    const vqts::Registry reopened;
    for (const auto &[name, value] : values) {
        fuzzCheck(reopened.readValue(reopened.rootKey(), Key, name) == value);
        fuzzCheck(reopened.readValue(reopened.rootKey(), Key, name.toUpper()) == value
                  || name.toUpper().compare(name, Qt::CaseInsensitive) != 0);
    }
    return 0;
}
