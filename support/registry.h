#pragma once

#include <QString>

namespace vqts {

// The workstation's key/value store where the database client aliases live.
// Windows keeps them in the registry; here they live in an INI-format file,
// by default $XDG_CONFIG_HOME/vqts/registry.ini. Key paths, value names and
// data are kept exactly as given: a value name holding "/", "\" or blanks
// comes back as the same name, never as a sub-key. Value names are matched
// ignoring letter case, as the registry does. Every write is atomic (the file
// is locked, written aside and renamed over the old one).
class Registry
{
public:
    // Type code of a text value.
    static constexpr int StringType = 1;

    // The store at the default place.
    Registry();
    // The store kept in `file`.
    explicit Registry(QString file);

    const QString &file() const { return m_file; }

    // Root under which the aliases are kept.
    QString rootKey() const;
    // Creates the key (nothing to do when it exists). Returns true on success.
    bool createKey(const QString &root, const QString &keyPath);
    // The value's text, empty when absent.
    QString readValue(const QString &root, const QString &keyPath, const QString &name) const;
    int valueType() const { return StringType; }
    // Creates or replaces the value. Throws vqts::Failure when it cannot be stored.
    void writeValue(const QString &root, const QString &keyPath, const QString &name,
                    const QString &data, int type);

private:
    QString m_file;
};

} // namespace vqts
