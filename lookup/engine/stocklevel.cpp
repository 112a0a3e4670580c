#include "lookup/engine/stocklevel.h"

#include "support/failure.h"
#include "support/text.h"

#include <QLocale>

#include <algorithm>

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

namespace {

// What a colour text reads as: the colour, or the failure it raises.
struct Reading
{
    QRgb rgb = 0;
    int failure = 0; // 0, 13 (not a number) or 380 (out of range)
};

Reading read(const QString &text)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text::trimBlanks(text), &ok);
    if (!ok)
        return {0, errors::TypeMismatch};
    if (!(number > -0.5 && number < 0xFFFFFF + 0.5))
        return {0, errors::InvalidPropertyValue};
    const qint64 rgb = text::roundHalfEven(number);
    return {qRgb(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)), 0};
}

} // namespace

QColor colourFromText(const QString &text)
{
    // A list fill asks for the same few configured texts for every cell of
    // every coloured row; reading a number through QLocale costs more than
    // the rest of the row, so the last few answers are kept.
    struct Remembered
    {
        QString text;
        Reading reading;
    };
    constexpr int Kept = 8;
    thread_local Remembered kept[Kept];
    thread_local int used = 0;
    thread_local int next = 0;

    const Reading *reading = nullptr;
    for (int i = 0; i < used && !reading; ++i) {
        if (kept[i].text.size() == text.size() && kept[i].text == text)
            reading = &kept[i].reading;
    }
    if (!reading) {
        Remembered &slot = kept[next];
        slot = {text, read(text)};
        reading = &slot.reading;
        next = (next + 1) % Kept;
        used = std::max(used, next == 0 ? Kept : next);
    }
    if (reading->failure != 0)
        throw Failure::of(reading->failure);
    return QColor(reading->rgb);
}

} // namespace vqts::stock
