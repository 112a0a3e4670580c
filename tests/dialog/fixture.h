#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A small SQLite database for one test, made the current connection for its
// lifetime. The configuration table TA_CONFIGURACION (CLAVE, VALOR) is always
// there, empty unless `statements` fill it.
class FixtureDatabase
{
public:
    explicit FixtureDatabase(const QStringList &statements);
    ~FixtureDatabase();
    FixtureDatabase(const FixtureDatabase &) = delete;
    FixtureDatabase &operator=(const FixtureDatabase &) = delete;

    QString path() const { return m_path; }
    // Runs more statements on the file.
    void run(const QStringList &statements) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// "INSERT INTO TA_CONFIGURACION VALUES ('key', 'value')".
QString configRow(const QString &key, const QString &value);
