#include "support/registry.h"

#include "support/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

// QSettings reads "/" and "\" in a key as group separators. Both, and "%"
// itself, are written as %XX so that names and paths stay single keys.
QString encodeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        switch (c.unicode()) {
        case u'%': out += u"%25"_s; break;
        case u'/': out += u"%2F"_s; break;
        case u'\\': out += u"%5C"_s; break;
        default: out += c;
        }
    }
    return out;
}

// The key as nested groups: each "\\"-separated part of the path is one group.
QString groupOf(const QString &root, const QString &keyPath)
{
    QStringList parts{encodeName(root)};
    for (const QString &part : keyPath.split(u'\\', Qt::SkipEmptyParts))
        parts.append(encodeName(part));
    return parts.join(u'/');
}

// The stored key that names `name`, exactly or ignoring case; empty if none.
QString storedKey(const QSettings &settings, const QString &name)
{
    const QString wanted = encodeName(name);
    const QStringList keys = settings.childKeys();
    if (keys.contains(wanted))
        return wanted;
    for (const QString &key : keys) {
        if (key.compare(wanted, Qt::CaseInsensitive) == 0)
            return key;
    }
    return QString();
}

// Marks a key that exists without values.
const QString KeyMarker = u"%key"_s;

} // namespace

Registry::Registry()
    : m_file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
             + u"/vqts/registry.ini"_s)
{
}

Registry::Registry(QString file) : m_file(std::move(file)) {}

QString Registry::rootKey() const
{
    return u"HKEY_CURRENT_USER"_s;
}

bool Registry::createKey(const QString &root, const QString &keyPath)
{
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(groupOf(root, keyPath));
    if (settings.childKeys().isEmpty())
        settings.setValue(KeyMarker, true);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString Registry::readValue(const QString &root, const QString &keyPath, const QString &name) const
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(groupOf(root, keyPath));
    const QString key = storedKey(settings, name);
    return key.isEmpty() ? QString() : settings.value(key).toString();
}

void Registry::writeValue(const QString &root, const QString &keyPath, const QString &name,
                          const QString &data, int type)
{
    if (type != StringType)
        throw Failure(u"Tipo de valor no admitido: %1"_s.arg(type));
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(groupOf(root, keyPath));
    const QString existing = storedKey(settings, name);
    if (!existing.isEmpty() && existing != encodeName(name))
        settings.remove(existing);
    settings.remove(KeyMarker);
    settings.setValue(encodeName(name), data);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Failure(u"No se pudo guardar el valor en %1"_s.arg(m_file));
}

} // namespace vqts
