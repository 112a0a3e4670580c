#pragma once

#include <QString>

#include <exception>

namespace vqts {

// The error numbers the system raises, and their texts. Callers tell failures
// apart by number; the texts are what the error report shows.
namespace errors {
inline constexpr int Generic = 5;                   // invalid procedure call or argument
inline constexpr int Overflow = 6;
inline constexpr int TypeMismatch = 13;
inline constexpr int ObjectNotSet = 91;             // an object reference that is not set
inline constexpr int NoSuchControl = 340;           // a control array element that is not there
inline constexpr int ObjectAlreadyLoaded = 360;
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int ObjectRequired = 424;
inline constexpr int NoCurrentRow = 3021;           // BOF or EOF
inline constexpr int ItemNotFound = 3265;           // no field of that name in the record set
inline constexpr int ObjectClosed = 3704;
inline constexpr int IndexOutOfBounds = 35600;
inline constexpr int Database = -2147467259;        // the engine rejected the statement

// The text of a number of the table; for Database, the engine's own text
// comes with each failure instead.
inline QString text(int number)
{
    switch (number) {
    case Overflow: return QStringLiteral("Desbordamiento");
    case TypeMismatch: return QStringLiteral("No coinciden los tipos");
    case ObjectNotSet: return QStringLiteral("Variable de objeto o de bloque With no establecida");
    case NoSuchControl: return QStringLiteral("El elemento de la matriz de controles no existe");
    case ObjectAlreadyLoaded: return QStringLiteral("El objeto ya está cargado");
    case InvalidPropertyValue: return QStringLiteral("El valor de la propiedad no es válido");
    case ObjectRequired: return QStringLiteral("Se requiere un objeto");
    case NoCurrentRow:
        return QStringLiteral("BOF o EOF es True, o el registro actual se eliminó. La operación "
                              "solicitada requiere un registro actual.");
    case ItemNotFound: return QStringLiteral("No se encontró el elemento en la colección.");
    case ObjectClosed: return QStringLiteral("La operación no está permitida si el objeto está cerrado.");
    case IndexOutOfBounds: return QStringLiteral("Índice fuera de los límites");
    case Database: return QStringLiteral("La base de datos rechazó la operación.");
    default: return QStringLiteral("Argumento o llamada a procedimiento no válida");
    }
}
} // namespace errors

// What a failing step raises. Procedures catch it through the step runner
// (steps.h); it never travels past the procedure that owns the step.
class Failure : public std::exception
{
public:
    explicit Failure(QString description, int number = errors::Generic)
        : m_description(std::move(description)), m_number(number) {}

    // A failure with the table's text for `number`.
    static Failure of(int number) { return Failure(errors::text(number), number); }

    const QString &description() const noexcept { return m_description; }
    int number() const noexcept { return m_number; }
    const char *what() const noexcept override { return "vqts::Failure"; }

private:
    QString m_description;
    int m_number;
};

} // namespace vqts
