#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

// Stock levels of article rows and the colours configured for them.
namespace vqts::stock {

// Level 1 to 4 from the reorder point and the stock, both currency amounts
// (see vqts::db::toCurrency), compared exactly:
//   1: reorder point 0 and stock above 0;
//   2: reorder point above 0 and stock above it;
//   3: reorder point above 0 and stock below it;
//   4: anything else.
int level(qint64 puntoPedido, qint64 stock);

// A configured colour: a whole number in the platform's colour encoding, red
// in the low byte, then green, then blue. Throws vqts::Failure when the text
// is not such a number.
QColor colourFromText(const QString &text);

} // namespace vqts::stock
