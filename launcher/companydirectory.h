#pragma once

#include "launcher/bases.h"
#include "support/ansifile.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vqts {

// The registered-companies file BASES.TXT is read whole, and at most this
// much of it: a company takes one line of some 80 bytes, so 1 MiB holds more
// than ten thousand companies. A larger file is refused with a message.
inline constexpr qint64 CompaniesFileCap = qint64(1) << 20;

// The companies file at `path`, decoded; see readAnsiFile for the status.
AnsiText readCompaniesFile(const QString &path);

// The first record of `text` whose company name equals `name`, both trimmed
// of blanks, letter case ignored.
std::optional<EmpresaRemota> findCompany(const QString &text, const QString &name);

// What went wrong with the companies file at `path`, in words for the user,
// with what to do about it. Empty when `status` is Read.
QString companiesFileProblem(FileStatus status, const QString &path);

// How a company lookup ended.
struct CompanyLookup
{
    FileStatus file = FileStatus::Missing; // Read when the file was read whole
    bool found = false;
};

// The company lookup over BASES.TXT. In the old system this was BuscarEmpresa
// of the JQW_Common module, with the module's RutaBases as defaultPath().
class CompanyDirectory
{
public:
    // BASES.TXT in the application folder; worked out on first use and kept
    // for the rest of the run.
    const QString &defaultPath();

    // Looks `name` up in the file at `path` (a blank `path` gets the default
    // one, written back). The first record that matches fills `record`; when
    // none matches or the file cannot be read whole, `record` is untouched.
    // The file is read afresh on every call.
    CompanyLookup find(const QString &name, EmpresaRemota &record, QString &path);

private:
    QString m_defaultPath;
};

} // namespace vqts
