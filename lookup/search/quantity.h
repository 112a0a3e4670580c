#pragma once

#include <QString>
#include <QStringView>

namespace vqts::search {

// Quantities kept per row in a lookup list's quantity column.
//
// A quantity is written with the regional decimal mark of the default QLocale
// and no digit grouping, and read back with that same mark (or ".").

// Caption of the quantity column.
inline constexpr QStringView QuantityCaption = u"**Cantidad**";
// What a row without a quantity shows.
inline constexpr QStringView ZeroQuantity = u"0.00";

// The number at the start of a cell: blanks skipped, an optional sign, digits,
// a decimal mark and decimals; reading stops at the first other character. A
// text that does not start with a number reads as 0.
double readQuantity(QStringView cell);

// `value` with exactly `decimals` decimals, at least one integer digit, no
// grouping. Throws vqts::Failure when the value is too large to show.
QString formatQuantity(double value, int decimals);

// What the quantity prompt writes for an answer: a non-zero number in the
// two-decimal form; an answer that reads as zero (nothing, zero, a text
// without a leading number) as ZeroQuantity; an answer whose number is
// followed by other characters as typed.
QString promptedQuantity(const QString &answer);

} // namespace vqts::search
