#pragma once

#include "launcher/bases.h"
#include "support/registry.h"

#include <QObject>
#include <QString>
#include <QStringView>

class QProcess;

namespace vqts {

// Key under which the database client aliases are kept.
inline constexpr QStringView AliasKey{u"software\\Microsoft\\MSSQLServer\\Client\\ConnectTo"};

// The one argument the authorizing program receives: "2", the PC name and
// the database name, both trimmed, joined by "-".
QString authorizerArgument(const QString &NombrePc, const QString &BaseDatos);

// The folder for the authorizer's answer files, ending in the separator: the
// environment variable "temp" (any letter case) trimmed, or, when that is
// empty, the application folder trimmed.
QString temporaryFolder();

// The answer file of a PC and a database, names exactly as in the record.
QString answerFilePath(const QString &NombrePc, const QString &BaseDatos);

// The characters of `Texto` before the first one equal to `Separador`
// (letter case ignored), trimmed.
QString TextoHasta(const QString &Texto, const QString &Separador);

// True when `Ruta` can be opened for reading.
bool ExisteArchivo(const QString &Ruta);

// The shared procedures of the company lookup and the address resolution,
// with the state they keep for the whole run.
class JQW_Common : public QObject
{
    Q_OBJECT
public:
    // How BuscarEmpresa ended.
    enum class Busqueda { Encontrada, NoEncontrada, ArchivoNoDisponible };

    explicit JQW_Common(Registry registry = Registry(), QObject *parent = nullptr);
    ~JQW_Common() override;

    // Path of BASES.TXT used by the lookup, set on its first use.
    QString RutaBases;
    // The address last read from an answer file.
    QString DireccionRemota;

    // Looks `Nombre` up in BASES.TXT (trimmed, letter case ignored; the first
    // record that matches wins) and fills `Empresa` with it. A blank `Ruta`
    // gets the default path. When the name is not found or the file cannot be
    // opened, `Empresa` is left untouched.
    Busqueda BuscarEmpresa(const QString &Nombre, EmpresaRemota &Empresa, QString &Ruta);

    // Resolves the address of the PC named in `RegRemota` (before its "/"),
    // rewrites `RegRemota` as PC + "/" + address and returns the address. A
    // `RegRemota` without "/" is returned unchanged and nothing is run.
    QString ResolverRemota(QString &RegRemota, const QString &RegNombre);

    // Runs the authorizing program for the PC and the database and waits for
    // it while the window's events run; DireccionRemota then holds the answer
    // (empty when there is none).
    void EjecutarAutorizador(const QString &BaseDatos, const QString &NombrePc);

    // Puts the first line of the answer file into `Direccion`; a usable
    // address is registered as a database alias, any other is emptied.
    // Failures are ignored step by step.
    void LeerRespuesta(QString &Direccion, const QString &NombrePc, const QString &BaseDatos);

    // Writes the alias of `Direccion` unless the same data is already there.
    void RegistrarAlias(const QString &Direccion);

    bool waiting() const { return m_wait != nullptr; }
    // Gives up the current wait: the authorizer is ended and its answer is
    // not read.
    void cancelWait();

Q_SIGNALS:
    // The wait for the authorizer of `NombrePc` begins / is over.
    void waitStarted(const QString &NombrePc);
    void waitEnded();

private:
    enum class Outcome { Finished, Cancelled, FailedToStart };
    Outcome runAuthorizer(const QString &program, const QString &argument, const QString &NombrePc);

    struct Wait
    {
        QProcess *process;
        bool cancelled = false;
    };

    Registry m_registry;
    Wait *m_wait = nullptr; // the innermost wait in progress
};

} // namespace vqts
