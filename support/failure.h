#pragma once

#include <QString>

#include <exception>

namespace vqts {

// Error numbers that callers tell apart.
namespace errors {
inline constexpr int Generic = 5;              // invalid procedure call or argument
inline constexpr int ObjectAlreadyLoaded = 360;
inline constexpr int ItemNotFound = 3265;      // no field of that name in the record set
inline constexpr int Database = -2147467259;   // the engine rejected the statement
} // namespace errors

// What a failing step raises. Procedures catch it through the step runner
// (steps.h); it never travels past the procedure that owns the step.
class Failure : public std::exception
{
public:
    explicit Failure(QString description, int number = errors::Generic)
        : m_description(std::move(description)), m_number(number) {}

    const QString &description() const noexcept { return m_description; }
    int number() const noexcept { return m_number; }
    const char *what() const noexcept override { return "vqts::Failure"; }

private:
    QString m_description;
    int m_number;
};

} // namespace vqts
