#include "lookup/engine/stocklevel.h"

#include "support/failure.h"
#include "support/text.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace vqts::stock {

int level(qint64 puntoPedido, qint64 stock)
{
    if (puntoPedido == 0 && stock > 0)
        return 1;
    if (puntoPedido > 0 && stock > puntoPedido)
        return 2;
    if (puntoPedido > 0 && stock < puntoPedido)
        return 3;
    return 4;
}

QColor colourFromText(const QString &text)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text::trimBlanks(text), &ok);
    if (!ok)
        throw Failure::of(errors::TypeMismatch);
    if (!(number > -0.5 && number < 0xFFFFFF + 0.5))
        throw Failure::of(errors::InvalidPropertyValue);
    const qint64 rgb = text::roundHalfEven(number);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

} // namespace vqts::stock
