/*
 * Looks a company up by name in the registered-companies file. find fills in a blank path with the
 * default, reads the file afresh through readCompaniesFile (capped at CompaniesFileCap) and hands
 * the text to findCompany, which walks the records in file order. companiesFileProblem turns a
 * failed read status into a message for the user. The default path is worked out once per
 * CompanyDirectory and kept in m_defaultPath.
 */
#include "launcher/companydirectory.h"

#include "support/system.h"
#include "support/text.h"

using namespace Qt::Literals::StringLiterals;

namespace vqts {

AnsiText readCompaniesFile(const QString &path)
{
    return readAnsiFile(path, CompaniesFileCap);
}

std::optional<EmpresaRemota> findCompany(const QString &text, const QString &name)
{
    // The wanted name is trimmed once, but each record's name is trimmed at its own comparison, so
    // " ACME " in the file matches "acme" typed.
    const QString wanted = text::trimBlanks(name);
    BasesReader reader(text);
    // The first match returns at once, so a later record with the same name is never reached; the
    // loop ends when next() gives nullopt.
    while (std::optional<EmpresaRemota> record = reader.next()) {
        if (text::equalsIgnoreCase(text::trimBlanks(record->RegEmpresa), wanted))
            return record;
    }
    return std::nullopt;
}

QString companiesFileProblem(FileStatus status, const QString &path)
{
    switch (status) {
    case FileStatus::Read:
        return QString();
    case FileStatus::Missing:
    case FileStatus::Unreadable:
        return u"No se pudo abrir el archivo de empresas registradas:\r\n%1\r\n\r\n"
               u"Compruebe que el archivo exista y que tenga permiso para leerlo."_s.arg(path);
    case FileStatus::NotOrdinary:
        return u"El archivo de empresas registradas no es un archivo de texto común "
               u"(es una carpeta, un dispositivo o una tubería):\r\n%1\r\n\r\n"
               u"Reemplácelo por el archivo de texto con las empresas."_s.arg(path);
    case FileStatus::TooLarge:
        // The cap is shown in KB: 1 MiB / 1024 = 1024. The first arg fills %1 and the second fills
        // %2.
        return u"El archivo de empresas registradas es demasiado grande (más de %1 KB):\r\n%2"
               u"\r\n\r\nCompruebe que sea el archivo correcto: uno con las empresas ocupa "
               u"pocos KB."_s.arg(CompaniesFileCap / 1024).arg(path);
    }
    // Reached only for a status outside the cases above; it gives no message.
    return QString();
}

const QString &CompanyDirectory::defaultPath()
{
    // A blank result is worked out again on the next call rather than kept.
    if (text::isBlank(m_defaultPath))
        m_defaultPath = basesPathIn(sys::applicationFolder());
    return m_defaultPath;
}

CompanyLookup CompanyDirectory::find(const QString &name, EmpresaRemota &record, QString &path)
{
    // Taken even when the caller gave a path, so the first find always works out the default.
    const QString &fallback = defaultPath();
    if (text::isBlank(path))
        path = fallback;

    const AnsiText contents = readCompaniesFile(path);
    CompanyLookup lookup{contents.status, false};
    if (contents.status != FileStatus::Read)
        return lookup;
    if (std::optional<EmpresaRemota> match = findCompany(contents.text, name)) {
        // Only a match touches the caller's record; a failed read or no match leaves it as it was.
        record = std::move(*match);
        lookup.found = true;
    }
    return lookup;
}

} // namespace vqts
