#include "launcher/session/sessionend.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

enum class Cause {
    NormalEnd,
    NameNotFound,
    CertificateRefused,
    ConnectionLost,
    Unreachable,
    LogonRefused,
    Other,
};

// xfreerdp's exit codes (FreeRDP 2) by what the person should be told.
Cause causeOf(int exitCode)
{
    switch (exitCode) {
    case 0:   // normal end: the client's window was closed
    case 2:   // the session was logged off
    case 11:  // disconnected from inside the session
    case 12:  // signed out from inside the session
        return Cause::NormalEnd;
    case 139: // DNS error
    case 140: // DNS name not found
        return Cause::NameNotFound;
    case 143: // TLS connection failed: with /cert:tofu, a certificate that changed
        return Cause::CertificateRefused;
    case 131: // connection failed: lost during the session, or not established
        return Cause::ConnectionLost;
    case 133: // negotiation failed
    case 137: // undefined connection failure
    case 141: // connect failed
    case 142: // MCS connect initial error
    case 147: // transport failed: refused, unreachable, or (some servers) wrong password
    case 150: // KDC unreachable
        return Cause::Unreachable;
    case 132: // authentication failure
    case 134: // logon failure
    case 135: // account locked out
    case 148: // password expired
    case 149: // password must change
        return Cause::LogonRefused;
    default:
        // 151..159: account disabled or expired, wrong password, access
        // denied, logon type not granted, no credentials...
        return exitCode >= 151 && exitCode <= 159 ? Cause::LogonRefused : Cause::Other;
    }
}

} // namespace

QString knownHostsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(u"freerdp/known_hosts2"_s);
}

QString sessionEndMessage(const ClientEnd &end, const QString &server)
{
    switch (end.kind) {
    case ClientEnd::NotStarted:
        return u"No se pudo iniciar el programa de escritorio remoto \"xfreerdp\". "
               "Verifique que esté instalado (paquete freerdp2-x11)."_s;
    case ClientEnd::Crashed:
        return u"El programa de escritorio remoto se cerró de forma inesperada; "
               "la sesión con el servidor %1 terminó."_s.arg(server);
    case ClientEnd::Exited:
        break;
    }
    if (end.passwordCancelled)
        return QString();

    switch (causeOf(end.exitCode)) {
    case Cause::NormalEnd:
        return QString();
    case Cause::NameNotFound:
        return u"No se encontró el servidor %1: su nombre no se pudo resolver. "
               "Revise la dirección del servidor."_s.arg(server);
    case Cause::CertificateRefused:
        return u"No se pudo establecer una conexión segura con el servidor %1: su certificado "
               "no es el que presentó en la primera conexión, o no es válido.\r\n"
               "Consulte al administrador del servidor. Si él confirma que el certificado "
               "cambió, borre la línea de ese servidor en el archivo %2 y vuelva a conectar."_s
            .arg(server, knownHostsFile());
    case Cause::ConnectionLost:
        return u"Se perdió la conexión con el servidor %1, o no se pudo establecer. "
               "Revise la red y vuelva a conectar."_s.arg(server);
    case Cause::Unreachable:
        return u"No se pudo conectar con el servidor %1: no responde, rechazó la conexión "
               "o no aceptó el usuario y la contraseña."_s.arg(server);
    case Cause::LogonRefused:
        return u"El servidor %1 no aceptó el inicio de sesión: el usuario o la contraseña "
               "no son correctos, o la cuenta está bloqueada, deshabilitada o con la "
               "contraseña vencida."_s.arg(server);
    case Cause::Other:
        break;
    }
    return u"La sesión con el servidor %1 terminó con un error (código %2)."_s.arg(server, QString::number(end.exitCode));
}

} // namespace vqts
